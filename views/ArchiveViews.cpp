/*
 * Renders archive records, one at a time as they are read, in three forms: a table of one row
 * each, a JSON array of the stored objects with their reading, and a check report of findings as
 * text or JSON, with JUnit test cases beside it if asked. Each form appends to its own text and
 * keeps its separators and counts between calls. The JSON forms are complete only after End, which
 * closes what the first calls opened.
 */
#include "ArchiveViews.h"

#include <array>
#include <cstdio>

#include "Decimal.h"
#include "DisplayWidth.h"
#include "MarkupText.h"
#include "RecordJson.h"

namespace {

std::string Number(const std::optional<int64_t>& number) {
    return number ? std::to_string(*number) : "";
}

// The first test that holds decides. A receipt that could not be parsed and a cash record without
// a readable amount fall through to the later tests, and may end with an empty cell.
std::string OperationOf(const ArchiveRecord& record) {
    if (record.IsReceipt() && record.receipt->wellFormed) return OperationName(record.receipt->operation);
    if (record.kind == "cash" && record.amount.value) return *record.amount.value < 0 ? "cash out" : "cash in";
    if (record.kind == "km-confirm" && record.confirmation)
        return *record.confirmation == 0 ? "confirm sale" : "confirm no sale";
    if (record.kind == "km-request" || record.kind == "km-result") return record.outcome;
    if (record.kind == "refused") return record.method;
    if (record.confirms) return "confirms " + std::to_string(*record.confirms);
    return "";
}

// Where each column of the table begins, its width in display columns, and
// whether it keeps to its right edge.
struct Column {
    size_t start, width;
    bool right;
};
// Number and shift touch, with no gap between 39 and 39; that works because both keep to the right
// and Row puts a space between cells that would meet.
constexpr Column kColumns[] = {{0, 19, false},  {21, 12, false}, {33, 6, true},  {39, 7, true},
                               {48, 16, false}, {64, 14, true},  {78, 10, true}};

// Time, kind, number, shift, operation, total, findings. A cell wider than
// its column pushes the next one only as far as it must, a space apart, so
// that the row takes up its columns again where the cells after leave room.
std::string Row(const std::array<std::string, std::size(kColumns)>& cells) {
    std::string row;
    size_t at = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        // An empty cell writes nothing and leaves the position alone; the next cell pads the gap,
        // so a row has no trailing spaces.
        if (cells[i].empty()) continue;
        const Column& column = kColumns[i];
        size_t width = DisplayWidth(cells[i]);
        size_t start = column.right && width < column.width ? column.start + column.width - width
                                                             : column.start;
        // A kind 18 wide ends at 39, so the number 7, due at 38, moves to 40 and ends at 41; the
        // shift 2 is due at 45 and stands in its column again. It also keeps start - at below from
        // going under zero, which would wrap as it is unsigned.
        if (at > 0 && start <= at) start = at + 1;
        row.append(start - at, ' ').append(cells[i]);
        at = start + width;
    }
    return row + "\n";
}

// How a document is named in check's reports: by number, else by kind and time.
std::string DocumentName(const ArchiveRecord& record) {
    if (record.document) return "document " + std::to_string(*record.document);
    return record.kind + " at " + record.time;
}

}  // namespace

JournalTable::JournalTable()
    : text(Row({"time", "kind", "number", "shift", "operation", "total", "findings"})) {}

void JournalTable::Record(const ArchiveRecord& record, std::string_view, const Shift&) {
    std::optional<int64_t> total = record.SignedTotal();
    text += Row({record.time, record.kind, Number(record.document), Number(record.shift),
                 OperationOf(record), total ? FormatMoney(*total) : "",
                 std::to_string(record.findings.size())});
    // A request's code after its row: the table has no column wide enough.
    if (record.kind == "km-request") {
        // Takes off the line feed Row ended with, so that the code lands on the same line.
        text.pop_back();
        text += "  " + ShownMarkingCode(record.markingCode) + "\n";
    }
    // A refused call's code and reason, as the tape shows them.
    if (record.kind == "refused")
        text.insert(text.size() - 1, "  code " + record.code + ": " + record.reason);
}

void JournalJson::Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) {
    // The stored object, its reading added as its last member.
    size_t end = line.find_last_of('}');
    text += any_ ? ",\n" : "[\n";
    text.append(line.substr(0, end)).append(",\"reading\":");
    text += record.kind == "refused" ? RefusedJson(record, record.findings) : RecordJson(record, &shift);
    text += "}";
    any_ = true;
}

// Without records the opening bracket was never written, so the empty array is written whole.
void JournalJson::End() { text += any_ ? "\n]\n" : "[]\n"; }

CheckReport::CheckReport(bool json, bool junit, bool countRefused)
    : json_(json), junit_(junit), countRefused_(countRefused) {
    if (json_) text = "{\"documents\":[";
}

void CheckReport::Record(const ArchiveRecord& record, std::string_view, const Shift& shift) {
    // Marking records are left out altogether: no count, no line, no test case.
    if (record.IsMarking()) return;
    bool refused = record.kind == "refused";
    // Static, so that the reference below stays valid and no list is copied. Unless refused calls
    // count, their findings vanish here from the total, the text, the JSON and the test cases at
    // once.
    static const std::vector<Finding> kNone;
    const std::vector<Finding>& findings = refused && !countRefused_ ? kNone : record.findings;
    findings_ += static_cast<int64_t>(findings.size());
    if (refused) {
        // Refused calls are gathered apart because their list comes after the documents, whose
        // array is still open; End puts it in.
        refused_ += (refused_.empty() ? "\n" : ",\n") + RefusedJson(record, findings);
    } else {
        // The separator looks at records_ before it is raised, so the first document gets no
        // comma.
        if (json_) text += (records_ ? ",\n" : "\n") + RecordJson(record, &shift);
        ++records_;
    }
    // Once one record sets it, it stays set for the rest of the run.
    unread_ = unread_ || record.beyondBound;
    if (!json_) {
        std::string name = refused ? "refused " + record.method + " at " + record.time
                                   : DocumentName(record);
        for (const Finding& finding : findings) text += name + ": " + finding.en + "\n";
    }
    if (junit_) TestCase(record, findings);
}

// Appends one test case and counts it as passed, skipped or failed. Its time is what went by since
// the case before, so it takes in the reading of the record as well as its check.
void CheckReport::TestCase(const ArchiveRecord& record, const std::vector<Finding>& findings) {
    auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    seconds_ += seconds;
    ++cases_;
    // Kind, number (a refused call: its method) and time.
    std::string name = record.kind;
    if (record.document) name += " " + std::to_string(*record.document);
    if (!record.method.empty()) name += " " + record.method;
    name += " at " + record.time;
    // Test names must differ: the first of a name stays plain, the second gets " (2)", the third "
    // (3)".
    if (int seen = names_[name]++) name += " (" + std::to_string(seen + 1) + ")";
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    testCases_ += "    <testcase classname=\"" + MarkupEscaped(record.kind) + "\" name=\"" +
                  MarkupEscaped(name) + "\" time=\"" + time + "\"";
    // A refused call without findings is neither passed nor failed but skipped. An empty rule
    // means that a fault made it fail, and the reason is given instead.
    if (record.kind == "refused" && findings.empty()) {
        ++skippedCases_;
        std::string why = record.rule.empty() ? "failed by an armed fault: " + record.reason
                                              : "refused under " + record.rule + ", allowed";
        testCases_ += ">\n      <skipped message=\"" + MarkupEscaped(why) + "\"/>\n    </testcase>\n";
        return;
    }
    if (findings.empty()) {
        testCases_ += "/>\n";
        return;
    }
    // Counts the case once however many findings it has: the rules are joined in the type, the
    // English texts in the message, and the body has the Russian ones a line each.
    ++failedCases_;
    std::string types, message, body;
    for (const Finding& finding : findings) {
        types += (types.empty() ? "" : " ") + finding.rule;
        message += (message.empty() ? "" : "; ") + finding.en;
        body += finding.rule + ": " + finding.ru + "\n";
    }
    testCases_ += ">\n      <failure type=\"" + MarkupEscaped(types) + "\" message=\"" +
                  MarkupEscaped(message) + "\">" + MarkupEscaped(body) + "</failure>\n    </testcase>\n";
}

// The text report gets at most one closing line. In JSON this closes the documents array and adds
// the totals and the refused calls; the line feed before a bracket is left out when its list is
// empty.
void CheckReport::End(size_t unconfirmed) {
    if (!json_) {
        if (unconfirmed)
            text += std::to_string(unconfirmed) + " documents wait for the operator's confirmation\n";
        return;
    }
    text += std::string(records_ ? "\n" : "") + "],\n\"findings\":" + std::to_string(findings_) +
            ",\n\"unconfirmed\":" + std::to_string(unconfirmed) + ",\n\"refused\":[" + refused_ +
            (refused_.empty() ? "" : "\n") + "]}\n";
}

namespace {

// The same counts stand on both elements, as there is a single suite. The suite's name is escaped
// here, but the cases must come as finished markup, since escaping them would turn their tags into
// text.
std::string JunitReport(const std::string& suite, int64_t tests, int64_t failures, int64_t errors,
                  int64_t skipped, double seconds, const std::string& cases) {
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    std::string counts = " tests=\"" + std::to_string(tests) + "\" failures=\"" +
                         std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                         "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" + time + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"vestrel-host check\"" +
           counts + ">\n  <testsuite name=\"" + MarkupEscaped(suite) + "\"" + counts + ">\n" +
           cases + "  </testsuite>\n</testsuites>\n";
}

}  // namespace

std::string CheckReport::Junit(const std::string& suite) const {
    return JunitReport(suite, cases_, failedCases_, 0, skippedCases_, seconds_, testCases_);
}

// For an archive that could not be checked: one test, counted as an error and not as a failure, so
// that the report is still valid and does not look like a pass.
std::string JunitError(const std::string& suite, const std::string& message) {
    return JunitReport(suite, 1, 0, 1, 0, 0,
                   "    <testcase classname=\"check\" name=\"archive\" time=\"0\">\n"
                   "      <error type=\"archive\" message=\"" + MarkupEscaped(message) + "\"/>\n"
                   "    </testcase>\n");
}
