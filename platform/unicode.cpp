// Conversions between UTF-8 and UTF-16.
#include "unicode.h"

// A surrogate without its partner is not rejected: it takes the three-byte branch, so 0xD800
// becomes ED A0 80, which Utf8ToUtf16Strict refuses to read back.
std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i keeps the second half from being encoded again.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

namespace {

void AppendCode(std::u16string& out, char32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// The code point of the well-formed sequence at p, and its length; length 0
// when there is none there.
struct Decoded {
    char32_t code;
    int length;
};

// Needs p < end, since the lead byte is read unchecked.
Decoded DecodeOne(const unsigned char* p, const unsigned char* end) {
    unsigned char lead = *p;
    if (lead < 0x80) return {lead, 1};
    // The smallest code point of each length, so that overlong forms show.
    int extra = lead >= 0xC2 && lead <= 0xDF ? 1
                : lead >= 0xE0 && lead <= 0xEF ? 2
                : lead >= 0xF0 && lead <= 0xF4 ? 3
                                               : 0;
    // Continuation bytes, C0 and C1 (which could begin only overlong forms) and F5 upwards cannot
    // lead a sequence.
    if (extra == 0) return {0, 0};
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    // The sequence takes extra + 1 bytes; checking here keeps the loop from reading past the end.
    if (end - p <= extra) return {0, 0};
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07. E2 82 AC goes 0x2, 0x82, 0x20AC.
    char32_t code = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return {0, 0};
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The lead's range does not settle this: E0 80 80 decodes to 0, below 0x800, and F4 90 80 80
    // to 0x110000.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
    return {code, extra + 1};
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        Decoded one = DecodeOne(p, end);
        if (one.length == 0) return std::nullopt;
        AppendCode(out, one.code);
        p += one.length;
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        Decoded one = DecodeOne(p, end);
        // One byte is consumed and decoding resumes at the next, so the loop advances on bad input
        // too: C3 28 yields U+00C3 and then an opening bracket.
        if (one.length == 0) one = {*p, 1};
        AppendCode(out, one.code);
        p += one.length;
    }
    return out;
}
