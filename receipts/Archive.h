// A register's archive read back record by record: each record with its
// receipt, totals and findings handed to a visitor as it is read, while only
// the running summary of the current shift is kept.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Findings.h"
#include "Json.h"
#include "Receipt.h"

// The longest line read as a record, so that reading one takes bounded
// memory; a longer one, or one holding more than its bound of JSON values, is
// told by what its start names and a finding.
inline constexpr size_t kLongestRecordLine = kLargestPackage + (size_t{1} << 20);

struct ArchiveRecord {
    // shift-open, shift-close, receipt, correction, cash, x-report, text,
    // fn-operation, settlements, refused, operator-confirm; of marked goods
    // km-open, km-close, km-request, km-result, km-confirm
    std::string kind;
    std::string time;
    std::optional<int64_t> shift, document;
    std::string fiscalSign;
    JsonValue input;  // what the application passed, under the interface's parameter names
    // The interface revision of the class that made it; none for TMyClass's.
    std::optional<int64_t> revision;
    // Of a document numbered by a class of revision 3.x or 4.x: the register's
    // data as it stood, under TableParametersKKT's names; null otherwise.
    JsonValue identity;

    std::optional<Receipt> receipt;  // of a receipt, correction or text document
    bool electronically = false;
    std::string cashier;   // of a receipt, or from InputParameters
    Figure amount;         // of cash: in kopecks, below zero taken out
    std::string method, code, reason;  // of a call the register refused
    std::string rule;                  // the rule that refused it; empty: an armed fault
    // Of a km- record: the request's GUID and code (Base64, as the application
    // sent it), the check's outcome, and a confirmation's type.
    std::string guid, markingCode, outcome;
    std::optional<int64_t> confirmation;
    std::vector<Finding> findings;
    bool beyondBound = false;  // it, or its package, too large to be read

    // The register's exchange with the fiscal data operator, as a 3.x or 4.x
    // class records it: a fiscal document made with the operator offline
    // waits until a record operator-confirm confirms it (its document and
    // the operator's sign); a shift's report keeps the warnings it printed
    // (OperatorLate, FNError, FNOverflow, FNFail), a settlements report the
    // backlog it gave.
    bool waitsForOperator = false;
    std::optional<int64_t> confirms;
    std::string operatorSign;
    std::vector<std::string> warnings;
    std::optional<int64_t> backlogCount, backlogFirstNumber;
    std::string backlogFirstTime;

    bool IsReceipt() const { return kind == "receipt" || kind == "correction"; }
    // A correction receipt by its method or by its package's CorrectionData.
    bool IsCorrection() const;
    // What the record does to the drawer's cash: a cash amount, a receipt's
    // cash less change as its operation signs it; 0 for the others.
    int64_t DrawerChange() const;
    // A step of a marking code's check: no document of its own.
    bool IsMarking() const { return kind.starts_with("km-"); }
    // A receipt's total signed as the summaries sign it: above zero brought
    // in, below zero paid out; a cash record's amount; empty for the others.
    std::optional<int64_t> SignedTotal() const;
};

struct Tally {
    int64_t count = 0;
    int64_t total = 0;
};

struct ShiftSummary {
    // By operation: how many and what they came to, each total as written.
    std::array<Tally, kOperationCount> receipts{}, corrections{};
    // By kind of payment (kPaymentKinds), cash net of change: what came in by
    // sales and purchase returns, and what went out by sale returns and purchases.
    std::array<int64_t, kPaymentKinds.size()> paidIn{}, paidOut{};
    Tally cashIn, cashOut;  // each total above zero
    int64_t net = 0;        // money brought in less money paid out
    int64_t drawer = 0;     // the cash that should be in the drawer by this shift's records
    int64_t findings = 0;
};

// Records from a shift's opening to its closing; or those outside any shift.
struct Shift {
    std::optional<int64_t> number;
    bool open = false;    // its records were made in an open shift
    bool closed = false;  // ended with its closing
    int64_t records = 0;
    ShiftSummary summary;
};

class ArchiveVisitor {
public:
    virtual ~ArchiveVisitor() = default;
    // Before a shift's first record.
    virtual void ShiftBegins(const Shift& shift) { (void)shift; }
    // A record as read, with `line` as stored; `shift` is its shift, the
    // summary counting this record.
    virtual void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) = 0;
    // After a shift's last record: at its closing, before another opening, at the end.
    virtual void ShiftEnds(const Shift& shift) { (void)shift; }
};

class ArchiveReader {
public:
    explicit ArchiveReader(ArchiveVisitor& visitor) : visitor_(visitor) {}

    // One line of the archive, without its line end. A line that holds no
    // record, as a cut last line, is counted and skipped: false.
    bool Read(std::string_view line);
    // The archive's end: the shift still read ends.
    void Finish();

    size_t SkippedLines() const { return skippedLines_; }
    // The documents read that wait for the operator's confirmation.
    size_t UnconfirmedDocuments() const { return waiting_.size(); }

private:
    // Keeps which documents wait for the operator; a receipt made while the
    // first of them was 30 days old gets a finding.
    void KeepExchange(ArchiveRecord& record);
    // Follows the session through a km- record; judges a receipt's marked
    // positions by it, and ends it with a numbered receipt.
    void FollowMarking(ArchiveRecord& record);

    ArchiveVisitor& visitor_;
    std::optional<Shift> shift_;
    // Unknown until the archive shows an opening or a closing: until then a
    // receipt of shift 0 came before any shift, one of a later shift may be
    // from a shift whose opening the archive no longer holds.
    std::optional<bool> open_;
    // The codes requested in the marking session so far.
    struct SessionCode {
        std::string guid, bytes;
        CodeCheck check;
    };
    std::vector<SessionCode> session_;
    size_t skippedLines_ = 0;
    // Document number to the seconds of its time; the lowest number is the
    // first unsent, whose age blocks the register.
    std::map<int64_t, int64_t> waiting_;
};

// A cash record's Amount as the readers take it: kopecks, below zero taken out.
Figure ReadCashAmount(const JsonValue* amount);

// One line's record with the findings of its own, those of the shift's state
// aside; empty when the line holds no record.
std::optional<ArchiveRecord> ReadRecord(std::string_view line);

// Reads every line of a text, as from an archive file held whole.
void ReadArchiveText(std::string_view content, ArchiveReader& reader);
