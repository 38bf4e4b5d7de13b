// An INI file held as its bytes: read the way the Windows profile functions
// read one, and changed in place so that a write alters nothing but what it
// sets. Knows ANSI (taken as Windows-1251), UTF-8 with a byte-order mark and
// UTF-16 with one; CR LF, LF or CR line ends. Any bytes at all are a file.
// On Linux a file without a mark is UTF-8 when it is well-formed UTF-8 (an
// empty or ASCII file too), and Windows-1251 otherwise; a Windows-1251 file
// that a change would leave well-formed UTF-8 is turned into UTF-8 whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }

    // The key's value as the profile functions hand it out: trimmed, cut at a
    // zero character, one pair of matching quotes taken off. Nothing when the
    // section or the key is missing, or the key's line has no "=". Section and
    // key names are ASCII, matched ignoring letter case; the first matching
    // section, and in it the first matching key, is the one read. Nothing too
    // for a value of a UTF-8 file that is not well-formed UTF-8.
    std::optional<std::u16string> Read(std::string_view section, std::string_view key) const;

    // The names of the keys with a value in the section that Read looks in,
    // in the file's order, duplicates and all.
    std::vector<std::u16string> Keys(std::string_view section) const;

    // Sets the key to a value in the file's own encoding, in quotes when it
    // would not read back as itself without. The old value is replaced where
    // it stands; a missing key goes after the last line of its section, a
    // missing section at the end of the file, with the file's own line end.
    // Every other byte stays as it was. False, and nothing changed, for a
    // value of more than one line, with a zero character, or with a
    // character the file's encoding lacks.
    bool Write(std::string_view section, std::string_view key, std::u16string_view value);
    // An ASCII value of one line: always written.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    // Takes out the line of the key that Read looks at, with its line break;
    // false when there is none.
    bool Remove(std::string_view section, std::string_view key);

private:
    std::string bytes_;
};
