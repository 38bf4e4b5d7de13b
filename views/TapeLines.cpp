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
// It reads no further than the line, so that a long text is laid out in time
// linear in its length.
size_t LineEnd(std::string_view text, size_t columns) {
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

// The bytes of C1 controls, U+0080 to U+009F, follow this one in UTF-8.
constexpr unsigned char kC1Lead = 0xC2;

bool IsControlAt(std::string_view text, size_t at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F) return true;
    return c == kC1Lead && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (!IsControlAt(text, at)) {
            shown += text[at];
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == kC1Lead) {
            shown += '?';
            ++at;
            continue;
        }
        // The Control Pictures block: U+2400 + c, and U+2421 for DEL.
        char32_t mark = c == 0x7F ? 0x2421 : 0x2400 + c;
        shown += static_cast<char>(0xE0 | (mark >> 12));
        shown += static_cast<char>(0x80 | ((mark >> 6) & 0x3F));
        shown += static_cast<char>(0x80 | (mark & 0x3F));
    }
    return shown;
}

void Wrap(std::string_view written, TapeLines& lines, size_t indent) {
    std::string visible = VisibleText(written);
    std::string_view text = visible;
    size_t width = kTapeWidth - indent;
    do {
        std::string_view piece = text.substr(0, LineEnd(text, width));
        std::string_view shown = piece;
        while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
        lines.push_back(Line(indent, shown));
        text.remove_prefix(piece.size());
    } while (!text.empty());
}

void Centered(std::string_view written, TapeLines& lines) {
    std::string text = VisibleText(written);
    size_t width = DisplayWidth(text);
    if (width >= kTapeWidth) return Wrap(text, lines);
    lines.push_back(Line((kTapeWidth - width) / 2, text));
}

void Columns(std::string_view writtenLeft, std::string_view writtenRight, TapeLines& lines,
             size_t indent) {
    if (writtenRight.empty()) return Wrap(writtenLeft, lines, indent);
    std::string left = VisibleText(writtenLeft), right = VisibleText(writtenRight);
    size_t leftWidth = indent + DisplayWidth(left), rightWidth = DisplayWidth(right);
    if (leftWidth + 1 + rightWidth <= kTapeWidth) {
        lines.push_back(Line(indent, left, kTapeWidth - leftWidth - rightWidth, right));
        return;
    }
    if (!left.empty()) Wrap(left, lines, indent);
    if (rightWidth < kTapeWidth) lines.push_back(Line(kTapeWidth - rightWidth, right));
    else Wrap(right, lines);
}
