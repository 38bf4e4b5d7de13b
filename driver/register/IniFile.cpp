#include "IniFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../bridge/Cp1251.h"
#include "../platform/unicode.h"

namespace {

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

// The file as text units: bytes for ANSI and UTF-8 (no byte of a multi-byte
// UTF-8 character is ASCII, and only ASCII shapes an INI file), 16-bit units
// for UTF-16. A lone last byte of a UTF-16 file is a unit of its own, as the
// profile functions take it.
class Units {
public:
    explicit Units(std::string_view bytes) : bytes_(bytes) {
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            encoding_ = Encoding::Utf8;
            start_ = 3;
        } else if (bytes.starts_with("\xFF\xFE")) {
            encoding_ = Encoding::Utf16Le;
            start_ = 2;
        } else if (bytes.starts_with("\xFE\xFF")) {
            encoding_ = Encoding::Utf16Be;
            start_ = 2;
        }
#if !defined(_WIN32)
        // As Linux editors write it: no mark, and 8-bit text only when it is
        // no UTF-8.
        else if (Utf8ToUtf16Strict(bytes)) {
            encoding_ = Encoding::Utf8;
        }
#endif
        size_t data = bytes.size() - start_;
        count_ = Wide() ? (data + 1) / 2 : data;
    }

    size_t Count() const { return count_; }
    bool Wide() const { return encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be; }
    bool LoneLastByte() const { return Wide() && (bytes_.size() - start_) % 2 == 1; }
    bool BigEndian() const { return encoding_ == Encoding::Utf16Be; }
    bool Ansi() const { return encoding_ == Encoding::Ansi; }

    char16_t At(size_t i) const {
        size_t at = Offset(i);
        uint8_t first = Byte(at);
        if (!Wide() || at + 1 == bytes_.size()) return first;
        uint8_t second = Byte(at + 1);
        return static_cast<char16_t>(BigEndian() ? first << 8 | second : second << 8 | first);
    }

    size_t Offset(size_t i) const {
        return std::min(start_ + (Wide() ? 2 * i : i), bytes_.size());
    }

    // Nothing when the file's encoding cannot hold the text.
    std::optional<std::string> Encode(std::u16string_view text) const {
        if (encoding_ == Encoding::Utf8) return Utf16ToUtf8(text);
        std::string out;
        for (char16_t unit : text) {
            if (Wide()) {
                out += static_cast<char>(BigEndian() ? unit >> 8 : unit & 0xFF);
                out += static_cast<char>(BigEndian() ? unit & 0xFF : unit >> 8);
                continue;
            }
            uint8_t byte = 0;
            // A byte the code page leaves undefined was read as itself.
            if (!cp1251::Encode(unit, byte)) {
                if (unit > 0xFF || cp1251::Decode(static_cast<uint8_t>(unit)) != 0)
                    return std::nullopt;
                byte = static_cast<uint8_t>(unit);
            }
            out += static_cast<char>(byte);
        }
        return out;
    }

    // Nothing for UTF-8 that is not well-formed.
    std::optional<std::u16string> Decode(size_t begin, size_t end) const {
        std::u16string text;
        if (encoding_ == Encoding::Utf8)
            return Utf8ToUtf16Strict(bytes_.substr(Offset(begin), Offset(end) - Offset(begin)));
        for (size_t i = begin; i < end; ++i) {
            char16_t unit = At(i);
            if (encoding_ == Encoding::Ansi) {
                // A byte the code page leaves undefined stands for itself.
                char16_t decoded = cp1251::Decode(static_cast<uint8_t>(unit));
                if (decoded != 0) unit = decoded;
            }
            text += unit;
        }
        return text;
    }

private:
    uint8_t Byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }

    std::string_view bytes_;
    Encoding encoding_ = Encoding::Ansi;
    size_t start_ = 0;
    size_t count_ = 0;
};

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
// The blanks the profile functions trim: no others, not even Unicode spaces.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x1A;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// A name in the file ends at a zero character, as a C string would.
bool SameName(const Units& units, size_t begin, size_t end, std::string_view name) {
    for (size_t i = begin; i < end; ++i)
        if (units.At(i) == 0) end = i;
    if (end - begin != name.size()) return false;
    for (size_t k = 0; k < name.size(); ++k)
        if (AsciiLower(units.At(begin + k)) != AsciiLower(static_cast<unsigned char>(name[k])))
            return false;
    return true;
}

// Where a key stands, in units.
struct KeyLine {
    size_t lineBegin;   // where the line starts, blanks and all
    size_t nextLine;    // after the line and its one line break
    size_t lineEnd;     // end of the line, trailing blanks left out
    bool hasValue;      // an "=" follows the name
    size_t valueBegin;  // after the "=" and the blanks after it
};

struct Layout {
    bool sectionFound = false;
    size_t sectionEnd = 0;  // end of the section's last line that is not blank
    std::optional<KeyLine> key;
    std::string_view lineEnd;  // the file's first line break, if it has one
};

// With `names`, the names of the section's keys are gathered too, in order.
Layout Find(const Units& units, std::string_view section, std::string_view key,
            std::vector<std::u16string>* names = nullptr) {
    Layout layout;
    bool inSection = false;
    size_t n = units.Count();
    for (size_t i = 0; i < n;) {
        size_t begin = i;
        while (i < n && !IsBreak(units.At(i))) ++i;
        size_t rawBegin = begin;
        size_t rawEnd = i;
        bool crlf = i + 1 < n && units.At(i) == u'\r' && units.At(i + 1) == u'\n';
        size_t nextLine = rawEnd + (crlf ? 2 : i < n ? 1 : 0);
        if (layout.lineEnd.empty() && i < n)
            layout.lineEnd = units.At(i) == u'\n' ? "\n" : crlf ? "\r\n" : "\r";
        while (i < n && IsBreak(units.At(i))) ++i;

        size_t end = rawEnd;
        while (begin < end && IsBlank(units.At(begin))) ++begin;
        while (end > begin && IsBlank(units.At(end - 1))) --end;
        if (begin == end) continue;

        if (units.At(begin) == u'[') {
            size_t close = end - 1;
            while (close > begin && units.At(close) != u']') --close;
            if (close > begin) {
                // Only the first matching section counts.
                if (inSection) break;
                size_t nameBegin = begin + 1;
                size_t nameEnd = close;
                while (nameBegin < nameEnd && IsBlank(units.At(nameBegin))) ++nameBegin;
                while (nameEnd > nameBegin && IsBlank(units.At(nameEnd - 1))) --nameEnd;
                inSection = SameName(units, nameBegin, nameEnd, section);
                if (inSection) {
                    layout.sectionFound = true;
                    layout.sectionEnd = rawEnd;
                }
                continue;
            }
        }
        if (!inSection) continue;
        layout.sectionEnd = rawEnd;
        if (layout.key && !names) continue;

        size_t equals = begin;
        while (equals < end && units.At(equals) != u'=') ++equals;
        size_t nameEnd = equals;
        while (nameEnd > begin && IsBlank(units.At(nameEnd - 1))) --nameEnd;
        if (names && equals < end)
            if (std::optional<std::u16string> name = units.Decode(begin, nameEnd))
                names->push_back(std::move(*name));
        if (!SameName(units, begin, nameEnd, key)) continue;
        if (layout.key) continue;
        KeyLine line{rawBegin, nextLine, end, equals < end, end};
        if (line.hasValue) {
            line.valueBegin = equals + 1;
            while (line.valueBegin < end && IsBlank(units.At(line.valueBegin))) ++line.valueBegin;
        }
        layout.key = line;
    }
    return layout;
}

// Whether the profile functions would read the value as something else: they
// trim its blanks and take one pair of matching quotes off.
bool NeedsQuotes(std::u16string_view value) {
    if (value.empty()) return false;
    char16_t first = value.front();
    bool quoted = value.size() >= 2 && (first == u'"' || first == u'\'') && value.back() == first;
    return quoted || IsBlank(first) || IsBlank(value.back());
}

// On Linux a Windows-1251 file that a change leaves well-formed UTF-8 would
// read as UTF-8 from then on, its other values as other text: it goes over to
// UTF-8 whole instead, so that every value reads as it did.
void KeepReading(std::string& bytes, bool wasAnsi) {
#if defined(_WIN32)
    (void)bytes, (void)wasAnsi;
#else
    bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (!wasAnsi || ascii || !Utf8ToUtf16Strict(bytes)) return;
    std::u16string text;
    for (unsigned char byte : bytes) {
        // A byte the code page leaves undefined stands for itself, as it reads.
        char16_t decoded = cp1251::Decode(byte);
        text += decoded != 0 ? decoded : char16_t{byte};
    }
    bytes = Utf16ToUtf8(text);
#endif
}

}  // namespace

std::optional<std::u16string> IniFile::Read(std::string_view section, std::string_view key) const {
    Units units(bytes_);
    Layout layout = Find(units, section, key);
    if (!layout.key || !layout.key->hasValue) return std::nullopt;
    size_t begin = layout.key->valueBegin;
    size_t end = layout.key->lineEnd;
    for (size_t i = begin; i < end; ++i)
        if (units.At(i) == 0) end = i;
    char16_t first = begin < end ? units.At(begin) : 0;
    if (end - begin >= 2 && (first == u'"' || first == u'\'') && units.At(end - 1) == first) {
        ++begin;
        --end;
    }
    return units.Decode(begin, end);
}

std::vector<std::u16string> IniFile::Keys(std::string_view section) const {
    std::vector<std::u16string> names;
    // No key is named "=": only the names are gathered.
    Find(Units(bytes_), section, "=", &names);
    return names;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    Write(section, key, std::u16string(value.begin(), value.end()));
}

bool IniFile::Write(std::string_view section, std::string_view key, std::u16string_view value) {
    if (value.find_first_of(std::u16string_view(u"\r\n\0", 3)) != value.npos) return false;
    std::u16string stored(value);
    if (NeedsQuotes(value)) stored = u'"' + stored + u'"';

    Units units(bytes_);
    Layout layout = Find(units, section, key);
    std::u16string lineEnd = Ascii(layout.lineEnd.empty() ? "\r\n" : layout.lineEnd);
    std::u16string line = Ascii(key) + u"=" + stored;

    size_t begin = 0;
    size_t end = 0;
    std::u16string text;
    if (layout.key && layout.key->hasValue) {
        begin = layout.key->valueBegin;
        end = layout.key->lineEnd;
        text = stored;
    } else if (layout.key) {
        begin = end = layout.key->lineEnd;
        text = u"=" + stored;
    } else if (layout.sectionFound) {
        begin = end = layout.sectionEnd;
        text = lineEnd + line;
    } else {
        begin = end = units.Count();
        if (begin > 0 && !IsBreak(units.At(begin - 1))) text = lineEnd;
        text += u"[" + Ascii(section) + u"]" + lineEnd + line + lineEnd;
    }

    std::optional<std::string> encoded = units.Encode(text);
    if (!encoded) return false;
    size_t from = units.Offset(begin);
    size_t to = units.Offset(end);
    if (begin == units.Count() && units.LoneLastByte()) {
        // Text after a lone last byte would be out of step: make that byte a
        // whole unit of the same value first.
        bytes_.insert(units.BigEndian() ? bytes_.size() - 1 : bytes_.size(), 1, '\0');
        from = to = bytes_.size();
    }
    bytes_.replace(from, to - from, *encoded);
    KeepReading(bytes_, units.Ansi());
    return true;
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
    Units units(bytes_);
    Layout layout = Find(units, section, key);
    if (!layout.key) return false;
    size_t from = units.Offset(layout.key->lineBegin);
    bool wasAnsi = units.Ansi();
    bytes_.erase(from, units.Offset(layout.key->nextLine) - from);
    KeepReading(bytes_, wasAnsi);
    return true;
}
