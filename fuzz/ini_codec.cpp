// The INI codec over arbitrary bytes, as the state store uses it: read the
// three keys, write them one by one, take one out. Each write must read back,
// leave the other keys as they read, and keep every byte outside the key's
// line (unless it turns a Windows-1251 file into UTF-8 whole, lest the file
// read as UTF-8 otherwise); taking a key out must leave the others as they read.
#include <cstdint>
#include <string>
#include <vector>

#include "IniFile.h"
#include "../platform/unicode.h"

namespace {

constexpr const char* kKeys[] = {"CurrentSmena", "CurrentCheck", "Status"};

// The file's text units as the codec sees them: 16-bit after a UTF-16 mark,
// bytes otherwise; a lone last byte of a UTF-16 file is a unit of its own.
std::vector<char16_t> Units(const std::string& bytes) {
    bool le = bytes.starts_with("\xFF\xFE"), be = bytes.starts_with("\xFE\xFF");
    std::vector<char16_t> units;
    if (!le && !be) {
        for (unsigned char c : bytes) units.push_back(c);
        return units;
    }
    for (size_t i = 2; i < bytes.size(); i += 2) {
        auto first = static_cast<unsigned char>(bytes[i]);
        if (i + 1 == bytes.size()) {
            units.push_back(first);
            break;
        }
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(be ? first << 8 | second : second << 8 | first));
    }
    return units;
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

int Mark(const std::string& bytes) {
    if (bytes.starts_with("\xFF\xFE")) return 1;
    if (bytes.starts_with("\xFE\xFF")) return 2;
    return bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// Takes the common start and end off both files. What is left of the old one
// must hold no line break: the write replaced text within one line, or
// inserted. What is left of the new one holds the key's line, and at the end
// of the file a section line and a break ending the old last line too.
bool ChangedWithinOneLine(const std::string& before, const std::string& after) {
    // A mark that came or went would change how every unit reads.
    if (Mark(before) != Mark(after)) return false;
    std::vector<char16_t> old = Units(before), now = Units(after);
    size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    for (size_t i = head; i < old.size() - tail; ++i)
        if (IsBreak(old[i])) return false;
    size_t breaks = 0;
    for (size_t i = head; i < now.size() - tail; ++i)
        if (IsBreak(now[i]) && !(now[i] == u'\n' && i > 0 && now[i - 1] == u'\r')) ++breaks;
    return breaks <= (tail == 0 ? 3u : 1u);
}

// A file of 8-bit text that now reads as UTF-8.
bool WentOverToUtf8(const std::string& before, const std::string& after) {
    return Mark(before) == 0 && !Utf8ToUtf16Strict(before) && Utf8ToUtf16Strict(after);
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini(std::string(reinterpret_cast<const char*>(data), size));
    // Values of every length and sign, from the input's size.
    uint32_t value = static_cast<uint32_t>(size) * 2654435761u;
    for (const char* key : kKeys) {
        std::optional<std::u16string> others[3];
        for (int k = 0; k < 3; ++k) others[k] = ini.Read("MAIN", kKeys[k]);

        std::string before = ini.Bytes();
        std::string text = std::to_string(static_cast<int32_t>(value++));
        ini.Write("MAIN", key, text);

        if (ini.Read("main", key) != Ascii(text)) __builtin_trap();
        for (int k = 0; k < 3; ++k)
            if (kKeys[k] != key && ini.Read("MAIN", kKeys[k]) != others[k]) __builtin_trap();
        if (!WentOverToUtf8(before, ini.Bytes()) && !ChangedWithinOneLine(before, ini.Bytes()))
            __builtin_trap();
    }

    // A key taken out again, as a spent fault is: the others read as they did.
    const char* gone = kKeys[size % 3];
    std::optional<std::u16string> kept[3];
    for (int k = 0; k < 3; ++k) kept[k] = ini.Read("MAIN", kKeys[k]);
    if (!ini.Remove("MAIN", gone)) __builtin_trap();
    for (int k = 0; k < 3; ++k)
        if (kKeys[k] != gone && ini.Read("MAIN", kKeys[k]) != kept[k]) __builtin_trap();
    return 0;
}
