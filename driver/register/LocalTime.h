// Local times as the register keeps them, "YYYY-MM-DDTHH:MM:SS", and the
// seconds between them: plain calendar arithmetic, with no time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Seconds since 1970-01-01T00:00:00 of that calendar; nothing unless the text
// is exactly such a time, of a date that exists.
std::optional<int64_t> LocalTimeSeconds(std::string_view text);
// The time so many seconds after 1970-01-01T00:00:00, in the same form.
std::string LocalTimeText(int64_t seconds);
