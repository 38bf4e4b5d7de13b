/*
 * Turns an archive's text, one JSON record a line, into records with findings, grouped by shift
 * and handed to a visitor. ReadArchiveText splits the lines; ArchiveReader::Read has ReadRecord
 * parse each one by itself, then adds the findings that depend on earlier lines: shift order,
 * marking codes, unconfirmed documents and the cash in the drawer. That state lives in the reader,
 * so lines must come in archive order, and Finish must follow the last one to end a shift still
 * under way. Sums saturate instead of overflowing.
 */
#include "Archive.h"

#include "LocalTime.h"
#include "Xml.h"

namespace {

// A string's text, not copied: a package may be megabytes long.
std::string_view TextOf(const JsonValue* value) {
    // The view points into the value, so it must not outlive it. A missing member or another kind
    // reads as empty text.
    return value && value->kind == JsonValue::Kind::String ? std::string_view(value->text)
                                                           : std::string_view();
}

// A string's text or a number as written.
std::string Written(const JsonValue* value) {
    if (!value || (value->kind != JsonValue::Kind::String && value->kind != JsonValue::Kind::Number))
        return "";
    return value->text;
}

// Nothing, rather than 0, for a missing or non-numeric member: callers such as the confirmation
// check treat a written 0 as meaningful.
std::optional<int64_t> IntegerOf(const JsonValue* value) {
    if (!value || value->kind != JsonValue::Kind::Number) return std::nullopt;
    return ParseScaled(value->text, 0);
}

// The first CashierName anywhere in the document: its revisions put it in
// different places.
std::string CashierIn(const XmlElement& element) {
    // Parents come before their children. An empty attribute ends the search below its element,
    // but the caller sees the empty name and goes on with the next sibling.
    if (const std::string* name = element.Attribute("CashierName")) return *name;
    for (const XmlElement& child : element.children) {
        std::string name = CashierIn(child);
        if (!name.empty()) return name;
    }
    return "";
}


void Count(Tally& tally, int64_t amount) {
    ++tally.count;
    tally.total = SaturatingAdd(tally.total, amount);
}

// Expects the record's findings to be complete, as their number is added here.
void AddToSummary(const ArchiveRecord& record, ShiftSummary& summary) {
    summary.findings += static_cast<int64_t>(record.findings.size());
    summary.drawer = SaturatingAdd(summary.drawer, record.DrawerChange());
    if (record.kind == "cash" && record.amount.value) {
        int64_t amount = *record.amount.value;
        // Both tallies hold positive amounts: -500 adds 500 to cashOut. Zero counts as cash in.
        if (amount >= 0) Count(summary.cashIn, amount);
        else Count(summary.cashOut, SaturatingNegate(amount));
        return;
    }
    // The order matters: the receipt is dereferenced only once IsReceipt has held.
    if (!record.IsReceipt() || !record.receipt->wellFormed) return;
    const Receipt& receipt = *record.receipt;
    size_t operation = static_cast<size_t>(receipt.operation);
    Count((record.IsCorrection() ? summary.corrections : summary.receipts)[operation],
          receipt.total);
    int direction = Direction(receipt.operation);
    // An operation without direction has been counted above but moves neither the net nor the
    // payment sums.
    if (direction == 0) return;
    summary.net = SaturatingAdd(summary.net, direction > 0 ? receipt.total : SaturatingNegate(receipt.total));
    auto& byKind = direction > 0 ? summary.paidIn : summary.paidOut;
    for (const Payment& payment : receipt.payments) {
        int64_t amount = Counted(payment.amount).value_or(0);
        // The sums hold what was kept, not what was handed over: 1000 in cash with 200 change adds
        // 800.
        if (payment.kind == kCash) amount = SaturatingAdd(amount, -receipt.change);  // never more than the cash
        byKind[payment.kind] = SaturatingAdd(byKind[payment.kind], amount);
    }
}

void ReadExchange(const JsonValue& json, ArchiveRecord& record) {
    const JsonValue* exchange = json.Member("operator");
    record.waitsForOperator = exchange && exchange->text == "waiting";
    record.confirms = IntegerOf(json.Member("confirms"));
    record.operatorSign = TextOf(json.Member("operatorSign"));
    if (const JsonValue* warnings = json.Member("warnings"))
        for (const JsonValue& warning : warnings->items)
            if (warning.kind == JsonValue::Kind::String) record.warnings.push_back(warning.text);
    if (const JsonValue* backlog = json.Member("backlog")) {
        record.backlogCount = IntegerOf(backlog->Member("count"));
        record.backlogFirstNumber = IntegerOf(backlog->Member("firstNumber"));
        record.backlogFirstTime = TextOf(backlog->Member("firstDateTime"));
    }
}

}  // namespace

Figure ReadCashAmount(const JsonValue* amount) {
    Figure figure = ReadFigure(Written(amount), kMoneyScale);
    // Tells an amount that is absent or null from one that is there but may not be readable as a
    // figure.
    figure.present = amount && amount->kind != JsonValue::Kind::Null;
    return figure;
}

bool ArchiveRecord::IsCorrection() const {
    return kind == "correction" || (kind == "receipt" && receipt->correction);
}

int64_t ArchiveRecord::DrawerChange() const {
    if (kind == "cash") return amount.value.value_or(0);
    if (!IsReceipt() || !receipt->wellFormed) return 0;
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    return ::DrawerChange(*receipt);
}

// An operation without direction keeps its positive total here, although AddToSummary leaves it
// out of the net. Nothing means there is no readable total, as opposed to a total of 0.
std::optional<int64_t> ArchiveRecord::SignedTotal() const {
    if (kind == "cash") return amount.value;
    if (!IsReceipt() || !receipt->wellFormed) return std::nullopt;
    int direction = Direction(receipt->operation);
    return direction < 0 ? SaturatingNegate(receipt->total) : receipt->total;
}

// What a record says before its input, as the driver writes it: its kind,
// time, numbers and a refusal's reason. `read` stays empty when it names no kind.
void ReadHead(const JsonValue& json, std::optional<ArchiveRecord>& read) {
    if (json.kind != JsonValue::Kind::Object) return;
    const JsonValue* kind = json.Member("kind");
    if (!kind || kind->kind != JsonValue::Kind::String) return;
    // The record comes into being only once a kind is known; ReadRecord and ReadBeyondBound take
    // an empty `read` as a line that is no record.
    ArchiveRecord& record = read.emplace();
    record.kind = kind->text;
    record.time = TextOf(json.Member("time"));
    record.shift = IntegerOf(json.Member("shift"));
    record.document = IntegerOf(json.Member("doc"));
    record.fiscalSign = TextOf(json.Member("fiscalSign"));
    record.revision = IntegerOf(json.Member("revision"));
    record.method = TextOf(json.Member("method"));
    record.code = Written(json.Member("code"));
    record.reason = TextOf(json.Member("reason"));
    record.rule = TextOf(json.Member("rule"));
    if (record.kind == "refused" && !record.rule.empty())
        record.findings.push_back(RefusalFinding(record.method, record.rule, record.code, record.reason));
    if (record.IsMarking()) {
        record.guid = TextOf(json.Member("guid"));
        record.markingCode = TextOf(json.Member("markingCode"));
        record.outcome = TextOf(json.Member("outcome"));
        record.confirmation = IntegerOf(json.Member("confirmation"));
    }
}

// A record too large to be read, told by the start of its line up to its input.
void ReadBeyondBound(std::string_view line, std::optional<ArchiveRecord>& record) {
    constexpr size_t kHead = 64 * 1024;
    // Cutting before the comma and adding a brace leaves a complete object:
    // {"kind":"receipt","input":... becomes {"kind":"receipt"}. If the marker does not begin
    // within the first 64 KiB, or input is the first member and so has no comma, the line yields
    // no record.
    size_t input = line.substr(0, kHead).find(",\"input\":");
    std::optional<JsonValue> head =
        input == std::string_view::npos ? std::nullopt : ParseJson(std::string(line.substr(0, input)) + "}");
    if (head) ReadHead(*head, record);
    if (!record) return;
    record->beyondBound = true;
    if (record->IsReceipt() || record->kind == "text") {
        // An empty receipt stands in, because later code dereferences it whenever IsReceipt holds.
        record->receipt.emplace();
        record->receipt->beyondBound = true;
    }
    record->findings.push_back(BeyondBoundFinding());
}

std::optional<ArchiveRecord> ReadRecord(std::string_view line) {
    // Each return names `read`, so that the record, large to move, is made
    // where the caller keeps it.
    std::optional<ArchiveRecord> read;
    bool beyondBound = line.size() > kLongestRecordLine;
    // The bound can be met twice: by the line's length, before any parsing, or by the parser,
    // which reports it through the flag. Both lead to reading the head alone.
    std::optional<JsonValue> json = beyondBound ? std::nullopt : ParseJson(line, &beyondBound);
    if (beyondBound) {
        ReadBeyondBound(line, read);
        return read;
    }
    if (json) ReadHead(*json, read);
    if (!read) return read;

    ArchiveRecord& record = *read;
    for (size_t i = 0; i < json->names.size(); ++i) {
        // Moved, not copied, so from here on the input must be read from the record and not from
        // json. If the name is repeated, the last one wins.
        if (json->names[i] == "input") record.input = std::move(json->values[i]);
        else if (json->names[i] == "identity") record.identity = std::move(json->values[i]);
    }
    ReadExchange(*json, record);

    const JsonValue& input = record.input;
    if (record.IsReceipt()) {
        // Revision 2004 passes a correction as CheckCorrectionPackage, the later
        // ones as CheckPackage.
        const JsonValue* package =
            record.kind == "correction" ? input.Member("CheckCorrectionPackage") : nullptr;
        record.receipt = ReadReceipt(TextOf(package ? package : input.Member("CheckPackage")));
        record.cashier = record.receipt->cashier;
        const JsonValue* electronically = input.Member("Electronically");
        record.electronically = electronically && electronically->boolean;
        // Assigned, not appended: this replaces the list, so findings from the reader's state have
        // to be added after ReadRecord returns.
        record.findings = ReceiptFindings(*record.receipt);
    } else if (record.kind == "text") {
        record.receipt = ReadReceipt(TextOf(input.Member("DocumentPackage")));
        if (record.receipt->beyondBound) record.findings.push_back(BeyondBoundFinding());
    } else if (const JsonValue* parameters = input.Member("InputParameters")) {
        XmlDocument document = ParseXml(TextOf(parameters));
        if (document.wellFormed) record.cashier = CashierIn(document.root);
    }
    // Not part of the chain above, so that a cash record also gets its cashier from
    // InputParameters.
    if (record.kind == "cash") {
        record.amount = ReadCashAmount(input.Member("Amount"));
        record.findings = CashFindings(record.amount);
    }
    // A package can exceed its bound inside a line that does not, so the receipt's flag is carried
    // up to the record.
    record.beyondBound = record.receipt && record.receipt->beyondBound;
    return read;
}

// session_ gathers the codes requested since the last clearing; confirmations update them and a
// well-formed receipt is judged against them.
void ArchiveReader::FollowMarking(ArchiveRecord& record) {
    if (record.kind == "km-open" || record.kind == "km-close") {
        session_.clear();
    } else if (record.kind == "km-request") {
        std::optional<MarkingOutcome> outcome = OutcomeNamed(record.outcome);
        // An outcome with an unknown name is taken as Valid. The code stays unconfirmed until a
        // km-confirm with its guid.
        session_.push_back({record.guid, MarkingCodeBytes(record.markingCode),
                            {outcome.value_or(MarkingOutcome::Valid), false}});
    } else if (record.kind == "km-confirm") {
        // From the newest back, so that a repeated guid settles its latest request. A missing
        // confirmation value compares unequal to 0 and leaves the code unconfirmed.
        for (auto code = session_.rbegin(); code != session_.rend(); ++code) {
            if (code->guid != record.guid) continue;
            code->check.confirmed = record.confirmation == int64_t{0};
            break;
        }
    } else if (record.IsReceipt() && record.receipt->wellFormed) {
        auto checkOf = [this](const std::string& bytes) -> std::optional<CodeCheck> {
            for (auto code = session_.rbegin(); code != session_.rend(); ++code)
                if (code->bytes == bytes) return code->check;
            return std::nullopt;
        };
        for (Finding& finding : JudgeMarkedPositions(*record.receipt, checkOf))
            record.findings.push_back(std::move(finding));
        // Without a document number the codes stay, so a later receipt can still be judged against
        // them.
        if (record.document) session_.clear();
    }
}

bool ArchiveReader::Read(std::string_view line) {
    if (line.empty()) return true;
    std::optional<ArchiveRecord> record = ReadRecord(line);
    if (!record) {
        ++skippedLines_;
        return false;
    }
    // Done before the early return below, so that a confirmation outside a shift still clears its
    // waiting document.
    KeepExchange(*record);
    // The operator's confirmation comes whenever the register reaches it: it
    // belongs to no shift, and begins none.
    if (record->confirms && !shift_) {
        visitor_.Record(*record, line, Shift{record->shift});
        return true;
    }
    bool opening = record->kind == "shift-open", closing = record->kind == "shift-close";
    // Until an opening or closing has been seen, open_ is empty and the record's shift number
    // decides: an archive starting in the middle of shift 5 counts as open, so its receipts get no
    // finding.
    bool wasOpen = open_.value_or(record->shift.value_or(0) > 0);
    if (opening && open_.value_or(false)) record->findings.push_back(ShiftOrderFinding(true));
    // With the state unknown, a closing is given the benefit of the doubt and gets no finding.
    if (closing && !open_.value_or(true)) record->findings.push_back(ShiftOrderFinding(false));
    if (record->IsReceipt() && !wasOpen) record->findings.push_back(NoShiftFinding());
    FollowMarking(*record);

    // Records outside an open shift are grouped too, with `open` false. An opening first ends
    // whatever group is under way.
    if (opening || !shift_) {
        if (shift_) visitor_.ShiftEnds(*shift_);
        shift_.emplace();
        shift_->number = record->shift;
        shift_->open = opening || wasOpen;
        visitor_.ShiftBegins(*shift_);
    }
    if (opening) open_ = true;
    if (closing) open_ = false;

    // A closing ends its shift; one while none is open ends nothing.
    bool ends = closing && shift_->open;
    ++shift_->records;
    // Each record that takes cash out of the drawer beyond what it holds.
    int64_t drawerChange = record->DrawerChange();
    // Must come before AddToSummary, which adds this change to the drawer and counts the findings.
    // With 5000 in the drawer, a change of -7000 gives -2000 and a finding.
    if (drawerChange < 0) {
        int64_t drawer = SaturatingAdd(shift_->summary.drawer, drawerChange);
        if (drawer < 0) record->findings.push_back(CashDrawerFinding(drawer));
    }
    AddToSummary(*record, shift_->summary);
    if (ends) {
        shift_->closed = true;
        // The group may have begun with a record that had no shift number; the closing's own fills
        // it in.
        if (!shift_->number) shift_->number = record->shift;
    }
    // The visitor gets the record with its findings complete and the totals already including it,
    // and before ShiftEnds.
    visitor_.Record(*record, line, *shift_);
    if (ends) {
        visitor_.ShiftEnds(*shift_);
        shift_.reset();
    }
    return true;
}

void ArchiveReader::KeepExchange(ArchiveRecord& record) {
    constexpr int64_t kBlockedAge = 30 * 24 * 60 * 60;
    // Erased before the age check, so a document confirmed by this record no longer counts as
    // waiting.
    if (record.confirms) waiting_.erase(*record.confirms);
    std::optional<int64_t> time = LocalTimeSeconds(record.time);
    if (record.IsReceipt() && time && !waiting_.empty() &&
        *time - waiting_.begin()->second >= kBlockedAge)
        record.findings.push_back(OperatorBacklogFinding());
    // Added after the check, so a receipt is not measured against itself. For a document already
    // waiting, emplace keeps the earlier time.
    if (record.waitsForOperator && record.document && time) waiting_.emplace(*record.document, *time);
}

// A shift ended here was not closed by a record, so `closed` is not set. A second call does
// nothing, and open_, session_ and waiting_ carry over to later lines.
void ArchiveReader::Finish() {
    if (shift_) visitor_.ShiftEnds(*shift_);
    shift_.reset();
}

void ReadArchiveText(std::string_view content, ArchiveReader& reader) {
    while (!content.empty()) {
        size_t end = content.find('\n');
        // Without a line end, `end` is npos and substr takes the rest, so an unfinished last line
        // is read too. The result can be ignored because skippedLines_ keeps the count.
        reader.Read(content.substr(0, end));
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    }
    reader.Finish();
}
