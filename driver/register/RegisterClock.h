// The register's own clock: the local time moved by an offset kept in section
// CLOCK of its state file, which vestrel-host sets so that days of a register's
// life pass in a moment. The 3.x and 4.x classes take every time from it, and
// a shift's age runs by it; with no offset it is the local time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "IniFile.h"

inline constexpr std::string_view kClockSection = "CLOCK";

// Seconds the clock is ahead of the local time, below zero behind; 0 when
// none is kept or it does not read.
int64_t ClockOffset(const IniFile& file);
// An offset of 0 leaves no key behind; false, and nothing changed, for one of
// more than 400 years.
bool SetClockOffset(IniFile& file, int64_t seconds);
// Now by the register's clock, in the seconds of LocalTimeSeconds.
int64_t RegisterNow(const IniFile& file);
std::string RegisterTimeText(const IniFile& file);
