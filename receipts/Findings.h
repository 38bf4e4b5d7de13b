// What a register or the tax service would object to in a document, each
// under a rule name that scripts can rely on, in English and in Russian.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Receipt.h"

struct Finding {
    // xml, amount, vat, vat-prepayment, payments-short, non-cash-over, range,
    // name, quantity, negative, no-positions, operation; of the archive: no-shift,
    // shift-order, cash-zero, cash-drawer, operator-backlog, marking-unchecked,
    // marking-rejected; of a call a register rule refused, the rule: ShiftOrder,
    // ShiftLength, ReceiptCheck, CashDrawer, MarkingCheck.
    std::string rule;
    std::optional<size_t> position;  // 1 on, as the receipt's positions come; none: the whole
    std::string en, ru;  // whole sentences, the position named in them
};

// "позиция 2 «Молоко»", "position 2 \"Молоко\"": a position as findings name it.
std::string PositionName(const Position& position, size_t number, bool russian);

// Of a marked position, by its check as known (Position::markingCheck):
// marking-rejected when the check said it may not be sold, marking-unchecked
// when it was never requested or not confirmed with 0.
std::optional<Finding> MarkingFinding(const Position& position, size_t number);
// Gives each marked position of the receipt its check, as `checkOf` knows
// the code by its bytes (MarkingCodeBytes), and returns their findings.
std::vector<Finding> JudgeMarkedPositions(
    Receipt& receipt, const std::function<std::optional<CodeCheck>(const std::string&)>& checkOf);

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
