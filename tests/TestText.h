// Expected texts are written in UTF-8 in the tests and encoded here, apart from
// the library's own tables, so that a wrong byte in those shows.
#pragma once

#include <string>
#include <string_view>

// The ANSI code page 16-bit text goes out in during this run: the system's on
// Windows, UTF-8 (65001) on Linux. When the run names one in
// VESTREL_ANSI_CODE_PAGE, a system that disagrees fails the calling test.
unsigned AnsiCodePage();

// UTF-8 text as bytes of code page 1251, 1252 or 65001. Knows ASCII and the
// Russian alphabet only; 1252 lacks the latter and has '?' for each of its letters.
std::string InCodePage(std::string_view utf8, unsigned codePage);
inline std::string Win1251(std::string_view utf8) { return InCodePage(utf8, 1251); }

// The library's fixed texts: Windows-1251 on Windows whatever the code page,
// UTF-8 on Linux.
std::string FixedText(std::string_view utf8);
