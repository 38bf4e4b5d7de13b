// The comparison behind FindMethod and FindProp: letter case is ignored for
// Latin, Latin-1 and Cyrillic, and nothing else is.
#include <gtest/gtest.h>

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

}  // namespace
