#include "LibraryText.h"

#include "../platform/unicode.h"

#if defined(_WIN32)
#include "../bridge/Cp1251.h"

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
        uint8_t byte = '?';
        cp1251::Encode(unit, byte);
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

std::string FromLibraryText(std::string_view bytes) {
    std::u16string text;
    for (char byte : bytes) {
        char16_t code = cp1251::Decode(static_cast<uint8_t>(byte));
        // The one byte the code page leaves undefined.
        text += code != 0 || byte == 0 ? code : u'\uFFFD';
    }
    return Utf16ToUtf8(text);
}
#else
std::string ToLibraryText(std::u16string_view text) { return Utf16ToUtf8(text); }

bool ToLibraryText(std::string_view utf8, std::string& bytes) {
    bytes.assign(utf8);
    return true;
}

// Through UTF-16 and back, so that malformed bytes cannot reach a JSON reader.
std::string FromLibraryText(std::string_view bytes) { return Utf16ToUtf8(Utf8ToUtf16(bytes)); }
#endif
