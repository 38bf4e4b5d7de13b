// Conversions between UTF-8 and UTF-16.
#include "unicode.h"

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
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

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t code = *p;
        int extra = code >= 0xF0 && code < 0xF8 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (code >= 0xF8) extra = 0;
        char32_t decoded = extra ? code & (0x3F >> extra) : code;
        int i = 1;
        for (; i <= extra && p + i < end && (p[i] & 0xC0) == 0x80; ++i)
            decoded = (decoded << 6) | (p[i] & 0x3F);
        if (i <= extra) {
            decoded = code;
            i = 1;
        }
        p += i;
        if (decoded >= 0x10000) {
            decoded -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (decoded >> 10));
            out += static_cast<char16_t>(0xDC00 + (decoded & 0x3FF));
        } else {
            out += static_cast<char16_t>(decoded);
        }
    }
    return out;
}
