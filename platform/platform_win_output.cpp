#include <cwchar>

#include "platform.h"

std::FILE* PlatformOpenOutputFile(std::u16string_view path) {
    // The wide call: the path never goes through the ANSI code page.
    std::wstring name(path.begin(), path.end());
    return _wfopen(name.c_str(), L"wb");
}
