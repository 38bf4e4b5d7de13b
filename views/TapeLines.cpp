#include "TapeLines.h"

#include "DisplayWidth.h"

namespace {

// `indent` spaces, then the pieces, made at once.
std::string Line(size_t indent, std::string_view a, size_t gap = 0, std::string_view b = {}) {
    std::string line;
    line.reserve(indent + a.size() + gap + b.size());
    line.append(indent, ' ').append(a).append(gap, ' ').append(b);
    return line;
}

// Where a line of `text` at most `columns` wide ends: after its last space
// that fits, else after the last whole character that fits (at least one).
size_t LineEnd(std::string_view text, size_t columns) {
    if (DisplayWidth(text) <= columns) return text.size();
    size_t at = 0, width = 0, afterSpace = 0;
    while (at < text.size()) {
        ShownCharacter shown = NextShownCharacter(text, at);
        if (width + shown.width > columns && at > 0) break;
        if (text[at] == ' ' && shown.end == at + 1 && at > 0) afterSpace = shown.end;
        width += shown.width;
        at = shown.end;
    }
    return at < text.size() && afterSpace ? afterSpace : at;
}

}  // namespace

void Wrap(std::string_view text, TapeLines& lines, size_t indent) {
    size_t width = kTapeWidth - indent;
    do {
        std::string_view piece = text.substr(0, LineEnd(text, width));
        std::string_view shown = piece;
        while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
        lines.push_back(Line(indent, shown));
        text.remove_prefix(piece.size());
    } while (!text.empty());
}

void Centered(std::string_view text, TapeLines& lines) {
    size_t width = DisplayWidth(text);
    if (width >= kTapeWidth) return Wrap(text, lines);
    lines.push_back(Line((kTapeWidth - width) / 2, text));
}

void Columns(std::string_view left, std::string_view right, TapeLines& lines, size_t indent) {
    if (right.empty()) return Wrap(left, lines, indent);
    size_t leftWidth = indent + DisplayWidth(left), rightWidth = DisplayWidth(right);
    if (leftWidth + 1 + rightWidth <= kTapeWidth) {
        lines.push_back(Line(indent, left, kTapeWidth - leftWidth - rightWidth, right));
        return;
    }
    if (!left.empty()) Wrap(left, lines, indent);
    if (rightWidth < kTapeWidth) lines.push_back(Line(kTapeWidth - rightWidth, right));
    else Wrap(right, lines);
}
