/*
 * Measures UTF-8 text in display columns and cuts it to a given number of them. NextShownCharacter
 * takes one grapheme cluster at a time and gives its end and width; DisplayWidth and DisplayPrefix
 * walk the text by going from each end to the next.
 */
#include "DisplayWidth.h"

#include <utf8proc.h>

namespace {

// The code point at `at` and its length in bytes; a negative code point for
// a byte that begins no valid sequence.
utf8proc_int32_t CodePointAt(std::string_view text, size_t at, size_t& length) {
    utf8proc_int32_t code = -1;
    utf8proc_ssize_t read = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + at,
                                             static_cast<utf8proc_ssize_t>(text.size() - at), &code);
    // A bad byte counts as one byte long, so the callers' loops move on.
    length = read > 0 ? static_cast<size_t>(read) : 1;
    return read > 0 ? code : -1;
}

}  // namespace

ShownCharacter NextShownCharacter(std::string_view text, size_t start) {
    size_t length = 0;
    utf8proc_int32_t code = CodePointAt(text, start, length);
    ShownCharacter shown{start + length, code < 0 ? 1 : static_cast<size_t>(utf8proc_charwidth(code))};
    if (code < 0) return shown;
    // Carries context from pair to pair, which some breaks depend on, so it must outlive each
    // iteration.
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

size_t DisplayWidth(std::string_view text) {
    size_t width = 0;
    for (size_t at = 0; at < text.size();) {
        ShownCharacter shown = NextShownCharacter(text, at);
        width += shown.width;
        at = shown.end;
    }
    return width;
}

std::string_view DisplayPrefix(std::string_view text, size_t columns) {
    size_t at = 0, width = 0;
    while (at < text.size()) {
        ShownCharacter shown = NextShownCharacter(text, at);
        // Stops before a cluster that would not fit whole: a two-column character is dropped when
        // one column remains.
        if (width + shown.width > columns) break;
        width += shown.width;
        at = shown.end;
    }
    return text.substr(0, at);
}
