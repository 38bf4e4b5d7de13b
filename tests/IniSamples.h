// INI files with what the Windows profile functions read from them. The codec
// tests hold our reader to these values on every flavour; on Windows the same
// files are also read with the profile functions themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "unicode.h"

// Supplies raw INI files together with the readings expected from them, so that different readers
// can be held to the same table. IniSamples() builds the table anew on each call; a sample owns
// its bytes and a list of probes, and a probe asks for one key in one section. Utf16 encodes
// sample text with its byte-order mark in front, and ShownReading turns a reading into text that
// can be compared and printed. An absent value means the key was not found, which is not the same
// as an empty one.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    // The mark is written even for empty text, which gives a file of two bytes that still has a
    // known encoding.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char low = static_cast<char>(unit & 0xFF);
        char high = static_cast<char>(unit >> 8);
        // Ж is U+0416, so it goes out as 16 04 in little-endian order and as 04 16 in big-endian.
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A reading for messages: the text in quotes, or that there was none.
inline std::string ShownReading(const std::optional<std::u16string>& value) {
    // An empty value shows as '' and a value that reads (missing) would still stand in quotes, so
    // no reading can be mistaken for a missing one.
    return value ? "'" + Utf16ToUtf8(*value) + "'" : "(missing)";
}

struct IniProbe {
    // The name as it is asked for; the file may spell it in another letter case or with blanks
    // around it.
    const char* section;
    const char* key;
    std::optional<std::u16string> value;  // nothing: the default is returned
};

struct IniSample {
    const char* what;
    // Raw file content, mark included. It may hold zero bytes, so its length counts and not a
    // terminator.
    std::string bytes;
    // Only the keys listed are checked; other keys in the file may be there just to get in the
    // way.
    std::vector<IniProbe> probes;
    // Whether the profile functions give one answer for it: wine reads a UTF-16
    // file's lone last byte together with whatever byte follows it in memory.
    bool settled = true;
};

inline std::vector<IniSample> IniSamples() {
    using namespace std::string_literals;
    // Some literals are split after a hex escape, as in "\x1a" "4", because the escape would
    // otherwise take in the next character when it is a hex digit. A few rules the table fixes:
    // the first matching section and key win; 0x0B, 0x0C and 0x1A are trimmed like blanks but 0xA0
    // is not; "[MAIN" without its bracket is no header, so Status below it still belongs to MAIN;
    // a zero character cuts "5\0junk" down to 5. In the odd-length file the last byte counts as
    // the character 7, which makes 57.
    return {
        {"plain, CR LF",
         "[MAIN]\r\nCurrentSmena=3\r\nCurrentCheck=17\r\nStatus=2\r\n",
         {{"MAIN", "CurrentSmena", u"3"}, {"MAIN", "CurrentCheck", u"17"}, {"MAIN", "Status", u"2"}}},
        {"LF only, no line end at the end",
         "[MAIN]\nCurrentSmena=3\nCurrentCheck=17",
         {{"MAIN", "CurrentSmena", u"3"}, {"MAIN", "CurrentCheck", u"17"}, {"MAIN", "Status", {}}}},
        {"other sections and keys",
         "[Before]\r\nCurrentCheck=99\r\n\r\n[MAIN]\r\nOwner=shop\r\nCurrentCheck=5\r\n\r\n"
         "[After]\r\nStatus=7\r\n",
         {{"MAIN", "CurrentCheck", u"5"}, {"MAIN", "Status", {}}, {"MAIN", "Owner", u"shop"},
          {"Before", "CurrentCheck", u"99"}, {"After", "Status", u"7"}}},
        {"comments",
         "; state of register 1\r\n[MAIN]\r\n;CurrentCheck=1\r\n# CurrentSmena=2\r\n"
         "CurrentCheck=8 ; not a comment\r\n",
         {{"MAIN", "CurrentCheck", u"8 ; not a comment"}, {"MAIN", "CurrentSmena", {}}}},
        {"blanks and letter case",
         "  [ main ]  \r\n\tcurrentcheck\t=\t 12 \r\nSTATUS = 2\r\n\x0b" "CurrentSmena\x0c=\x1a" "4\x1a\r\n",
         {{"MAIN", "CurrentCheck", u"12"}, {"MAIN", "Status", u"2"}, {"MAIN", "CurrentSmena", u"4"}}},
        {"quotes",
         "[MAIN]\r\nCurrentSmena=\"4\"\r\nCurrentCheck=' 5 '\r\nStatus=\"2'\r\nOne=\"\r\nNone=\"\"\r\n",
         {{"MAIN", "CurrentSmena", u"4"}, {"MAIN", "CurrentCheck", u" 5 "},
          {"MAIN", "Status", u"\"2'"}, {"MAIN", "One", u"\""}, {"MAIN", "None", u""}}},
        {"duplicate keys and sections",
         "[MAIN]\r\nCurrentCheck=1\r\ncurrentcheck=2\r\n[main]\r\nCurrentCheck=3\r\nStatus=2\r\n",
         {{"MAIN", "CurrentCheck", u"1"}, {"MAIN", "Status", {}}}},
        {"a key without = hides a later one",
         "[MAIN]\r\nCurrentCheck\r\nCurrentCheck=4\r\nStatus=\r\n",
         {{"MAIN", "CurrentCheck", {}}, {"MAIN", "Status", u""}}},
        {"keys before any section",
         "CurrentCheck=1\r\n[MAIN]\r\nCurrentCheck=2",
         {{"MAIN", "CurrentCheck", u"2"}}},
        {"header oddities",
         "[MAIN] ; comment\r\nCurrentCheck=3\r\n[MAIN\r\nStatus=2\r\n[MA]IN]\r\nCurrentSmena=1\r\n",
         {{"MAIN", "CurrentCheck", u"3"}, {"MAIN", "Status", u"2"}, {"MAIN", "CurrentSmena", {}}}},
        {"equals signs in values",
         "[MAIN]\r\nCurrentCheck==2\r\nCurrentSmena=1=2\r\n",
         {{"MAIN", "CurrentCheck", u"=2"}, {"MAIN", "CurrentSmena", u"1=2"}}},
        {"CR alone and runs of line ends",
         "[MAIN]\r\r\nCurrentCheck=9\r\r\r\n\nStatus=2\r",
         {{"MAIN", "CurrentCheck", u"9"}, {"MAIN", "Status", u"2"}}},
        {"zero characters end names and values",
         "[MAIN\0x]\r\nCurrentCheck=5\0junk\r\nStatus\0 x=2\r\nCurrentSmena \0=1\r\n"s,
         {{"MAIN", "CurrentCheck", u"5"}, {"MAIN", "Status", u"2"}, {"MAIN", "CurrentSmena", {}}}},
        {"non-ASCII blanks are not trimmed",
         "[MAIN]\r\nCurrentCheck=\xA0" "5\r\n",
         {{"MAIN", "CurrentCheck", u"\u00A05"}}},
        {"ANSI Cyrillic",
         "[\xCF\xF0\xEE\xF7\xE5\xE5]\r\nCurrentCheck=1\r\n[MAIN]\r\nOwner=\xCC\xE0\xE3\xE0\xE7\xE8\xED\r\n"
         "CurrentCheck=6\r\n",
         {{"MAIN", "CurrentCheck", u"6"}, {"MAIN", "Owner", u"Магазин"}}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[MAIN]\r\nOwner=\xD0\x9C\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB7\xD0\xB8\xD0\xBD\r\n"
         "CurrentCheck=7\r\n",
         {{"MAIN", "CurrentCheck", u"7"}, {"MAIN", "Owner", u"Магазин"}}},
        {"UTF-16LE with a byte-order mark",
         Utf16(u"; касса\r\n[Прочее]\r\nCurrentCheck=1\r\n[MAIN]\r\nCurrentSmena=3\r\nOwner=Магазин\r\n"
               u"CurrentCheck = \"15\"\n"),
         {{"MAIN", "CurrentSmena", u"3"}, {"MAIN", "CurrentCheck", u"15"},
          {"MAIN", "Owner", u"Магазин"}}},
        {"UTF-16LE, odd length",
         Utf16(u"[MAIN]\r\nCurrentCheck=5") + "7",
         {{"MAIN", "CurrentCheck", u"57"}},
         false},
        {"UTF-16BE with a byte-order mark",
         Utf16(u"[MAIN]\r\nCurrentCheck=5\r\n", true),
         {{"MAIN", "CurrentCheck", u"5"}}},
        {"empty file", "", {{"MAIN", "CurrentCheck", {}}}},
    };
}
