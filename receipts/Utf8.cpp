#include "Utf8.h"

namespace {

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t Utf8Length(std::string_view text) {
    size_t length = 0;
    for (char c : text) length += !Continues(c);
    return length;
}

std::string_view Utf8Prefix(std::string_view text, size_t characters) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        if (!Continues(text[end]) && seen++ == characters) break;
    }
    return text.substr(0, end);
}
