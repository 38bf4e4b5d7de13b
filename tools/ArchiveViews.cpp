/*
 * Turns an archive already read into text: a table of fixed columns, a JSON array and a list of
 * findings. Each function builds its whole result in one string and leaves the archive unchanged.
 * The table's heading goes through the same Row as its records, so a width changed there moves
 * both.
 */
#include "ArchiveViews.h"

#include "Decimal.h"
#include "Utf8.h"

namespace {

// Width is measured by Utf8Length, not in bytes. Longer text is kept whole and pushes the rest of
// its row to the right; the test keeps the unsigned subtraction from wrapping.
std::string Padded(const std::string& text, size_t width, bool right) {
    size_t length = Utf8Length(text);
    std::string pad(length < width ? width - length : 0, ' ');
    return right ? pad + text : text + pad;
}

std::string Number(const std::optional<int64_t>& number) {
    return number ? std::to_string(*number) : "";
}

// A receipt that is not well formed gets an empty cell, even if its record has an amount.
std::string Total(const ArchiveRecord& record) {
    if (record.IsReceipt()) return record.receipt->wellFormed ? FormatMoney(record.receipt->total) : "";
    if (record.amount) return FormatMoney(*record.amount);
    return "";
}

std::string Row(const std::string& time, const std::string& kind, const std::string& number,
                const std::string& shift, const std::string& total, const std::string& findings) {
    return Padded(time, 19, false) + "  " + Padded(kind, 12, false) + Padded(number, 6, true) +
           Padded(shift, 7, true) + Padded(total, 14, true) + Padded(findings, 10, true) + "\n";
}

}  // namespace

std::string JournalTable(const Archive& archive) {
    std::string table = Row("time", "kind", "number", "shift", "total", "findings");
    for (const ArchiveRecord& record : archive.records)
        table += Row(record.time, record.kind, Number(record.document), Number(record.shift),
                     Total(record), std::to_string(record.findings.size()));
    return table;
}

// Lines are joined as they stand, neither parsed nor escaped, so each must already be one JSON
// value. An empty archive gives [] and a newline.
std::string JournalJson(const Archive& archive) {
    std::string json = "[";
    for (size_t i = 0; i < archive.records.size(); ++i)
        json += (i ? ",\n" : "\n") + archive.records[i].line;
    return json + (archive.records.empty() ? "]\n" : "\n]\n");
}

std::string FindingsText(const Archive& archive) {
    std::string text;
    for (const ArchiveRecord& record : archive.records)
        for (const std::string& finding : record.findings)
            text += "document " + (record.document ? std::to_string(*record.document) : "?") + ": " +
                    finding + "\n";
    return text;
}
