// A register's archive as read back: its records, each receipt read with its
// totals and findings, and the shifts with their summaries.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Json.h"
#include "Receipt.h"

struct ArchiveRecord {
    std::string line;  // as stored
    std::string kind;  // shift-open, receipt, ...
    std::string time;
    std::optional<int64_t> shift, document;
    std::string fiscalSign;
    JsonValue input;

    std::optional<Receipt> receipt;  // of a receipt, correction or text document
    bool electronically = false;
    std::string cashier;              // of a receipt, or from InputParameters
    std::optional<int64_t> amount;    // of cash: in kopecks, below zero taken out
    std::vector<std::string> findings;

    bool IsReceipt() const { return kind == "receipt" || kind == "correction"; }
};

struct Tally {
    int count = 0;
    int64_t total = 0;
};

struct ShiftSummary {
    std::array<Tally, kOperationCount> receipts;  // by operation
    std::array<Tally, kOperationCount> corrections;
    std::map<std::string, int64_t> payments;  // by kind; cash net of change
    Tally cashIn, cashOut;
    int findings = 0;
};

// Records from a shift's opening to its closing; or those outside any shift.
struct Shift {
    std::optional<int64_t> number;
    bool open = false;    // its records were made in an open shift
    bool closed = false;  // ends with its closing
    size_t first = 0, end = 0;  // its records: [first, end)
    ShiftSummary summary;
};

struct Archive {
    std::vector<ArchiveRecord> records;
    std::vector<Shift> shifts;
    size_t skippedLines = 0;  // that do not parse, as a cut last line
};

Archive ReadArchive(std::string_view content);

// A number of the input's, or one written as text, in kopecks.
std::optional<int64_t> MoneyOf(const JsonValue* value);
