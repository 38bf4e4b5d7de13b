// The INI codec, built directly.
#include <gtest/gtest.h>

#include <random>

#include "IniFile.h"
#include "IniSamples.h"

namespace {

// Runs the INI codec on raw bytes and checks what it reads and what bytes it leaves. Most tests
// are tables: a case builds an IniFile from its bytes, makes one change and compares Bytes() with
// the exact file expected, then often reads the value back from the same object. The first test
// takes its files and readings from IniSamples(). The random test has no expected files, so it
// measures a changed file against a second IniFile built from the untouched bytes. What is
// expected of a file without a byte-order mark depends on the platform.
TEST(IniFile, ReadsWhatTheProfileFunctionsRead) {
    for (const IniSample& sample : IniSamples()) {
        IniFile ini(sample.bytes);
        // Both sides go through ShownReading, so a key that is missing and a key with an empty
        // value compare as different.
        for (const IniProbe& probe : sample.probes)
            EXPECT_EQ(ShownReading(ini.Read(probe.section, probe.key)), ShownReading(probe.value))
                << sample.what << ": [" << probe.section << "] " << probe.key;
    }
}

// A found key has just its value replaced. A missing key goes after the last line of the section
// that isn't blank, and a missing section goes to the end of the file, both with the line break
// the file already uses, or CR LF in an empty file.
TEST(IniFile, WriteChangesOnlyTheValue) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        // A std::string keeps zero bytes: the case with \0 in its value carries the s suffix, as a
        // plain literal would be cut off at the zero.
        std::string before;
        const char* key;
        std::string after;
    };
    // For example, "[Other]\nK=1" first gets the line break it lacks, as otherwise the header
    // would become part of K's value. In the UTF-16 file with a lone last byte, that byte becomes
    // the whole character A before the new line is added.
    const Case cases[] = {
        {"value replaced where it stands, blanks kept",
         "; c\n[MAIN]\n  CurrentCheck =  \"5\"  \n\n[Next]\nK=1\n", "CurrentCheck",
         "; c\n[MAIN]\n  CurrentCheck =  42  \n\n[Next]\nK=1\n"},
        {"the whole value goes, up to the line's end",
         "[MAIN]\r\nCurrentCheck=5 ; x\0y\r\n"s, "CurrentCheck", "[MAIN]\r\nCurrentCheck=42\r\n"},
        {"missing key after the section's last line",
         "[MAIN]\r\nCurrentSmena=1   \r\n\r\n[Next]\r\n", "CurrentCheck",
         "[MAIN]\r\nCurrentSmena=1   \r\nCurrentCheck=42\r\n\r\n[Next]\r\n"},
        {"missing key, no line end at the end", "[MAIN]\nCurrentSmena=1", "CurrentCheck",
         "[MAIN]\nCurrentSmena=1\nCurrentCheck=42"},
        {"missing key in an empty section", "[MAIN]\r\n[Next]\r\n", "Status",
         "[MAIN]\r\nStatus=42\r\n[Next]\r\n"},
        {"missing section, no line end at the end", "[Other]\nK=1", "CurrentCheck",
         "[Other]\nK=1\n[MAIN]\nCurrentCheck=42\n"},
        {"missing section, CR line ends", "[Other]\rK=1\r", "Status",
         "[Other]\rK=1\r[MAIN]\rStatus=42\r"},
        {"empty file", "", "CurrentCheck", "[MAIN]\r\nCurrentCheck=42\r\n"},
        {"key without =", "[MAIN]\r\nCurrentCheck  \r\nCurrentCheck=9\r\n", "CurrentCheck",
         "[MAIN]\r\nCurrentCheck=42  \r\nCurrentCheck=9\r\n"},
        {"the first of two sections", "[MAIN]\r\nA=1\r\n[main]\r\nCurrentCheck=9\r\n",
         "CurrentCheck", "[MAIN]\r\nA=1\r\nCurrentCheck=42\r\n[main]\r\nCurrentCheck=9\r\n"},
        {"UTF-16LE", Utf16(u"[MAIN]\r\nOwner=Магазин\r\nCurrentCheck=5\r\n"), "CurrentCheck",
         Utf16(u"[MAIN]\r\nOwner=Магазин\r\nCurrentCheck=42\r\n")},
        {"UTF-16BE, missing key", Utf16(u"[MAIN]\nA=1\n", true), "Status",
         Utf16(u"[MAIN]\nA=1\nStatus=42\n", true)},
        {"UTF-16LE, lone last byte", Utf16(u"[MAIN]\r\n") + "A", "Status",
         Utf16(u"[MAIN]\r\nA\r\nStatus=42")},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[MAIN]\r\nOwner=\xD0\x9C\r\n", "Status",
         "\xEF\xBB\xBF[MAIN]\r\nOwner=\xD0\x9C\r\nStatus=42\r\n"},
    };
    for (const Case& c : cases) {
        IniFile ini(c.before);
        ini.Write("MAIN", c.key, "42");
        EXPECT_EQ(ini.Bytes(), c.after) << c.what;
        // Read on the same object shows that the change reaches later readings and not just the
        // bytes.
        EXPECT_EQ(ShownReading(ini.Read("MAIN", c.key)), "'42'") << c.what;
    }
}

// Write answers false for a value the file can't hold, and the bytes must then be those it started
// with.
TEST(IniFile, TextValuesInTheFilesEncodingAndQuotedWhereBlanksOrQuotesWouldGo) {
    struct Case {
        const char* what;
        std::string before;
        std::u16string value;
        std::optional<std::string> after;  // nothing: refused, the file unchanged
    };
    // Read trims blanks around a value and takes off one matching pair of quotes, so such values
    // need an outer pair: 'a' is written as "'a'" and reads back with its own quotes. A single
    // quote mark at one end is not a pair and stays bare. A line break can't be protected this
    // way, since it would end the key's line.
    const Case cases[] = {
        // A Windows-1251 byte that is no UTF-8 makes the file ANSI on Linux too.
        {"ANSI as Windows-1251", "\xCA\r\n[F]\r\n", u"Нет", "\xCA\r\n[F]\r\nK=\xCD\xE5\xF2\r\n"},
        {"a byte 1251 leaves undefined goes back as itself", "\xCA", u"\u0098",
         "\xCA\r\n[F]\r\nK=\x98\r\n"},
        {"ANSI lacks the character", "\xCA", u"日本", std::nullopt},
        {"UTF-8 has it", "\xEF\xBB\xBF", u"日", "\xEF\xBB\xBF[F]\r\nK=\xE6\x97\xA5\r\n"},
        {"UTF-16 BE", Utf16(u"", true), u"Ж", Utf16(u"[F]\r\nK=Ж\r\n", true)},
        {"blanks kept by quotes", "[F]\nK=1\n", u" a\t", "[F]\nK=\" a\t\"\n"},
        {"a quoted value keeps its quotes", "", u"'a'", "[F]\r\nK=\"'a'\"\r\n"},
        {"a quote at one end only needs none", "", u"\"a", "[F]\r\nK=\"a\r\n"},
        {"a line break", "", u"a\nb", std::nullopt},
    };
    for (const Case& c : cases) {
        IniFile ini(c.before);
        EXPECT_EQ(ini.Write("F", "K", c.value), c.after.has_value()) << c.what;
        EXPECT_EQ(ini.Bytes(), c.after.value_or(c.before)) << c.what;
        if (c.after) {
            EXPECT_EQ(ini.Read("F", "K"), c.value) << c.what;
        }
    }
}

// Without a byte-order mark: on Linux UTF-8 when the whole file is, as Linux
// editors write it; on Windows always the ANSI code page.
TEST(IniFile, AFileWithoutAMarkIsUtf8OnLinuxWhenItIsValidUtf8) {
#if defined(_WIN32)
    const bool onLinux = false;
#else
    const bool onLinux = true;
#endif
    // Three letters in six bytes. Read as Windows-1251, each byte is a character of its own, which
    // gives the six-character text expected below.
    const std::string utf8 = "[F]\nK=\xD0\x9D\xD0\xB5\xD1\x82\n";  // Нет
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string read;
    };
    // In the second case the odd byte stands in a comment, far from K, and still decides how K is
    // read.
    const Case cases[] = {
        {"UTF-8", utf8, onLinux ? u"Нет" : u"РќРµС‚"},
        {"one byte that is no UTF-8 makes it all Windows-1251", utf8 + "; \xCA\n",
         u"РќРµС‚"},
        {"Windows-1251", "[F]\nK=\xCD\xE5\xF2\n", u"Нет"},
    };
    for (const Case& c : cases) EXPECT_EQ(IniFile(c.bytes).Read("F", "K"), c.read) << c.what;

    // A change that would leave a Windows-1251 file well-formed UTF-8 turns it
    // into UTF-8 whole on Linux: the other values read as they did.
    for (bool remove : {false, true}) {
        // The byte in X is the only one that keeps this file from being valid UTF-8. Once X is
        // overwritten or removed, K's unchanged bytes would pass for UTF-8 and read as three
        // letters instead of six.
        IniFile ini("[F]\nK=\xD0\x9D\xD0\xB5\xD1\x82\nX=\xCA\n");  // РќРµС‚, К
        EXPECT_TRUE(remove ? ini.Remove("F", "X") : ini.Write("F", "X", u"1"));
        EXPECT_EQ(ini.Read("F", "K"), u"РќРµС‚") << remove;
        // Parsing the result afresh is the real check, since the object itself already knows its
        // encoding while a new reader must work it out from the bytes.
        EXPECT_EQ(IniFile(ini.Bytes()).Read("F", "K"), u"РќРµС‚") << remove;
    }

    // A new file and an ASCII one take text in UTF-8 on Linux.
    const std::string kept = "K=\xE6\x97\xA5\xE6\x9C\xAC\r\n";  // 日本
    // Naming the pair type on the first element is enough for the compiler to deduce the list's
    // type for the second.
    for (const auto& [before, after] : {std::pair<std::string, std::string>{"", "[F]\r\n" + kept},
                                        {"[F]\r\nA=1\r\n", "[F]\r\nA=1\r\n" + kept}}) {
        IniFile ini(before);
        // On Windows the write is expected to be refused and the file to stay as it was.
        EXPECT_EQ(ini.Write("F", "K", u"日本"), onLinux);
        EXPECT_EQ(ini.Bytes(), onLinux ? after : before);
    }
}

// Remove answers whether it took a line out. One line break goes with the line, CR LF counting as
// one; a last line without a break leaves the break before it in place.
TEST(IniFile, RemoveTakesOutTheKeysLineAndNothingElse) {
    struct Case {
        const char* what;
        std::string before;
        std::optional<std::string> after;
    };
    // In the case without "=", the bare K is the line Read finds first, so that one goes and K=1
    // comes into view.
    const Case cases[] = {
        {"with its CR LF", "[F]\r\n  k = 1\r\nL=2\r\n", "[F]\r\nL=2\r\n"},
        {"one line break of several", "[F]\nK=1\n\n[G]\n", "[F]\n\n[G]\n"},
        {"the last line, no break", "[F]\rK=1", "[F]\r"},
        {"a line without =, as Read sees it", "[F]\r\nK\r\nK=1\r\n", "[F]\r\nK=1\r\n"},
        {"only in its section", "[G]\r\nK=1\r\n", std::nullopt},
        {"UTF-16 LE", Utf16(u"[F]\r\nK=Ж\r\nL=1"), Utf16(u"[F]\r\nL=1")},
    };
    for (const Case& c : cases) {
        IniFile ini(c.before);
        EXPECT_EQ(ini.Remove("F", "K"), c.after.has_value()) << c.what;
        EXPECT_EQ(ini.Bytes(), c.after.value_or(c.before)) << c.what;
    }
}

// Keys come back trimmed, in file order and with duplicates kept. C= counts although its value is
// empty, a line without "=" does not, and the later [f] section adds nothing.
TEST(IniFile, KeysAreThoseReadWouldFindInTheFirstSectionOfTheName) {
    IniFile ini(std::string("; a comment\r\n[g]\r\nA=1\r\n[F]\r\n  B = 1\r\nnot a key\r\nC=\r\nB=2\r\n"
                            "[H]\r\nD=1\r\n[f]\r\nE=1\r\n"));
    EXPECT_EQ(ini.Keys("F"), (std::vector<std::u16string>{u"B", u"C", u"B"}));
    EXPECT_EQ(ini.Keys("X"), std::vector<std::u16string>{});
    EXPECT_EQ(IniFile(Utf16(u"[F]\r\nЖ=1")).Keys("F"), std::vector<std::u16string>{u"Ж"});
}

// Files made of the pieces that shape an INI file, in every encoding: a write
// must never fail, must be read back, and must leave every other key as it was;
// so must taking the key out again.
TEST(IniFile, AnyBytesTakeAWriteAndKeepTheirOtherKeys) {
    // The zero character is built by count, because a literal holding just a zero would convert to
    // an empty string.
    const std::u16string pieces[] = {
        u"[MAIN]", u"[main ]", u"[Other]", u"[", u"]", u"CurrentCheck", u"Status", u"K",
        u"=", u"==", u"5", u"-7", u" ", u"\t", u"\x1a", u"\r\n", u"\n", u"\r", u"\"", u"'",
        u";", std::u16string(1, u'\0'), u"Ж", u"\u00A0",
    };
    const char* sections[] = {"MAIN", "Other"};
    const char* keys[] = {"CurrentCheck", "Status", "K"};
    // The fixed seed gives the same files on each run, so the round number in a failure message is
    // enough to find the file again.
    std::mt19937 random(20240501);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        // The length is drawn once, in the loop's initializer: 0 to 23 pieces.
        for (int n = random() % 24; n > 0; --n) text += pieces[random() % std::size(pieces)];
        std::string bytes;
        // Two of the four choices are UTF-16, one is bytes after a UTF-8 mark and one is bytes
        // without a mark. In the byte files each non-ASCII character becomes 0xC6, which opens a
        // two-byte UTF-8 sequence that nothing here completes, so the text is never valid UTF-8
        // once it holds one.
        switch (random() % 4) {
            case 0: bytes = Utf16(text); break;
            case 1: bytes = Utf16(text, true); break;
            case 2: bytes = "\xEF\xBB\xBF"; [[fallthrough]];
            default:
                for (char16_t c : text) bytes += static_cast<char>(c < 0x80 ? c : 0xC6);
        }
        // In a UTF-16 file this leaves an odd number of bytes.
        if (random() % 8 == 0) bytes += "7";

        IniFile ini(bytes);
        // Both names are pointers out of the arrays, so the loops below can skip the written key
        // by comparing pointers.
        const char* section = sections[random() % 2];
        const char* key = keys[random() % 3];
        ini.Write(section, key, "42");
        ASSERT_EQ(ShownReading(ini.Read(section, key)), "'42'") << round;
        for (const char* s : sections)
            for (const char* k : keys)
                if (s != section || k != key) {
                    // The expected reading comes from the original bytes, parsed again, so a key
                    // that was missing must still be missing.
                    ASSERT_EQ(ShownReading(ini.Read(s, k)),
                              ShownReading(IniFile(bytes).Read(s, k)))
                        << round << ": [" << s << "] " << k;
                }
        // Written again, the same value changes nothing.
        std::string once = ini.Bytes();
        ini.Write(section, key, "42");
        ASSERT_EQ(ini.Bytes(), once) << round;

        // Taken out, the key leaves every other key as it was.
        ASSERT_TRUE(ini.Remove(section, key)) << round;
        for (const char* s : sections)
            for (const char* k : keys)
                if (s != section || k != key) {
                    ASSERT_EQ(ShownReading(ini.Read(s, k)),
                              ShownReading(IniFile(bytes).Read(s, k)))
                        << round << " removed: [" << s << "] " << k;
                }
    }
}

}  // namespace
