// The register as a 3.x or 4.x class reports it: its counters, its shift's
// state and totals, its data and its storage's conditions, taken from its
// state file at one moment.
#pragma once

#include <cstdint>
#include <string>

#include "IniFile.h"
#include "ShiftTotals.h"

class StateFile;

namespace shift_state {
inline constexpr int32_t kClosed = 1;
inline constexpr int32_t kOpen = 2;
inline constexpr int32_t kExpired = 3;  // open more than 24 hours
}  // namespace shift_state

struct RegisterStatus {
    int32_t number = 0;  // the register's
    int32_t shift = 0;
    int32_t document = 0;
    int32_t shiftState = shift_state::kClosed;
    std::string now;       // the local time it was taken at
    std::string firstUse;  // the register's first use by a 3.x or 4.x class
    ShiftTotals totals;
    IniFile file;  // for the register's data and the storage's conditions
};

RegisterStatus StatusOf(const StateFile& state, int32_t number);

// The receipts of the shift, corrections counted.
int64_t ShiftReceipts(const ShiftTotals& totals);
