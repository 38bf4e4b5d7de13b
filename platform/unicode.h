// Conversions between UTF-8 and UTF-16, for paths, the environment and terminals.
#pragma once

#include <string>
#include <string_view>

std::string Utf16ToUtf8(std::u16string_view text);
// A malformed byte stands for itself as a code point.
std::u16string Utf8ToUtf16(std::string_view text);
