// Text and environment services on Windows.
#include <windows.h>

#include <cstdio>

#include "platform.h"

namespace {
// The cast relies on wchar_t being a 16-bit unit on Windows. The text gets no terminator, so a
// caller has to pass the length along with the pointer.
const wchar_t* Wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}
}  // namespace

bool PlatformSameTextIgnoreCase(std::u16string_view a, std::u16string_view b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Wide(a),
                          static_cast<int>(a.size()), Wide(b),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string PlatformToAnsi(std::u16string_view text) {
    // A length of zero makes WideCharToMultiByte fail, so empty text is answered here. The first
    // call below measures and the second fills.
    if (text.empty()) return {};
    int units = static_cast<int>(text.size());
    int size = WideCharToMultiByte(CP_ACP, 0, Wide(text), units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, Wide(text), units, out.data(), size, nullptr, nullptr);
    return out;
}

std::u16string PlatformGetEnv(std::u16string_view name) {
    // The view may lack a terminator; the copy supplies the one the API needs.
    std::u16string key(name);
    const wchar_t* wkey = reinterpret_cast<const wchar_t*>(key.c_str());
    DWORD size = GetEnvironmentVariableW(wkey, nullptr, 0);
    // The value may change between the two calls; ask until it fits.
    while (size > 0) {
        std::u16string value(size, u'\0');
        DWORD got = GetEnvironmentVariableW(wkey, reinterpret_cast<wchar_t*>(value.data()), size);
        // Success returns the length without the terminator, a short buffer the length with it.
        // For "abc" the size is 4 and got is 3, while got >= size means the value has grown.
        if (got < size) {
            value.resize(got);
            return value;
        }
        size = got;
    }
    return {};
}

std::string PlatformLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}
