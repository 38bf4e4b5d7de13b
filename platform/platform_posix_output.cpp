#include "platform.h"
#include "unicode.h"

std::FILE* PlatformOpenOutputFile(std::u16string_view path) {
    return std::fopen(Utf16ToUtf8(path).c_str(), "wb");
}
