/*
 * Turns code points into UTF-8 and measures or cuts UTF-8 by characters instead of bytes. Counting
 * and cutting both rest on one test, whether a byte continues a sequence, so neither decodes nor
 * validates the text.
 */
#include "Utf8.h"

namespace {

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// The caller vouches that the code can be encoded. U+0416 takes two bytes: 0xC0 | 0x10 = 0xD0,
// then 0x80 | 0x16 = 0x96.
void AppendUtf8(std::string& out, uint32_t code) {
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

size_t Utf8Length(std::string_view text) {
    size_t length = 0;
    for (char c : text) length += !Continues(c);
    return length;
}

std::string_view Utf8Prefix(std::string_view text, size_t characters) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        // The break comes at the start byte after the last character kept, so a sequence is not
        // split.
        if (!Continues(text[end]) && seen++ == characters) break;
    }
    return text.substr(0, end);
}
