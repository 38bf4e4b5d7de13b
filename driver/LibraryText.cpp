/*
 * Converts text between UTF-8 or UTF-16 and the 8-bit encoding the library exchanges with its
 * host, with one set of conversions for Windows and another for the rest. Documents take an extra
 * step: the encoding named in their XML declaration is looked up first, and only windows-1251
 * overrides the platform's own reading. The functions keep no state, so they can be called in any
 * order.
 */
#include "LibraryText.h"

#include "../bridge/Cp1251.h"
#include "../platform/unicode.h"

namespace {

std::string FromCp1251(std::string_view bytes) {
    std::u16string text;
    for (char byte : bytes) {
        // The cast keeps bytes from 0x80 up positive where char is signed; Decode would otherwise
        // get a wrong index.
        char16_t code = cp1251::Decode(static_cast<uint8_t>(byte));
        // The one byte the code page leaves undefined.
        text += code != 0 || byte == 0 ? code : u'\uFFFD';
    }
    return Utf16ToUtf8(text);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The encoding an XML declaration at the text's start names; empty for none.
std::string_view DeclaredEncoding(std::string_view text) {
    if (text.substr(0, 5) != "<?xml") return {};
    // Without a closing "?>" find gives npos, and substr then takes the whole text as the
    // declaration.
    std::string_view declaration = text.substr(0, text.find("?>"));
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    // Looks for the same quote character that opened the value, so encoding='windows-1251' and
    // encoding="windows-1251" both give windows-1251.
    size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos) return {};
    return declaration.substr(at + 1, end - at - 1);
}

bool NamesCp1251(std::string_view encoding) {
    constexpr std::string_view kName = "windows-1251";
    if (encoding.size() != kName.size()) return false;
    for (size_t i = 0; i < kName.size(); ++i)
        if (Lower(encoding[i]) != kName[i]) return false;
    return true;
}

}  // namespace

#if defined(_WIN32)
// Appends to `bytes` and stops at the first character that does not fit, so pass an empty string
// and ignore its content after false.
bool ToLibraryText(std::string_view utf8, std::string& bytes) {
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        uint8_t byte = 0;
        if (!cp1251::Encode(unit, byte)) return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}

std::string ToLibraryText(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        // Encode's result is not checked: the '?' set here is what remains when it has no byte to
        // write.
        uint8_t byte = '?';
        cp1251::Encode(unit, byte);
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

std::string FromLibraryText(std::string_view bytes) { return FromCp1251(bytes); }
#else
std::string ToLibraryText(std::u16string_view text) { return Utf16ToUtf8(text); }

bool ToLibraryText(std::string_view utf8, std::string& bytes) {
    bytes.assign(utf8);
    return true;
}

// Through UTF-16 and back, so that malformed bytes cannot reach a JSON reader.
std::string FromLibraryText(std::string_view bytes) { return Utf16ToUtf8(Utf8ToUtf16(bytes)); }
#endif

std::string FromLibraryDocument(std::string_view bytes) {
    return NamesCp1251(DeclaredEncoding(bytes)) ? FromCp1251(bytes) : FromLibraryText(bytes);
}
