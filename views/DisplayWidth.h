// Columns a text takes where it is shown in a fixed-width font: the tape's
// lines and the tool's tables. Widths come from utf8proc: an East Asian wide
// character takes two, a combining mark none.
#pragma once

#include <cstddef>
#include <string_view>

// One character as seen: a base and the marks that join it, which a line
// never parts. Its bytes end at `end`; it takes `width` columns.
struct ShownCharacter {
    size_t end = 0;
    size_t width = 0;
};

// The character that starts at `start` (< text.size()). A byte that does not
// begin valid UTF-8 is a character of its own, one column wide.
ShownCharacter NextShownCharacter(std::string_view text, size_t start);

size_t DisplayWidth(std::string_view text);

// Where the run of printable ASCII and Cyrillic letters from `start` ends,
// each one column wide and added to `width`: most of a tape, measured at once.
size_t OneColumnRun(std::string_view text, size_t start, size_t& width);

// The longest start of `text` at most `columns` wide, whole characters only.
std::string_view DisplayPrefix(std::string_view text, size_t columns);
