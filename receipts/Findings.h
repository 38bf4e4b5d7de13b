// What a register or the tax service would object to in a document, each
// under a rule name that scripts can rely on, in English and in Russian.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Receipt.h"

struct Finding {
    // xml, amount, vat, vat-prepayment, payments-short, non-cash-over, range,
    // name, quantity, negative, no-positions, operation; of the archive: no-shift,
    // shift-order, cash-zero, cash-drawer, operator-backlog; of a call a register
    // rule refused, the rule: ShiftOrder, ShiftLength, ReceiptCheck, CashDrawer.
    std::string rule;
    std::optional<size_t> position;  // 1 on, as the receipt's positions come; none: the whole
    std::string en, ru;  // whole sentences, the position named in them
};

// In the order of the receipt's lines, then the receipt's own; the shift's
// state is the archive's to judge.
std::vector<Finding> ReceiptFindings(const Receipt& receipt);

// A document or a record beyond what a reader holds.
Finding BeyondBoundFinding();
// A receipt or correction made while no shift was open.
Finding NoShiftFinding();
// A shift opened while one is open (opening true), or closed while none is.
Finding ShiftOrderFinding(bool opening);
// A receipt made while the register was blocked: the operator had confirmed
// nothing for 30 days.
Finding OperatorBacklogFinding();
// A call a register rule refused, under the rule's name.
Finding RefusalFinding(const std::string& method, const std::string& rule, const std::string& code,
                       const std::string& reason);
// Of cash put in or taken out: an amount of 0, no number or beyond the range.
std::vector<Finding> CashFindings(const Figure& amount);
// The drawer's cash of the shift gone below zero, to `drawer` kopecks.
Finding CashDrawerFinding(int64_t drawer);
