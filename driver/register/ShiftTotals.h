// What the open shift holds, as the 3.x and 4.x classes count it: in section
// SHIFT of the register's state file per operation type (1 sale, 2 sale
// return, 3 purchase, 4 purchase return) the receipts and corrections and
// their sums; the drawer's cash as the rule CashDrawer keeps it, ShiftCash of
// section MAIN. Sums are kept in kopecks.
#pragma once

#include <array>
#include <cstdint>

#include "IniFile.h"

struct OperationTotals {
    int64_t checks = 0, checksAmount = 0;
    int64_t corrections = 0, correctionsAmount = 0;
};

struct ShiftTotals {
    std::array<OperationTotals, 4> byOperation;  // operation type 1 at 0
    int64_t cash = 0;
};

ShiftTotals ReadShiftTotals(const IniFile& file);
// A new shift holds nothing.
void ClearShiftTotals(IniFile& file);
// A receipt of operation type 1 to 4; others count nowhere.
void CountReceipt(IniFile& file, int operationType, bool correction, int64_t total);
// Cash brought into the drawer, or taken out below zero, with no refusal.
void AddToDrawer(IniFile& file, int64_t change);
