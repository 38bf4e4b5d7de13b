#include "TapeLines.h"

#include "DisplayWidth.h"

namespace {

// `indent` spaces, then the pieces, made at once.
std::string Line(size_t indent, std::string_view a, size_t gap = 0, std::string_view b = {}) {
    std::string line(indent + a.size() + gap + b.size(), ' ');
    a.copy(line.data() + indent, a.size());
    b.copy(line.data() + indent + a.size() + gap, b.size());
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

size_t NextControl(std::string_view text, size_t from) {
    while (from < text.size() && !IsControlAt(text, from)) ++from;
    return from;
}

// Text as shown, and how wide.
struct Shown {
    std::string_view text;
    size_t width = 0;
};

// The text itself when it holds no control character, as nearly all text
// does: then one pass measures it. Else its marked copy, kept in `marked`.
Shown Show(std::string_view written, std::string& marked) {
    size_t width = 0, plain = OneColumnRun(written, 0, width);
    if (plain == written.size()) return {written, width};
    if (NextControl(written, plain) == written.size())
        return {written, width + DisplayWidth(written.substr(plain))};
    marked = VisibleText(written);
    return {marked, DisplayWidth(marked)};
}

void WrapShown(Shown shown, TapeLines& lines, size_t indent) {
    std::string_view text = shown.text;
    size_t width = kTapeWidth - indent;
    // Most text fits on one line, as its width tells, without breaking it.
    bool fits = shown.width <= width;
    do {
        std::string_view piece = fits ? text : text.substr(0, LineEnd(text, width));
        std::string_view kept = piece;
        while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
        lines.push_back(Line(indent, kept));
        text.remove_prefix(piece.size());
    } while (!text.empty());
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0;;) {
        size_t control = NextControl(text, at);
        shown.append(text.substr(at, control - at));
        if (control == text.size()) return shown;
        unsigned char c = static_cast<unsigned char>(text[control]);
        at = control + 1;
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
}

void Wrap(std::string_view written, TapeLines& lines, size_t indent) {
    std::string marked;
    WrapShown(Show(written, marked), lines, indent);
}

void Centered(std::string_view written, TapeLines& lines) {
    std::string marked;
    Shown shown = Show(written, marked);
    if (shown.width >= kTapeWidth) return WrapShown(shown, lines, 0);
    lines.push_back(Line((kTapeWidth - shown.width) / 2, shown.text));
}

void Columns(std::string_view writtenLeft, std::string_view writtenRight, TapeLines& lines,
             size_t indent) {
    if (writtenRight.empty()) return Wrap(writtenLeft, lines, indent);
    std::string markedLeft, markedRight;
    Shown left = Show(writtenLeft, markedLeft), right = Show(writtenRight, markedRight);
    size_t leftWidth = indent + left.width;
    if (leftWidth + 1 + right.width <= kTapeWidth) {
        lines.push_back(Line(indent, left.text, kTapeWidth - leftWidth - right.width, right.text));
        return;
    }
    if (!left.text.empty()) WrapShown(left, lines, indent);
    if (right.width < kTapeWidth) lines.push_back(Line(kTapeWidth - right.width, right.text));
    else WrapShown(right, lines, 0);
}
