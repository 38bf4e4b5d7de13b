// Conversions between UTF-8 and UTF-16, for paths, the environment and terminals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string Utf16ToUtf8(std::u16string_view text);
// Nothing unless the text is well-formed UTF-8: no overlong form, no surrogate
// code point, nothing above U+10FFFF, no stray or missing continuation byte.
std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text);
// For text that is only shown: a malformed byte stands for itself as a code point.
std::u16string Utf8ToUtf16(std::string_view text);
