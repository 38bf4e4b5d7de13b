// 8-bit text as the add-in library hands it over and takes it: Windows-1251 in
// the Windows builds, UTF-8 in the Linux one, as the fixed texts are. The tool
// loads a library of its own platform, so its own build decides there too.
#pragma once

#include <string>
#include <string_view>

// False when the library's encoding lacks a character of `utf8`.
bool ToLibraryText(std::string_view utf8, std::string& bytes);
// A character the encoding lacks becomes '?'.
std::string ToLibraryText(std::u16string_view text);
// Always valid UTF-8: a byte the encoding does not define shows as U+FFFD
// (Windows) or as the code point of its value (Linux).
std::string FromLibraryText(std::string_view bytes);
// An 8-bit text that may be an XML document: one whose declaration names
// windows-1251 is read as Windows-1251 on every system, any other as
// FromLibraryText reads it.
std::string FromLibraryDocument(std::string_view bytes);
