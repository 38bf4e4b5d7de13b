// The rules of a real register, each switched on by hand or by vestrel-host in
// section RULES of the register's state file: a key per rule, by name in any
// letter case, value 1 on and anything else off. With none on, the register
// refuses nothing. A refused call fails as an armed fault's does, with a code
// and a text of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "../bridge/v8abi.h"
#include "../receipts/Decimal.h"
#include "IniFile.h"

class StateFile;

inline constexpr std::string_view kRuleSection = "RULES";

enum class Rule { ShiftOrder, ShiftLength, ReceiptCheck, ShiftCounters, CashDrawer, MarkingCheck };
// In the order of Rule.
inline constexpr std::string_view kRuleNames[] = {"ShiftOrder",    "ShiftLength", "ReceiptCheck",
                                                  "ShiftCounters", "CashDrawer",  "MarkingCheck"};

class RuleSet {
public:
    explicit RuleSet(const IniFile& file);
    bool On(Rule rule) const { return (on_ >> static_cast<int>(rule) & 1) != 0; }

private:
    unsigned on_ = 0;
};

// By its name in any letter case.
std::optional<Rule> RuleNamed(std::string_view name);
void SwitchRule(IniFile& file, Rule rule, bool on);

// A call that a rule refuses, or the register under no rule: the rule,
// GetLastError's code and text.
struct RuleRefused : std::runtime_error {
    RuleRefused(Rule rule, int32_t code, std::u16string text);
    RuleRefused(int32_t code, std::u16string text);
    std::optional<Rule> rule;
    int32_t code;
    std::u16string text;
};

// What a call does with the register's shift.
enum class ShiftUse { Opens, Closes, WorksIn };
// Throws RuleRefused when ShiftOrder or ShiftLength forbids the call now.
void RefuseByShiftRules(const StateFile& state, const RuleSet& rules, ShiftUse use);

// Throws RuleRefused with code 6 when the receipt model finds anything in
// the package (UTF-8): the text names the first finding, in Russian.
void RefuseByReceiptCheck(std::string_view package);
// The amount of CashInOutcome as the archive's readers read its record.
Figure CashAmountOf(const V8Variant& amount);
// Throws RuleRefused with code 6 when check objects to a cash amount.
void RefuseByCashCheck(const Figure& amount);

// CashDrawer: the drawer's cash of the open shift in kopecks, kept as
// ShiftCash (none kept: 0). Throws RuleRefused with code 7 when `change`
// takes out more than the drawer holds; else keeps the drawer after it.
void KeepDrawer(StateFile& state, int64_t change);

// How long a shift may stay open.
inline constexpr int64_t kShiftSeconds = 24 * 60 * 60;

// How old the open shift is, in seconds, by its ShiftOpened and the register's
// clock now; nothing when its opening time is missing or unreadable.
std::optional<int64_t> OpenShiftAge(const StateFile& state);
