// What a register or the tax service would object to in a receipt.
#pragma once

#include <string>
#include <vector>

#include "Receipt.h"

// In the order of the receipt's lines; the shift's state is the archive's to judge.
std::vector<std::string> ReceiptFindings(const Receipt& receipt);

inline constexpr char kNoShiftOpen[] = "receipt while no shift was open";
