// Text and environment services on POSIX systems, whose 8-bit text is UTF-8.
#include <cstdlib>
#include <ctime>

#include "platform.h"
#include "unicode.h"

namespace {

// Lower-case form for the scripts names are written in: Latin, Latin-1 and
// Cyrillic.
char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c + 0x20;
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return c + 0x20;
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    // The supplement pairs each capital with the letter after it.
    bool evenCapitals = (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) ||
                        (c >= 0x04D0 && c <= 0x04FF);
    if (evenCapitals && (c & 1) == 0) return c + 1;
    if (c >= 0x04C1 && c <= 0x04CE && (c & 1) == 1) return c + 1;
    if (c == 0x0178) return 0x00FF;
    return c;
}

}  // namespace

bool PlatformSameTextIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::string PlatformToAnsi(std::u16string_view text) { return Utf16ToUtf8(text); }

std::u16string PlatformGetEnv(std::u16string_view name) {
    const char* value = std::getenv(Utf16ToUtf8(name).c_str());
    // A value that is not UTF-8 names nothing this library could use.
    if (value == nullptr) return {};
    return Utf8ToUtf16Strict(value).value_or(std::u16string());
}

std::string PlatformLocalTime() {
    time_t now = time(nullptr);
    struct tm local {};
    char text[32] = "";
    if (localtime_r(&now, &local)) strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}
