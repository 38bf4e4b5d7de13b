#include "HostEnvironment.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>

#include "unicode.h"
#endif

void SetAppData(const std::u16string* folder) {
#if defined(_WIN32)
    SetEnvironmentVariableW(L"APPDATA",
                            folder ? reinterpret_cast<const wchar_t*>(folder->c_str()) : nullptr);
#else
    if (folder) setenv("APPDATA", Utf16ToUtf8(*folder).c_str(), 1);
    else unsetenv("APPDATA");
#endif
}
