// Fixed texts are written in UTF-8 in the source and stored in the encoding the
// host expects, converted at compile time: a character the target code page
// lacks stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "../bridge/Cp1251.h"

namespace encoded_text {

template <size_t N>
struct Utf8Literal {
    char8_t units[N]{};
    consteval Utf8Literal(const char8_t (&text)[N]) {
        for (size_t i = 0; i < N; ++i) units[i] = text[i];
    }
    static constexpr size_t size = N - 1;
};

// Decodes the code point at i and moves i past it; malformed UTF-8 is an error.
constexpr char32_t NextCodePoint(const char8_t* units, size_t size, size_t& i) {
    char32_t lead = units[i++];
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) throw "malformed UTF-8 in a fixed text";
    char32_t code = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= size || (units[i] & 0xC0) != 0x80) throw "malformed UTF-8 in a fixed text";
        code = (code << 6) | (units[i++] & 0x3F);
    }
    return code;
}

template <Utf8Literal Text>
constexpr size_t CodePointCount() {
    size_t count = 0;
    for (size_t i = 0; i < Text.size; ++count) NextCodePoint(Text.units, Text.size, i);
    return count;
}

template <Utf8Literal Text>
struct Cp1251 {
    static constexpr auto bytes = [] {
        std::array<char, CodePointCount<Text>() + 1> out{};
        size_t n = 0;
        for (size_t i = 0; i < Text.size;) {
            uint8_t byte = 0;
            if (!cp1251::Encode(NextCodePoint(Text.units, Text.size, i), byte))
                throw "a fixed text has a character that Windows-1251 lacks";
            out[n++] = static_cast<char>(byte);
        }
        return out;
    }();
    static constexpr std::string_view view{bytes.data(), bytes.size() - 1};
};

template <Utf8Literal Text>
struct Utf8 {
    static constexpr auto bytes = [] {
        std::array<char, Text.size + 1> out{};
        for (size_t i = 0; i < Text.size; ++i) out[i] = static_cast<char>(Text.units[i]);
        return out;
    }();
    static constexpr std::string_view view{bytes.data(), Text.size};
};

}  // namespace encoded_text

// A fixed text as the host receives it: Windows-1251 bytes for the Windows
// platform, UTF-8 for the Linux one, which runs in UTF-8 throughout.
// Expands macros in the argument first, so a named literal can be spliced in.
#define FIXED_TEXT(literal) FIXED_TEXT_ENCODED(literal)
#if defined(_WIN32)
#define FIXED_TEXT_ENCODED(literal) (::encoded_text::Cp1251<u8##literal>::view)
#else
#define FIXED_TEXT_ENCODED(literal) (::encoded_text::Utf8<u8##literal>::view)
#endif
