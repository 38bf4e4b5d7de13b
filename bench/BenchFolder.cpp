#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "Hosted.h"
#include "platform.h"
#include "unicode.h"

std::string UseBenchFolder() {
    std::string folder = ProgramDirectory() + "bench-data";
    PlatformCreateFolder(Utf8ToUtf16(folder));
#if defined(_WIN32)
    std::u16string wide = Utf8ToUtf16(folder);
    SetEnvironmentVariableW(L"APPDATA", reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
    setenv("APPDATA", folder.c_str(), 1);
#endif
    return folder;
}

std::string StateFolder() {
    std::string folder = Utf16ToUtf8(PlatformAppDataFolder());
    char separator = static_cast<char>(kPathSeparator);
    for (const char* name : {"1C", "1cv8", "Vestrel"}) folder += separator + std::string(name);
    return folder;
}
