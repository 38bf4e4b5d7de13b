// Lines of the tape, at most kTapeWidth display columns each: text wrapped
// at spaces, centred, or a label and its figure at the two edges; every
// control character in them shown as a mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kTapeWidth = 48;

using TapeLines = std::vector<std::string>;

// The text with each control character shown as a mark one column wide
// (␉ for a TAB, ␊ for a line feed, ? for one of U+0080 to U+009F), so that no
// text from a package can break, overwrite or forge a line.
std::string VisibleText(std::string_view text);

// Broken at spaces where there are any, each line after the first `indent` in.
void Wrap(std::string_view text, TapeLines& lines, size_t indent = 0);
void Centered(std::string_view text, TapeLines& lines);
// Left and right on one line; when both do not fit, the right below, at the edge.
void Columns(std::string_view left, std::string_view right, TapeLines& lines, size_t indent = 0);
