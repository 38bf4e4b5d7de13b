// The comparison behind FindMethod and FindProp: letter case is ignored for
// Latin, Latin-1 and Cyrillic, and nothing else is. The UTF-8 decoder that
// paths and state files go through takes well-formed text only.
#include <gtest/gtest.h>

#include "TestSession.h"
#include "platform.h"
#include "unicode.h"

namespace {

TEST(SameTextIgnoreCase, LatinLatin1AndCyrillic) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool same;
    };
    const Case cases[] = {
        {u"GetVersion", u"gETvERSION", true},
        {u"ÀÉÎÕÜÞ", u"àéîõüþ", true},
        {u"Ÿ", u"ÿ", true},
        {u"×", u"÷", false},
        {u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", u"абвгдежзийклмнопрстуфхцчшщъыьэюя", true},
        {u"Ё", u"ё", true},
        {u"Ё", u"е", false},
        {u"Е", u"ё", false},
        {u"ЂЃЄЅІЇЈЉЊЋЌЍЎЏ", u"ђѓєѕіїјљњћќѝўџ", true},
        {u"ѢҐӁӐ", u"ѣґӂӑ", true},
        {u"", u"", true},
        {u"a", u"", false},
        {u"ab", u"abc", false},
        {u"Текст", u"Тексты", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSameTextIgnoreCase(c.a, c.b), c.same)
            << Utf16ToUtf8(c.a) << " / " << Utf16ToUtf8(c.b);
}

TEST(Utf8Strict, WellFormedTextDecodes) {
    struct Case {
        const char* bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"", u""},
        {"/home/user", u"/home/user"},
        {"\x7F\xC2\x80\xDF\xBF", u"\x7F\x80\x7FF"},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", u"\x800\xD7FF\xE000\xFFFF"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\xD800\xDC00\xDBFF\xDFFF"},
        {"Порядковый номер", u"Порядковый номер"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16Strict(c.bytes), c.text) << c.bytes;
}

TEST(Utf8Strict, MalformedTextIsRefused) {
    const char* cases[] = {
        "\xC0\xAF",              // overlong "/"
        "\xC1\xBF",              // overlong U+007F
        "\xE0\x80\xAF",          // overlong "/" in three bytes
        "\xE0\x9F\xBF",          // overlong U+07FF
        "\xF0\x80\x80\xAF",      // overlong "/" in four bytes
        "\xF0\x8F\xBF\xBF",      // overlong U+FFFF
        "\xED\xA0\x80",          // surrogate U+D800
        "\xED\xBF\xBF",          // surrogate U+DFFF
        "\xED\xA0\xBD\xED\xB2\xA9",  // a surrogate pair spelt out
        "\xF4\x90\x80\x80",      // U+110000
        "\xF5\x80\x80\x80",      // lead byte past U+10FFFF
        "\xF8\x88\x80\x80\x80",  // five bytes
        "\xFE", "\xFF",
        "\x80",                  // stray continuation byte
        "a\xBF" "b",
        "\xC2",                  // cut short at the end
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xC2" "a",               // cut short by an ASCII byte
        "\xE2\x82\xC2\xA2",      // cut short by a new lead byte
        "/tmp/\xC3",
    };
    for (const char* bytes : cases) EXPECT_FALSE(Utf8ToUtf16Strict(bytes)) << Shown(bytes);
    // Shown text keeps the old reading: each stray byte stands for itself.
    EXPECT_EQ(Utf8ToUtf16("a\xC0\xAF\xE2\x82"), u"a\xC0\xAF\xE2\x82");
}

}  // namespace
