/*
 * Keeps the shift's counts and sums as decimal text in the state file's content and reads them
 * back as numbers. Each change is a read, an addition and a write in memory, so the caller has to
 * keep others from updating the register meanwhile and save afterwards.
 */
#include "ShiftTotals.h"

#include <charconv>
#include <string>

#include "../platform/unicode.h"
#include "../receipts/Decimal.h"
#include "StateStore.h"

namespace {

constexpr std::string_view kSection = "SHIFT";
constexpr std::string_view kMain = "MAIN";

// The whole text must be one number: a missing key, 12x, a leading space or a value too large for
// int64_t all give 0.
int64_t ReadSum(const IniFile& file, const std::string& key, std::string_view section = kSection) {
    std::string text = Utf16ToUtf8(file.Read(section, key).value_or(u""));
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void WriteSum(IniFile& file, const std::string& key, int64_t value,
              std::string_view section = kSection) {
    file.Write(section, key, std::string_view(std::to_string(value)));
}

// Takes the place in the array, not the operation type: CheckCount with 0 gives CheckCount1.
std::string Key(std::string_view name, size_t operation) {
    return std::string(name) + std::to_string(operation + 1);
}

}  // namespace

ShiftTotals ReadShiftTotals(const IniFile& file) {
    ShiftTotals totals;
    for (size_t i = 0; i < totals.byOperation.size(); ++i) {
        OperationTotals& op = totals.byOperation[i];
        op.checks = ReadSum(file, Key("CheckCount", i));
        op.checksAmount = ReadSum(file, Key("TotalChecksAmount", i));
        op.corrections = ReadSum(file, Key("CorrectionCheckCount", i));
        op.correctionsAmount = ReadSum(file, Key("TotalCorrectionChecksAmount", i));
    }
    totals.cash = ReadSum(file, std::string(state_key::kShiftCash), kMain);
    return totals;
}

// Removed keys read back as 0. ShiftCash lies in MAIN and is not touched here.
void ClearShiftTotals(IniFile& file) {
    for (size_t i = 0; i < 4; ++i)
        for (std::string_view name : {"CheckCount", "TotalChecksAmount", "CorrectionCheckCount",
                                      "TotalCorrectionChecksAmount"})
            file.Remove(kSection, Key(name, i));
}

void CountReceipt(IniFile& file, int operationType, bool correction, int64_t total) {
    if (operationType >= 1 && operationType <= 4) {
        auto i = static_cast<size_t>(operationType - 1);
        // A correction of type 2 for 1500 adds 1 to CorrectionCheckCount2 and 1500 to
        // TotalCorrectionChecksAmount2, leaving the plain receipt keys as they are.
        std::string count = Key(correction ? "CorrectionCheckCount" : "CheckCount", i);
        std::string amount = Key(correction ? "TotalCorrectionChecksAmount" : "TotalChecksAmount", i);
        WriteSum(file, count, SaturatingAdd(ReadSum(file, count), 1));
        WriteSum(file, amount, SaturatingAdd(ReadSum(file, amount), total));
    }
}

// Changes the same key as KeepDrawer, so one movement of cash must go through only one of the two
// or it is counted twice.
void AddToDrawer(IniFile& file, int64_t change) {
    std::string key(state_key::kShiftCash);
    WriteSum(file, key, SaturatingAdd(ReadSum(file, key, kMain), change), kMain);
}
