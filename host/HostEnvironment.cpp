/*
 * Sets or removes one variable of the running process, through the wide Windows call there and
 * elsewhere through setenv and unsetenv with UTF-8 text.
 */
#include "HostEnvironment.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>

#include "unicode.h"
#endif

void SetVariable(const char16_t* name, const std::u16string* value) {
#if defined(_WIN32)
    SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(name),
                            value ? reinterpret_cast<const wchar_t*>(value->c_str()) : nullptr);
#else
    std::string key = Utf16ToUtf8(name);
    if (value) setenv(key.c_str(), Utf16ToUtf8(*value).c_str(), 1);
    else unsetenv(key.c_str());
#endif
}
