/*
 * Lays archive records out as lines of the tape's width. LaySlip has RecordBody choose the layout
 * by the record's kind, then adds the cashier, numbers, time and fiscal sign that all kinds share;
 * LaySummary does the same for a shift's totals. Both build on Wrap, Centered and Columns, which
 * append to the caller's list of lines and measure in display columns, not bytes. TapeText joins
 * the finished lines into one string, with a rule after each slip and each summary.
 */
#include "Tape.h"

#include "Decimal.h"
#include "DisplayWidth.h"

namespace {

std::string Spaces(size_t count) { return std::string(count, ' '); }

// Where a line of `text` at most `columns` wide ends: after its last space
// that fits, else after the last whole character that fits (at least one).
size_t LineEnd(std::string_view text, size_t columns) {
    // With 5 columns, "abc def" stops before the e at offset 5, but the space ended at 4, so 4 is
    // returned and "def" goes to the next line. Text that fits whole returns its full size,
    // whatever spaces it has.
    size_t at = 0, width = 0, afterSpace = 0;
    while (at < text.size()) {
        ShownCharacter shown = NextShownCharacter(text, at);
        // The first character is taken even when it is wider than the line; otherwise Wrap would
        // get an empty piece and never end.
        if (width + shown.width > columns && at > 0) break;
        // A space at the very start is no place to break, as the line would come out blank.
        if (text[at] == ' ' && shown.end == at + 1 && at > 0) afterSpace = shown.end;
        width += shown.width;
        at = shown.end;
    }
    return at < text.size() && afterSpace ? afterSpace : at;
}

// Lines of at most the tape's width, broken at spaces where there are any.
void Wrap(std::string_view text, std::vector<std::string>& lines, size_t indent = 0) {
    size_t width = kTapeWidth - indent;
    // The body runs before the test, so empty text still gives one line; TapeText::Record counts
    // on that when it marks the first line.
    do {
        std::string_view piece = text.substr(0, LineEnd(text, width));
        std::string_view shown = piece;
        while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
        lines.push_back(Spaces(indent) + std::string(shown));
        // The whole piece goes, with the trailing spaces that were not shown, so that they do not
        // start the next line.
        text.remove_prefix(piece.size());
    } while (!text.empty());
}

void Centered(const std::string& text, std::vector<std::string>& lines) {
    size_t length = DisplayWidth(text);
    // Text that fills the line or is wider has no margin to share and is wrapped from the left
    // edge.
    if (length >= kTapeWidth) return Wrap(text, lines);
    // A width of 12 gets (48 - 12) / 2 = 18 spaces before it; an odd space left over falls to the
    // right.
    lines.push_back(Spaces((kTapeWidth - length) / 2) + text);
}

// Left and right on one line, or the right on a line of its own when both do not fit.
void Columns(const std::string& left, const std::string& right, std::vector<std::string>& lines,
             size_t indent = 0) {
    if (right.empty()) return Wrap(left, lines, indent);
    size_t leftLength = indent + DisplayWidth(left), rightLength = DisplayWidth(right);
    // The 1 keeps at least one space between the two. A left of 5 columns and a right of 6 are
    // parted by 37 spaces, so that the right one ends at column 48.
    if (leftLength + 1 + rightLength <= kTapeWidth) {
        lines.push_back(Spaces(indent) + left + Spaces(kTapeWidth - leftLength - rightLength) +
                        right);
        return;
    }
    Wrap(left, lines, indent);
    // On its own line the right text still keeps to the right edge; at full width or wider it is
    // wrapped without the indent.
    if (rightLength < kTapeWidth) lines.push_back(Spaces(kTapeWidth - rightLength) + right);
    else Wrap(right, lines);
}

// Changes ASCII letters alone. The bytes of longer UTF-8 characters lie outside a to z, so other
// scripts pass through unbroken.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// The percent sign goes only to a rate that parses as a number; a fraction such as 20/120 stays
// "VAT 20/120".
std::string VatLabel(const std::string& rate) {
    if (rate.find('/') != std::string::npos || !ParseScaled(rate, 0)) return "VAT " + rate;
    return "VAT " + rate + "%";
}

// What is left of an element read here: its attributes a line each, then its children.
void RestLines(const XmlElement& rest, size_t indent, std::vector<std::string>& lines);

// What the model does not read, as it stands: the element's name and
// attributes on a line when they fit, else the name over them; its children
// below it, further in.
void ElementLines(const XmlElement& element, size_t indent, std::vector<std::string>& lines) {
    std::string text = element.name;
    for (const XmlAttribute& attribute : element.attributes)
        text += " " + attribute.name + "=" + attribute.value;
    // The indent counts towards the width: at indent 2 the name and attributes have 46 columns.
    // Children go 2 further in on either path, through this function and RestLines calling each
    // other.
    if (indent + DisplayWidth(text) <= kTapeWidth) {
        lines.push_back(std::string(indent, ' ') + text);
        for (const XmlElement& child : element.children) ElementLines(child, indent + 2, lines);
        return;
    }
    Wrap(element.name, lines, indent);
    RestLines(element, indent + 2, lines);
}

void RestLines(const XmlElement& rest, size_t indent, std::vector<std::string>& lines) {
    for (const XmlAttribute& attribute : rest.attributes)
        Wrap(attribute.name + (attribute.value.empty() ? "" : "=" + attribute.value), lines, indent);
    for (const XmlElement& child : rest.children) ElementLines(child, indent, lines);
}

// Keeps three cases apart: a figure that was read is formatted, one that is there but could not be
// read is shown in quotes as written, and a missing one is a question mark.
std::string Money(const Figure& figure) {
    if (figure.value) return FormatMoney(*figure.value);
    return figure.present ? "\"" + figure.text + "\"" : "?";
}

void PositionLines(const Position& position, std::vector<std::string>& lines) {
    Wrap(position.name.empty() ? "(no name)" : position.name, lines);
    // The quantity is printed as the document writes it, not reformatted.
    std::string quantity = position.quantity.text.empty() ? "?" : position.quantity.text;
    Columns(quantity + " x " + Money(position.price), "=" + Money(position.amount), lines, 2);
    if (!position.vatRate.empty()) {
        std::optional<int64_t> vat = PositionVat(position);
        // A VAT that cannot be worked out or comes to zero leaves the rate alone on the line.
        Columns(VatLabel(position.vatRate), vat && *vat ? FormatMoney(*vat) : "", lines, 2);
    }
    RestLines(position.rest, 2, lines);
}

// Keeps the document's own order of lines. For a line of another kind, rest is the whole element
// and is printed with its name; for the rest of them it holds just what was left over, so the name
// is not repeated.
void DocumentLines(const Receipt& receipt, std::vector<std::string>& lines) {
    for (const ReceiptLine& line : receipt.lines) {
        switch (line.kind) {
            case ReceiptLine::Kind::Position: PositionLines(line.position, lines); break;
            case ReceiptLine::Kind::Text:
                Wrap(line.text, lines);
                RestLines(line.rest, 2, lines);
                break;
            case ReceiptLine::Kind::Barcode:
                Wrap("[" + line.text + "]", lines);
                RestLines(line.rest, 2, lines);
                break;
            case ReceiptLine::Kind::Other: ElementLines(line.rest, 0, lines); break;
        }
    }
}

// Needs record.receipt to be set; RecordBody calls it after IsReceipt has said so.
void ReceiptLines(const ArchiveRecord& record, std::vector<std::string>& lines) {
    const Receipt& receipt = *record.receipt;
    Centered(record.kind == "receipt" ? "CASH RECEIPT" : "CORRECTION RECEIPT", lines);
    // Nothing more is printed from a document that could not be parsed, but LaySlip still adds the
    // common lines below.
    if (!receipt.wellFormed) {
        Centered("(the document cannot be read)", lines);
        return;
    }
    Centered(receipt.operation == Operation::Unknown
                 ? "OPERATION " + receipt.operationText
                 : Upper(OperationName(receipt.operation)),
             lines);
    DocumentLines(receipt, lines);
    Columns("TOTAL", "=" + FormatMoney(receipt.total), lines);
    // The payment's kind is an index into kPaymentKinds and must lie within it.
    for (const Payment& payment : receipt.payments)
        Columns(std::string(kPaymentKinds[payment.kind]), Money(payment.amount), lines);
    if (receipt.change) Columns("CHANGE", FormatMoney(receipt.change), lines);
    for (const VatTotal& vat : receipt.vat) Columns(VatLabel(vat.rate), FormatMoney(vat.amount), lines);
    for (const XmlElement& rest : receipt.rest) ElementLines(rest, 0, lines);
    if (record.electronically) Wrap("Sent electronically", lines);
}

// What a record holds besides the common part.
void RecordBody(const ArchiveRecord& record, std::vector<std::string>& lines) {
    // Receipts come first, so the comparisons below see the other kinds. A kind with no branch of
    // its own ends as a heading in capitals, km-result as KM-RESULT.
    if (record.IsReceipt()) return ReceiptLines(record, lines);
    if (record.kind == "shift-open") return Centered("SHIFT OPENED", lines);
    if (record.kind == "shift-close") return Centered("SHIFT CLOSED", lines);
    if (record.kind == "x-report") return Centered("X REPORT", lines);
    if (record.kind == "settlements") return Centered("SETTLEMENTS REPORT", lines);
    if (record.kind == "cash") {
        const std::optional<int64_t>& amount = record.amount.value;
        // The sign chooses the heading and is then dropped: -500 prints as CASH OUT with the
        // amount 500. SaturatingNegate is there because the lowest int64_t has no positive
        // counterpart. An amount that was not read is headed CASH IN and shown as Money shows it.
        bool out = amount && *amount < 0;
        Centered(out ? "CASH OUT" : "CASH IN", lines);
        Columns("AMOUNT", amount ? FormatMoney(out ? SaturatingNegate(*amount) : *amount) : Money(record.amount),
                lines);
        return;
    }
    if (record.kind == "text") {
        Centered("TEXT DOCUMENT", lines);
        // The heading stands even when the text document could not be parsed.
        if (record.receipt->wellFormed) DocumentLines(*record.receipt, lines);
        return;
    }
    if (record.kind == "fn-operation") {
        Centered("FISCAL STORAGE OPERATION", lines);
        const JsonValue* type = record.input.Member("OperationType");
        if (type) Columns("OperationType", type->text, lines);
        return;
    }
    Centered(Upper(record.kind), lines);
}

}  // namespace

TapeSlip LaySlip(const ArchiveRecord& record) {
    TapeSlip slip;
    RecordBody(record, slip.lines);
    if (!record.cashier.empty()) Columns("Cashier", record.cashier, slip.lines);
    std::string numbers = "Shift " + (record.shift ? std::to_string(*record.shift) : "?");
    if (record.document) numbers += "  Document " + std::to_string(*record.document);
    std::string time = record.time;
    // Puts a space for the T between date and time; the length is tested first because the time
    // may be shorter or empty.
    if (time.size() > 10 && time[10] == 'T') time[10] = ' ';
    Columns(numbers, time, slip.lines);
    if (!record.fiscalSign.empty()) Columns("Fiscal sign", record.fiscalSign, slip.lines);
    for (const Finding& finding : record.findings) slip.findings.push_back(finding.en);
    return slip;
}

namespace {

// A tally of nothing takes no line. The count ends at column 30: "cash in" with a count of 12 gets
// 30 - 7 - 2 = 21 spaces between.
void TallyLine(const std::string& label, const Tally& tally, std::vector<std::string>& lines) {
    if (tally.count == 0) return;
    std::string count = std::to_string(tally.count);
    std::string amount = FormatMoney(tally.total);
    size_t countColumn = 30;
    size_t labelLength = DisplayWidth(label);
    // A label that leaves no space before the count sends it to the right, in front of the amount.
    if (labelLength + 1 + count.size() > countColumn) return Columns(label, count + "  " + amount, lines);
    std::string left = label + Spaces(countColumn - labelLength - count.size()) + count;
    Columns(left, amount, lines);
}

void KindLines(const char* direction, const std::array<int64_t, kPaymentKinds.size()>& byKind,
               std::vector<std::string>& lines) {
    for (size_t kind = 0; kind < byKind.size(); ++kind)
        if (byKind[kind])
            Columns(direction + std::string(kPaymentKinds[kind]), FormatMoney(byKind[kind]), lines);
}

}  // namespace

// The number may be unknown and is then a question mark. ShiftBegins passes false for ended,
// because a shift that has just begun is not closed yet either.
std::string ShiftTitle(const Shift& shift, bool ended) {
    if (!shift.open) return "No shift open";
    std::string title = "Shift " + (shift.number ? std::to_string(*shift.number) : "?");
    return ended && !shift.closed ? title + ", still open" : title;
}

std::vector<std::string> LaySummary(const Shift& shift) {
    const ShiftSummary& summary = shift.summary;
    std::vector<std::string> lines;
    Centered(Upper(ShiftTitle(shift, true)) + " SUMMARY", lines);
    // The cast needs the operations to be numbered from 0 in the order of the summary's arrays.
    // Unused ones drop out in TallyLine, while net takings, drawer and findings are printed even
    // at zero.
    for (int i = 0; i < kOperationCount; ++i)
        TallyLine(OperationName(static_cast<Operation>(i)), summary.receipts[i], lines);
    for (int i = 0; i < kOperationCount; ++i)
        TallyLine("correction, " + OperationName(static_cast<Operation>(i)),
                  summary.corrections[i], lines);
    Columns("net takings", FormatMoney(summary.net), lines);
    KindLines("in: ", summary.paidIn, lines);
    KindLines("out: ", summary.paidOut, lines);
    TallyLine("cash in", summary.cashIn, lines);
    TallyLine("cash out", summary.cashOut, lines);
    Columns("cash in the drawer", FormatMoney(summary.drawer), lines);
    Columns("findings", std::to_string(summary.findings), lines);
    return lines;
}

void TapeText::Record(const ArchiveRecord& record, std::string_view, const Shift&) {
    TapeSlip slip = LaySlip(record);
    for (const std::string& line : slip.lines) text += line + "\n";
    for (const std::string& finding : slip.findings) {
        std::vector<std::string> lines;
        // Indent 3 leaves room for the mark: "!!" replaces the first two spaces and the third
        // parts it from the text, so that further lines align under the first.
        Wrap(finding, lines, 3);
        lines.front().replace(0, 2, "!!");
        for (const std::string& line : lines) text += line + "\n";
    }
    text += std::string(kTapeWidth, '-') + "\n";
}

void TapeText::ShiftEnds(const Shift& shift) {
    for (const std::string& line : LaySummary(shift)) text += line + "\n";
    text += std::string(kTapeWidth, '=') + "\n";
}
