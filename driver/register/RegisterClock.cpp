/*
 * Works out the register's time as the local time plus a kept number of seconds, holding that
 * number within the same bound when it is written and when it is read.
 */
#include "RegisterClock.h"

#include <charconv>

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "LocalTime.h"

namespace {

constexpr std::string_view kOffsetKey = "Offset";
// Far enough for any register's life, near enough that no sum overflows.
constexpr int64_t kFarthest = int64_t{400} * 366 * 24 * 3600;

}  // namespace

int64_t ClockOffset(const IniFile& file) {
    std::optional<std::u16string> kept = file.Read(kClockSection, kOffsetKey);
    if (!kept) return 0;
    std::string text = Utf16ToUtf8(*kept);
    int64_t seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    bool whole = error == std::errc() && end == text.data() + text.size();
    // The bound is checked again on reading because the file can be edited by hand; trailing
    // characters void the whole value, so "60s" means no offset.
    return whole && seconds >= -kFarthest && seconds <= kFarthest ? seconds : 0;
}

bool SetClockOffset(IniFile& file, int64_t seconds) {
    if (seconds < -kFarthest || seconds > kFarthest) return false;
    if (seconds == 0) file.Remove(kClockSection, kOffsetKey);
    else file.Write(kClockSection, kOffsetKey, std::string_view(std::to_string(seconds)));
    return true;
}

int64_t RegisterNow(const IniFile& file) {
    return LocalTimeSeconds(PlatformLocalTime()).value_or(0) + ClockOffset(file);
}

std::string RegisterTimeText(const IniFile& file) { return LocalTimeText(RegisterNow(file)); }
