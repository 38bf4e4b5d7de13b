// UTF-8 helpers shared by the readers and the tape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void AppendUtf8(std::string& out, uint32_t code);

// Characters as a reader sees them: every byte that does not continue a
// sequence starts one.
size_t Utf8Length(std::string_view text);

// The longest start of `text` that is at most `characters` long.
std::string_view Utf8Prefix(std::string_view text, size_t characters);
