// Expected texts are written in UTF-8 in the tests and encoded here, apart from
// the library's own tables, so that a wrong byte in those shows.
#pragma once

#include <string>
#include <string_view>

// The ANSI code page 16-bit text goes out in during this run: Windows-1251 on
// the native flavour, the system's on Windows. When the run names one in
// VESTREL_ANSI_CODE_PAGE, a system that disagrees fails the calling test.
unsigned AnsiCodePage();

// UTF-8 text as bytes of code page 1251 or 1252. Knows ASCII and the Russian
// alphabet only; 1252 lacks the latter and has '?' for each of its letters.
std::string InCodePage(std::string_view utf8, unsigned codePage);
inline std::string Win1251(std::string_view utf8) { return InCodePage(utf8, 1251); }
