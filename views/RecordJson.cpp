/*
 * Writes an archive record as JSON text, joined from strings without a tree of values in between.
 * DocumentJson picks the form: a refused call goes to RefusedJson, any other record to RecordJson,
 * which first settles the operation and sums and then adds the members in a fixed order. The
 * helpers return whole JSON values, except MarkingJson, whose result continues an object already
 * begun. A plain member without a value is written as null, while the sections that suit only some
 * records are left out.
 */
#include "RecordJson.h"

#include "JsonText.h"

namespace {

std::string NumberOrNull(const std::optional<int64_t>& number) {
    return number ? std::to_string(*number) : "null";
}

std::string MoneyOrNull(const std::optional<int64_t>& kopecks) {
    return kopecks ? FormatMoney(*kopecks) : "null";
}

// Empty text counts as absent and becomes null, not "".
std::string TextOrNull(const std::string& text) { return text.empty() ? "null" : JsonQuoted(text); }

// Millionths as a JSON number, without trailing zeros: 0.455, 2.
std::string QuantityOrNull(const std::optional<int64_t>& millionths) {
    if (!millionths) return "null";
    // Negated as unsigned, because the least int64_t has no positive counterpart and negating it
    // as signed would overflow.
    uint64_t magnitude = *millionths < 0 ? 0 - static_cast<uint64_t>(*millionths)
                                         : static_cast<uint64_t>(*millionths);
    std::string fraction = std::to_string(magnitude % 1000000);
    // Brings back the leading zeros that to_string drops: 5000 millionths give "5000", then
    // "005000", then "005" once trimmed, so 0.005 and not 0.5.
    fraction.insert(0, 6 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // The sign is put on by itself, since the whole part of -0.5 is 0 and could not carry it.
    return (*millionths < 0 ? "-" : "") + std::to_string(magnitude / 1000000) +
           (fraction.empty() ? "" : "." + fraction);
}

std::string FindingJson(const Finding& finding) {
    // The position is converted so that NumberOrNull can take it. The text is the finding's
    // English one, whatever language a tape is in.
    return "{\"rule\":" + JsonQuoted(finding.rule) +
           ",\"position\":" + NumberOrNull(finding.position ? std::optional<int64_t>(*finding.position)
                                                            : std::nullopt) +
           ",\"text\":" + JsonQuoted(finding.en) + "}";
}

// A marked position's code as written and as printed, and its check: the
// outcome, or null when the code was never requested.
std::string MarkingJson(const Position& position) {
    // Nothing for an unmarked position; otherwise the result starts with a comma, so it can only
    // follow another member of the position's object.
    if (position.markingCode.empty()) return "";
    const std::optional<CodeCheck>& check = position.markingCheck;
    // "confirmed" is false both for a code never checked and for one checked but not confirmed;
    // "check" being null tells the first from the second.
    return ",\"marking\":{\"markingCode\":" + JsonQuoted(position.markingCode) +
           ",\"code\":" + JsonQuoted(ShownMarkingCode(position.markingCode)) + ",\"check\":" +
           (check ? JsonQuoted(OutcomeName(check->outcome)) : "null") +
           ",\"confirmed\":" + (check && check->confirmed ? "true" : "false") + "}";
}

std::string FindingsJson(const std::vector<Finding>& findings) {
    std::string json = "[";
    for (size_t i = 0; i < findings.size(); ++i) json += (i ? "," : "") + FindingJson(findings[i]);
    return json + "]";
}

std::string PositionsJson(const Receipt& receipt) {
    std::string json;
    for (const ReceiptLine& line : receipt.lines) {
        // Lines of other kinds are passed over, so the comma depends on whether anything has been
        // written yet, not on the line's index.
        if (line.kind != ReceiptLine::Kind::Position) continue;
        const Position& position = line.position;
        json += std::string(json.empty() ? "" : ",") + "{\"name\":" + JsonQuoted(position.name) +
                ",\"quantity\":" + QuantityOrNull(position.quantity.value) +
                ",\"price\":" + MoneyOrNull(position.price.value) +
                ",\"amount\":" + MoneyOrNull(position.amount.value) +
                ",\"vatRate\":" + TextOrNull(position.vatRate) +
                ",\"vat\":" + MoneyOrNull(PositionVat(position)) + MarkingJson(position) + "}";
    }
    return "[" + json + "]";
}

// Each kind that is not zero, by its attribute's name.
std::string ByKindJson(const std::array<int64_t, kPaymentKinds.size()>& byKind) {
    std::string json;
    for (size_t kind = 0; kind < byKind.size(); ++kind)
        if (byKind[kind])
            json += std::string(json.empty() ? "" : ",") + JsonQuoted(std::string(kPaymentKinds[kind])) +
                    ":" + FormatMoney(byKind[kind]);
    return "{" + json + "}";
}

std::string PaymentsJson(const Receipt& receipt) {
    // Payments of one kind are summed under one name: 100.00 and 50.00 of the same kind come out
    // as 150.00. An amount without a value adds nothing. The kind is used as an index and must be
    // below kPaymentKinds.size().
    std::array<int64_t, kPaymentKinds.size()> byKind{};
    for (const Payment& payment : receipt.payments)
        byKind[payment.kind] = SaturatingAdd(byKind[payment.kind], payment.amount.value.value_or(0));
    return ByKindJson(byKind);
}

std::string VatJson(const Receipt& receipt) {
    std::string json;
    for (const VatTotal& vat : receipt.vat)
        json += std::string(json.empty() ? "" : ",") + "{\"rate\":" + JsonQuoted(vat.rate) +
                ",\"amount\":" + FormatMoney(vat.amount) + "}";
    return "[" + json + "]";
}

std::string TallyJson(const Tally& tally) {
    return "{\"count\":" + std::to_string(tally.count) + ",\"total\":" + FormatMoney(tally.total) + "}";
}

// By operation, those there were.
std::string OperationsJson(const std::array<Tally, kOperationCount>& tallies) {
    std::string json;
    // Starts at 1, so a tally in slot 0 is not written.
    for (int i = 1; i < kOperationCount; ++i)
        if (tallies[i].count)
            json += std::string(json.empty() ? "" : ",") +
                    JsonQuoted(OperationName(static_cast<Operation>(i))) + ":" + TallyJson(tallies[i]);
    return "{" + json + "}";
}

std::string ShiftTotalsJson(const ShiftSummary& summary) {
    return "{\"receipts\":" + OperationsJson(summary.receipts) +
           ",\"corrections\":" + OperationsJson(summary.corrections) +
           ",\"received\":" + ByKindJson(summary.paidIn) + ",\"paidOut\":" + ByKindJson(summary.paidOut) +
           ",\"cashIn\":" + TallyJson(summary.cashIn) + ",\"cashOut\":" + TallyJson(summary.cashOut) +
           ",\"drawer\":" + FormatMoney(summary.drawer) +
           ",\"findings\":" + std::to_string(summary.findings) + "}";
}

}  // namespace

std::string RecordJson(const ArchiveRecord& record, const Shift* closed) {
    // A receipt that is not well formed is treated as none: its operation, direction and sums stay
    // null and its positions, payments and VAT are left out, but its findings are still written
    // below.
    const Receipt* receipt = record.IsReceipt() && record.receipt->wellFormed ? &*record.receipt
                                                                               : nullptr;
    std::string operation = "null", direction = "null";
    std::optional<int64_t> total, paid, change;
    if (receipt) {
        operation = JsonQuoted(OperationName(receipt->operation));
        direction = std::to_string(Direction(receipt->operation));
        total = receipt->total;
        paid = receipt->paid;
        change = receipt->change;
    } else if (record.kind == "cash" && record.amount.value) {
        // A cash record's sign gives the direction and the total drops it: -50000 kopecks become
        // "cash out", -1 and 500.00. Zero counts as cash in.
        bool out = *record.amount.value < 0;
        operation = out ? "\"cash out\"" : "\"cash in\"";
        direction = out ? "-1" : "1";
        total = out ? SaturatingNegate(*record.amount.value) : *record.amount.value;
    }
    std::string json = "{\"doc\":" + NumberOrNull(record.document) +
                       ",\"kind\":" + JsonQuoted(record.IsCorrection() ? "correction" : record.kind) +
                       ",\"shift\":" + NumberOrNull(record.shift) +
                       ",\"time\":" + JsonQuoted(record.time) + ",\"operation\":" + operation +
                       ",\"direction\":" + direction + ",\"total\":" + MoneyOrNull(total) +
                       ",\"paid\":" + MoneyOrNull(paid) + ",\"change\":" + MoneyOrNull(change) +
                       ",\"fiscalSign\":" + TextOrNull(record.fiscalSign);
    if (receipt)
        json += ",\"positions\":" + PositionsJson(*receipt) + ",\"payments\":" + PaymentsJson(*receipt) +
                ",\"vat\":" + VatJson(*receipt);
    // A caller may pass the shift with any record; only a shift's closing makes use of it.
    if (closed && record.kind == "shift-close") json += ",\"shiftTotals\":" + ShiftTotalsJson(closed->summary);
    json += ",\"findings\":" + FindingsJson(record.findings);
    // The exchange with the operator, where the record has one.
    if (record.waitsForOperator) json += ",\"operator\":\"waiting\"";
    // The sign goes only with the number of the document it confirms, and is quoted even when
    // empty.
    if (record.confirms)
        json += ",\"confirms\":" + std::to_string(*record.confirms) +
                ",\"operatorSign\":" + JsonQuoted(record.operatorSign);
    // The brace comes last, so that each optional section above can simply append itself with a
    // leading comma.
    return json + '}';
}

// Writes the findings it is given, not the record's own, so a caller can leave them out or put
// others in.
std::string RefusedJson(const ArchiveRecord& record, const std::vector<Finding>& findings) {
    std::optional<int64_t> code = ParseScaled(record.code, 0);
    // The code is written as a number only if the parsed value gives back the very same text: "12"
    // stays 12, while "007" is quoted, as JSON allows no leading zeros.
    bool integer = code && std::to_string(*code) == record.code;
    return "{\"method\":" + JsonQuoted(record.method) +
           ",\"code\":" + (integer ? record.code : JsonQuoted(record.code)) +
           ",\"reason\":" + JsonQuoted(record.reason) + ",\"shift\":" + NumberOrNull(record.shift) +
           ",\"time\":" + JsonQuoted(record.time) + ",\"findings\":" + FindingsJson(findings) + "}";
}

// substr(1) drops the opening brace of RefusedJson's object so that its members follow "kind" in
// this one. That needs RefusedJson to begin with the brace and to have at least one member.
std::string DocumentJson(const ArchiveRecord& record, const Shift* closed) {
    return record.kind == "refused"
               ? "{\"kind\":\"refused\"," + RefusedJson(record, record.findings).substr(1)
               : RecordJson(record, closed);
}
