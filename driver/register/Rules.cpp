/*
 * Decides whether a call is refused and reports it by throwing RuleRefused with a code and a text.
 * RefuseByShiftRules looks at the switches itself, while the receipt, cash and drawer checks run
 * whenever they are called, so the caller has to ask RuleSet first. Nothing here saves the state
 * file: SwitchRule and KeepDrawer change only its content in memory.
 */
#include "Rules.h"

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "../receipts/Archive.h"
#include "../receipts/Findings.h"
#include "DocumentArchive.h"
#include "FixedTexts.h"
#include "LocalTime.h"
#include "StateStore.h"

namespace {

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Reads the first finding, so the list must not be empty; both callers test that.
[[noreturn]] void Reject(const std::vector<Finding>& findings) {
    throw RuleRefused(Rule::ReceiptCheck, error_code::kReceiptRejected,
                      std::u16string(refusal_text::kReceiptRejected) + Utf8ToUtf16(findings[0].ru));
}

}  // namespace

RuleSet::RuleSet(const IniFile& file) {
    for (size_t i = 0; i < std::size(kRuleNames); ++i)
        if (file.Read(kRuleSection, kRuleNames[i]) == u"1") on_ |= 1u << i;
}

std::optional<Rule> RuleNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kRuleNames); ++i)
        if (PlatformSameTextIgnoreCase(Utf8ToUtf16(name), Ascii(kRuleNames[i])))
            return static_cast<Rule>(i);
    return std::nullopt;
}

void SwitchRule(IniFile& file, Rule rule, bool on) {
    file.Write(kRuleSection, kRuleNames[static_cast<size_t>(rule)], on ? "1" : "0");
}

// The base class is initialised before the members, so the UTF-8 copy is made before the text is
// moved from.
RuleRefused::RuleRefused(Rule rule, int32_t code, std::u16string text)
    : std::runtime_error(Utf16ToUtf8(text)), rule(rule), code(code), text(std::move(text)) {}

RuleRefused::RuleRefused(int32_t code, std::u16string text)
    : std::runtime_error(Utf16ToUtf8(text)), code(code), text(std::move(text)) {}

std::optional<int64_t> OpenShiftAge(const StateFile& state) {
    std::optional<std::u16string> opened = state.ReadText(state_key::kShiftOpened);
    if (!opened) return std::nullopt;
    std::optional<int64_t> since = LocalTimeSeconds(Utf16ToUtf8(*opened));
    std::optional<int64_t> now = LocalTimeSeconds(PlatformLocalTime());
    if (!since || !now) return std::nullopt;
    // Negative when the clock now stands before the opening time; such a shift counts as within
    // its length.
    return *now - *since;
}

void RefuseByShiftRules(const StateFile& state, const RuleSet& rules, ShiftUse use) {
    bool open = state.ShiftOpen();
    if (rules.On(Rule::ShiftOrder)) {
        if (use == ShiftUse::Opens && open)
            throw RuleRefused(Rule::ShiftOrder, error_code::kShiftOpen, std::u16string(refusal_text::kShiftOpen));
        if (use != ShiftUse::Opens && !open)
            throw RuleRefused(Rule::ShiftOrder, error_code::kNoShift, std::u16string(refusal_text::kNoShift));
    }
    // Closing is left out on purpose of the condition, so a shift that has run too long can still
    // be ended. An age that cannot be told refuses nothing.
    if (rules.On(Rule::ShiftLength) && use == ShiftUse::WorksIn && open) {
        std::optional<int64_t> age = OpenShiftAge(state);
        if (age && *age > kShiftSeconds)
            throw RuleRefused(Rule::ShiftLength, error_code::kShiftTooLong,
                              std::u16string(refusal_text::kShiftTooLong));
    }
}

void RefuseByReceiptCheck(std::string_view package) {
    std::vector<Finding> findings = ReceiptFindings(ReadReceipt(package));
    if (!findings.empty()) Reject(findings);
}

Figure CashAmountOf(const V8Variant& amount) {
    // An amount whose archived text is not JSON reaches ReadCashAmount as a null pointer.
    std::optional<JsonValue> archived = ParseJson(ArchivedValue(amount));
    return ReadCashAmount(archived ? &*archived : nullptr);
}

void RefuseByCashCheck(const Figure& amount) {
    std::vector<Finding> findings = CashFindings(amount);
    if (!findings.empty()) Reject(findings);
}

void KeepDrawer(StateFile& state, int64_t change) {
    std::optional<std::u16string> kept = state.ReadText(state_key::kShiftCash);
    int64_t drawer = kept ? ParseScaled(Utf16ToUtf8(*kept), 0).value_or(0) : 0;
    int64_t after = SaturatingAdd(drawer, change);
    // Tested before the write, so a refusal leaves the kept sum alone: with 500 in the drawer,
    // -600 gives -100 and throws, while -500 leaves 0 and passes. Bringing cash in is never
    // refused.
    if (change < 0 && after < 0)
        throw RuleRefused(Rule::CashDrawer, error_code::kCashShort, std::u16string(refusal_text::kCashShort));
    state.WriteText(state_key::kShiftCash, std::to_string(after));
}
