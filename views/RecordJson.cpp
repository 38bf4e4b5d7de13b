#include "RecordJson.h"

#include "JsonText.h"

namespace {

std::string NumberOrNull(const std::optional<int64_t>& number) {
    return number ? std::to_string(*number) : "null";
}

std::string MoneyOrNull(const std::optional<int64_t>& kopecks) {
    return kopecks ? FormatMoney(*kopecks) : "null";
}

std::string FindingJson(const Finding& finding) {
    return "{\"rule\":" + JsonQuoted(finding.rule) +
           ",\"position\":" + NumberOrNull(finding.position ? std::optional<int64_t>(*finding.position)
                                                            : std::nullopt) +
           ",\"text\":" + JsonQuoted(finding.en) + "}";
}

// The marked positions: each code as written and shown, and its check.
std::string MarkingJson(const Receipt& receipt) {
    std::string json;
    size_t number = 0;
    for (const ReceiptLine& line : receipt.lines) {
        if (line.kind != ReceiptLine::Kind::Position) continue;
        const Position& position = line.position;
        ++number;
        if (position.markingCode.empty()) continue;
        const std::optional<CodeCheck>& check = position.markingCheck;
        json += std::string(json.empty() ? "" : ",") + "{\"position\":" + std::to_string(number) +
                ",\"markingCode\":" + JsonQuoted(position.markingCode) +
                ",\"code\":" + JsonQuoted(ShownMarkingCode(position.markingCode)) + ",\"check\":" +
                (check ? JsonQuoted(OutcomeName(check->outcome)) : "null") +
                ",\"confirmed\":" + (check && check->confirmed ? "true" : "false") + "}";
    }
    return json.empty() ? "" : ",\"marking\":[" + json + "]";
}

}  // namespace

std::string RecordJson(const ArchiveRecord& record) {
    const Receipt* receipt = record.IsReceipt() && record.receipt->wellFormed ? &*record.receipt
                                                                               : nullptr;
    std::string operation = "null";
    std::optional<int64_t> total, paid, change;
    if (receipt) {
        if (receipt->operation != Operation::Unknown)
            operation = JsonQuoted(OperationName(receipt->operation));
        total = receipt->total;
        paid = receipt->paid;
        change = receipt->change;
    } else if (record.kind == "cash") {
        total = record.amount.value;
    }
    std::string json = "{\"doc\":" + NumberOrNull(record.document) +
                       ",\"kind\":" + JsonQuoted(record.kind) +
                       ",\"shift\":" + NumberOrNull(record.shift) +
                       ",\"time\":" + JsonQuoted(record.time) + ",\"operation\":" + operation +
                       ",\"total\":" + MoneyOrNull(total) + ",\"paid\":" + MoneyOrNull(paid) +
                       ",\"change\":" + MoneyOrNull(change) + ",\"findings\":[";
    for (size_t i = 0; i < record.findings.size(); ++i)
        json += (i ? "," : "") + FindingJson(record.findings[i]);
    return json + "]" + (receipt ? MarkingJson(*receipt) : "") + "}";
}

std::string RefusedJson(const ArchiveRecord& record) {
    std::optional<int64_t> code = ParseScaled(record.code, 0);
    bool integer = code && std::to_string(*code) == record.code;
    return "{\"method\":" + JsonQuoted(record.method) +
           ",\"code\":" + (integer ? record.code : JsonQuoted(record.code)) +
           ",\"reason\":" + JsonQuoted(record.reason) + ",\"shift\":" + NumberOrNull(record.shift) +
           ",\"time\":" + JsonQuoted(record.time) + "}";
}
