#include <windows.h>

#include <cwchar>

#include "platform.h"
#include "unicode.h"

std::FILE* PlatformOpenOutputFile(std::u16string_view path) {
    // The wide call: the path never goes through the ANSI code page.
    std::wstring name(path.begin(), path.end());
    return _wfopen(name.c_str(), L"wb");
}

bool PlatformRemoveFile(std::u16string_view path) {
    std::wstring name(path.begin(), path.end());
    if (DeleteFileW(name.c_str())) return true;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string PlatformLastErrorText() {
    DWORD error = GetLastError();
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0) return "system error " + std::to_string(error);
    std::u16string wide(reinterpret_cast<const char16_t*>(text), length);
    LocalFree(text);
    // The system's sentence ends in a full stop and a line end.
    while (!wide.empty() && (wide.back() == u'\n' || wide.back() == u'\r' || wide.back() == u'.'))
        wide.pop_back();
    return Utf16ToUtf8(wide);
}
