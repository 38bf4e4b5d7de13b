#include "ArchiveViews.h"

#include "Decimal.h"
#include "MarkupText.h"
#include "RecordJson.h"
#include "Utf8.h"

namespace {

std::string Padded(const std::string& text, size_t width, bool right) {
    size_t length = Utf8Length(text);
    std::string pad(length < width ? width - length : 0, ' ');
    return right ? pad + text : text + pad;
}

std::string Number(const std::optional<int64_t>& number) {
    return number ? std::to_string(*number) : "";
}

std::string OperationOf(const ArchiveRecord& record) {
    if (record.IsReceipt() && record.receipt->wellFormed) return OperationName(record.receipt->operation);
    if (record.kind == "cash" && record.amount.value) return *record.amount.value < 0 ? "cash out" : "cash in";
    if (record.kind == "km-confirm" && record.confirmation)
        return *record.confirmation == 0 ? "confirm sale" : "confirm no sale";
    if (record.kind == "km-request" || record.kind == "km-result") return record.outcome;
    return "";
}

std::string Row(const std::string& time, const std::string& kind, const std::string& number,
                const std::string& shift, const std::string& operation, const std::string& total,
                const std::string& findings) {
    return Padded(time, 19, false) + "  " + Padded(kind, 12, false) + Padded(number, 6, true) +
           Padded(shift, 7, true) + "  " + Padded(operation, 16, false) + Padded(total, 14, true) +
           Padded(findings, 10, true) + "\n";
}

// How a document is named in check's reports: by number, else by kind and time.
std::string DocumentName(const ArchiveRecord& record) {
    if (record.document) return "document " + std::to_string(*record.document);
    return record.kind + " at " + record.time;
}

}  // namespace

JournalTable::JournalTable()
    : text(Row("time", "kind", "number", "shift", "operation", "total", "findings")) {}

void JournalTable::Record(const ArchiveRecord& record, std::string_view, const Shift&) {
    std::optional<int64_t> total = record.SignedTotal();
    text += Row(record.time, record.kind, Number(record.document), Number(record.shift),
                OperationOf(record), total ? FormatMoney(*total) : "",
                std::to_string(record.findings.size()));
    // A request's code after its row: the table has no column wide enough.
    if (record.kind == "km-request") {
        text.pop_back();
        text += "  " + ShownMarkingCode(record.markingCode) + "\n";
    }
}

void JournalJson::Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) {
    // The stored object, its reading added as its last member.
    size_t end = line.find_last_of('}');
    text += any_ ? ",\n" : "[\n";
    text.append(line.substr(0, end)).append(",\"reading\":");
    text += record.kind == "refused" ? RefusedJson(record) : RecordJson(record, &shift);
    text += "}";
    any_ = true;
}

void JournalJson::End() { text += any_ ? "\n]\n" : "[]\n"; }

CheckReport::CheckReport(bool json, bool junit) : json_(json), junit_(junit) {
    if (json_) text = "{\"documents\":[";
}

void CheckReport::Record(const ArchiveRecord& record, std::string_view, const Shift& shift) {
    if (record.IsMarking()) return;
    if (record.kind == "refused") {
        refused_ += (refused_.empty() ? "\n" : ",\n") + RefusedJson(record);
        return;
    }
    if (json_) text += (records_ ? ",\n" : "\n") + RecordJson(record, &shift);
    ++records_;
    unread_ = unread_ || record.beyondBound;
    findings_ += static_cast<int64_t>(record.findings.size());
    std::string name = DocumentName(record);
    if (!junit_) {
        if (!json_)
            for (const Finding& finding : record.findings) text += name + ": " + finding.en + "\n";
        return;
    }
    testCases_ += "    <testcase classname=\"" + MarkupEscaped(record.kind) + "\" name=\"" +
                  MarkupEscaped(name) + "\"";
    if (record.findings.empty()) {
        testCases_ += "/>\n";
        return;
    }
    ++failedRecords_;
    testCases_ += ">\n";
    for (const Finding& finding : record.findings) {
        if (!json_) text += name + ": " + finding.en + "\n";
        testCases_ += "      <failure type=\"" + MarkupEscaped(finding.rule) + "\" message=\"" +
                      MarkupEscaped(finding.en) + "\">" + MarkupEscaped(finding.ru) + "</failure>\n";
    }
    testCases_ += "    </testcase>\n";
}

void CheckReport::End() {
    if (json_)
        text += std::string(records_ ? "\n" : "") + "],\n\"findings\":" + std::to_string(findings_) +
                ",\n\"refused\":[" + refused_ + (refused_.empty() ? "" : "\n") + "]}\n";
}

std::string CheckReport::Junit(const std::string& suite) const {
    std::string counts = " tests=\"" + std::to_string(records_) + "\" failures=\"" +
                         std::to_string(failedRecords_) + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"vestrel-host check\"" +
           counts + ">\n  <testsuite name=\"" + MarkupEscaped(suite) + "\"" + counts + ">\n" +
           testCases_ + "  </testsuite>\n</testsuites>\n";
}
