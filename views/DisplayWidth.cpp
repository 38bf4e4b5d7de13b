#include "DisplayWidth.h"

#include <utf8proc.h>

namespace {

// The code point at `at` and its length in bytes; a negative code point for
// a byte that begins no valid sequence.
utf8proc_int32_t CodePointAt(std::string_view text, size_t at, size_t& length) {
    utf8proc_int32_t code = -1;
    utf8proc_ssize_t read = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + at,
                                             static_cast<utf8proc_ssize_t>(text.size() - at), &code);
    length = read > 0 ? static_cast<size_t>(read) : 1;
    return read > 0 ? code : -1;
}

// The length in bytes of a printable ASCII character or a Cyrillic letter
// U+0400 to U+047F at `at`, each one column wide: most of a tape, measured
// without the library's lookups. 0 for any other character.
size_t OneColumnLength(std::string_view text, size_t at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) return 1;
    bool continued = at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80;
    return (c == 0xD0 || c == 0xD1) && continued ? 2 : 0;
}

}  // namespace

ShownCharacter NextShownCharacter(std::string_view text, size_t start) {
    // One of those before another, a control character or the end stands
    // alone: no mark joins it.
    if (size_t length = OneColumnLength(text, start)) {
        size_t next = start + length;
        if (next == text.size() || OneColumnLength(text, next) ||
            static_cast<unsigned char>(text[next]) < 0x20)
            return {next, 1};
    }
    size_t length = 0;
    utf8proc_int32_t code = CodePointAt(text, start, length);
    ShownCharacter shown{start + length, code < 0 ? 1 : static_cast<size_t>(utf8proc_charwidth(code))};
    if (code < 0) return shown;
    utf8proc_int32_t state = 0;
    while (shown.end < text.size()) {
        utf8proc_int32_t next = CodePointAt(text, shown.end, length);
        if (next < 0 || utf8proc_grapheme_break_stateful(code, next, &state)) break;
        shown.width += static_cast<size_t>(utf8proc_charwidth(next));
        shown.end += length;
        code = next;
    }
    return shown;
}

size_t OneColumnRun(std::string_view text, size_t start, size_t& width) {
    while (start < text.size()) {
        size_t length = OneColumnLength(text, start);
        if (!length) break;
        start += length;
        ++width;
    }
    return start;
}

size_t DisplayWidth(std::string_view text) {
    // A shown character is as wide as its code points together, so the sum
    // over code points needs no grapheme breaks.
    size_t width = 0;
    for (size_t at = OneColumnRun(text, 0, width); at < text.size(); at = OneColumnRun(text, at, width)) {
        size_t length = 0;
        utf8proc_int32_t code = CodePointAt(text, at, length);
        width += code < 0 ? 1 : static_cast<size_t>(utf8proc_charwidth(code));
        at += length;
    }
    return width;
}

std::string_view DisplayPrefix(std::string_view text, size_t columns) {
    size_t at = 0, width = 0;
    while (at < text.size()) {
        ShownCharacter shown = NextShownCharacter(text, at);
        if (width + shown.width > columns) break;
        width += shown.width;
        at = shown.end;
    }
    return text.substr(0, at);
}
