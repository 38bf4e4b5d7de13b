#include "Archive.h"

#include "Decimal.h"
#include "Findings.h"
#include "Xml.h"

namespace {

std::string TextOf(const JsonValue* value) {
    return value && value->kind == JsonValue::Kind::String ? value->text : "";
}

std::optional<int64_t> IntegerOf(const JsonValue* value) {
    if (!value || value->kind != JsonValue::Kind::Number) return std::nullopt;
    return ParseScaled(value->text, 0);
}

// The first CashierName anywhere in the document: its revisions put it in
// different places.
std::string CashierIn(const XmlElement& element) {
    if (const std::string* name = element.Attribute("CashierName")) return *name;
    for (const XmlElement& child : element.children) {
        std::string name = CashierIn(child);
        if (!name.empty()) return name;
    }
    return "";
}

std::optional<ArchiveRecord> ReadRecord(std::string_view line) {
    std::optional<JsonValue> json = ParseJson(line);
    if (!json || json->kind != JsonValue::Kind::Object) return std::nullopt;
    const JsonValue* kind = json->Member("kind");
    if (!kind || kind->kind != JsonValue::Kind::String) return std::nullopt;

    ArchiveRecord record;
    record.line = std::string(line);
    record.kind = kind->text;
    record.time = TextOf(json->Member("time"));
    record.shift = IntegerOf(json->Member("shift"));
    record.document = IntegerOf(json->Member("doc"));
    record.fiscalSign = TextOf(json->Member("fiscalSign"));
    if (const JsonValue* input = json->Member("input")) record.input = *input;

    const JsonValue& input = record.input;
    if (record.kind == "receipt" || record.kind == "correction") {
        record.receipt = ReadReceipt(TextOf(
            input.Member(record.kind == "receipt" ? "CheckPackage" : "CheckCorrectionPackage")));
        record.cashier = record.receipt->cashier;
        const JsonValue* electronically = input.Member("Electronically");
        record.electronically = electronically && electronically->boolean;
        record.findings = ReceiptFindings(*record.receipt);
    } else if (record.kind == "text") {
        record.receipt = ReadReceipt(TextOf(input.Member("DocumentPackage")));
    } else if (const JsonValue* parameters = input.Member("InputParameters")) {
        XmlDocument document = ParseXml(TextOf(parameters));
        if (document.wellFormed) record.cashier = CashierIn(document.root);
    }
    if (record.kind == "cash") record.amount = MoneyOf(input.Member("Amount"));
    return record;
}

void Count(Tally& tally, int64_t amount) {
    ++tally.count;
    tally.total = SaturatingAdd(tally.total, amount);
}

void AddToSummary(const ArchiveRecord& record, ShiftSummary& summary) {
    summary.findings += static_cast<int>(record.findings.size());
    if (record.kind == "cash" && record.amount) {
        if (*record.amount >= 0) Count(summary.cashIn, *record.amount);
        else Count(summary.cashOut, -*record.amount);
        return;
    }
    if (!record.IsReceipt() || !record.receipt->wellFormed) return;
    const Receipt& receipt = *record.receipt;
    size_t operation = static_cast<size_t>(receipt.operation);
    if (record.kind == "correction") {
        Count(summary.corrections[operation], receipt.total);
        return;
    }
    Count(summary.receipts[operation], receipt.total);
    for (const Payment& payment : receipt.payments) {
        int64_t amount = payment.amount.value_or(0);
        if (payment.kind == "Cash") amount -= receipt.change;
        int64_t& sum = summary.payments[payment.kind];
        sum = SaturatingAdd(sum, amount);
    }
}

// Marks receipts made with no shift open and groups the records by shift.
void FollowShifts(Archive& archive) {
    // Unknown until the archive shows an opening or a closing; until then a
    // receipt of shift 0 came before any shift, one of a later shift may be
    // from a shift whose opening the archive no longer holds.
    std::optional<bool> open;
    for (size_t i = 0; i < archive.records.size(); ++i) {
        ArchiveRecord& record = archive.records[i];
        bool opening = record.kind == "shift-open", closing = record.kind == "shift-close";
        if (opening || archive.shifts.empty() || archive.shifts.back().closed) {
            Shift shift;
            shift.first = i;
            shift.number = record.shift;
            shift.open = opening || open.value_or(record.shift.value_or(0) > 0);
            archive.shifts.push_back(shift);
        }
        if (opening) open = true;
        if (closing) open = false;
        if (record.IsReceipt() && !open.value_or(record.shift.value_or(0) > 0))
            record.findings.push_back(kNoShiftOpen);

        Shift& shift = archive.shifts.back();
        AddToSummary(record, shift.summary);
        if (closing) {
            shift.closed = true;
            if (!shift.number) shift.number = record.shift;
        }
        shift.end = i + 1;
    }
}

}  // namespace

std::optional<int64_t> MoneyOf(const JsonValue* value) {
    if (!value || (value->kind != JsonValue::Kind::Number && value->kind != JsonValue::Kind::String))
        return std::nullopt;
    return ParseScaled(value->text, kMoneyScale);
}

Archive ReadArchive(std::string_view content) {
    Archive archive;
    while (!content.empty()) {
        size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (line.empty()) continue;
        if (std::optional<ArchiveRecord> record = ReadRecord(line))
            archive.records.push_back(std::move(*record));
        else
            ++archive.skippedLines;
    }
    FollowShifts(archive);
    return archive;
}
