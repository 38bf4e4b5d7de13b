/*
 * Finds the ANSI code page of the run and encodes UTF-8 expectations, working out each Russian
 * letter's single byte from its code point.
 */
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "unicode.h"

unsigned AnsiCodePage() {
#if defined(_WIN32)
    unsigned actual = GetACP();
#else
    unsigned actual = 65001;
#endif
    if (const char* asked = std::getenv("VESTREL_ANSI_CODE_PAGE")) {
        EXPECT_EQ(std::to_string(actual), asked)
            << "the environment of this run does not give the code page it names";
    }
    return actual;
}

std::string FixedText(std::string_view utf8) {
#if defined(_WIN32)
    return Win1251(utf8);
#else
    return std::string(utf8);
#endif
}

std::string InCodePage(std::string_view utf8, unsigned codePage) {
    if (codePage == 65001) return std::string(utf8);
    EXPECT_TRUE(codePage == 1251 || codePage == 1252) << "no expectations for " << codePage;
    std::string out;
    for (char16_t c : Utf8ToUtf16(utf8)) {
        // U+0410 to U+044F keep their order in 1251, so U+0436 gives 0xC0 + 0x26 = 0xE6. U+0401
        // and U+0451 lie outside that run and have bytes of their own. The test for 1252 must come
        // before all three.
        bool russian = (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
        if (c < 0x80) out += static_cast<char>(c);
        else if (russian && codePage != 1251) out += '?';
        else if (c == 0x0401) out += '\xA8';
        else if (c == 0x0451) out += '\xB8';
        else if (russian) out += static_cast<char>(0xC0 + (c - 0x0410));
        else ADD_FAILURE() << "no expected byte for U+" << std::hex << static_cast<int>(c);
    }
    return out;
}
