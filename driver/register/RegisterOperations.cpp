// Open, the shift, receipt and report operations, and where their state files live.
#include <cstdint>
#include <optional>

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "../receipts/Receipt.h"
#include "DocumentArchive.h"
#include "DocumentChecks.h"
#include "Faults.h"
#include "FiscalSign.h"
#include "FixedTexts.h"
#include "LibraryText.h"
#include "OperatorExchange.h"
#include "RegisterClock.h"
#include "MarkingSession.h"
#include "RegisterFiles.h"
#include "RegisterSettings.h"
#include "Rules.h"
#include "ShiftTotals.h"
#include "StateStore.h"
#include "StorageLife.h"
#include "Vestrel.h"

namespace {

// A shift's tallies only grow; a hand-edited one at the top stays there.
int32_t Tallied(int32_t value) { return value == INT32_MAX ? value : value + 1; }

}  // namespace

int32_t TMyClass::Next(int32_t value) const {
    // Revision 0 numbers in a circle, with 1 after 9999; the lines below are for the later
    // revisions, which do not wrap.
    if (revision_ == 0) return value >= 9999 ? 1 : value + 1;
    // A number handed out once is never handed out again: at the top, refuse.
    if (value == INT32_MAX)
        throw RuleRefused(error_code::kNumbersExhausted, std::u16string(refusal_text::kNumbersExhausted));
    // A number below zero in the file restarts at 1, where 0 arrives by the addition anyway.
    return value < 0 ? 1 : value + 1;
}

// Writes the first use where none is kept, so calling it again changes nothing. It does not save:
// callers do that afterwards.
void TMyClass::TouchRegister(StateFile& state) {
    if (revision_ != 0) KeepFirstUse(state.Contents(), RegisterTimeText(state.Contents()));
}

// Revision 0 knows no storage limits, so there this check passes whatever the file says.
void TMyClass::RefuseByStorageOf(const StateFile& state, StorageUse use) const {
    if (revision_ != 0) RefuseByStorage(state.Contents(), use, RegisterNow(state.Contents()));
}

// The common end of each numbered document. The caller has already written the new numbers into
// the state; this signs the document, settles its exchange with the operator, saves and then
// records. Saving comes before recording, so an exception from the save leaves no record of a
// number that was not kept.
void TMyClass::Keep(StateFile& state, const V8Variant* Params, std::string_view kind,
                    Numbered& made, int64_t total, FiscalRole role, const StorageChange* change) {
    int32_t number = RegisterNumberIn(Params[0]);
    std::string exchange;
    if (revision_ != 0) {
        TouchRegister(state);
        // Read once, so that the storage operation and the backlog carry the same time.
        std::string now = RegisterTimeText(state.Contents());
        // A closing is signed by the storage it closes, a registration by the new one.
        bool closing = change && change->operation == StorageOperation::Close;
        if (change && !closing)
            DoStorageOperation(state.Contents(), change->operation, change->details, now);
        // The lookup cannot be null, as the settings table lists this name. With no serial number
        // in the file, the sign is made from the default one derived from the register's number.
        const SettingKey& storage = *FindSetting(SettingSection::Register, "FNSerialNumber");
        made.fiscalSign = FiscalSign(
            SettingValue(state.Contents(), SettingSection::Register, storage, number, ""),
            made.document, total);
        if (closing) DoStorageOperation(state.Contents(), change->operation, change->details, now);
        exchange = KeepFiscalDocument(state.Contents(), role, made.document, now);
    }
    state.Save();
    Record(state, {kind, made.shift, made.document, made.fiscalSign, exchange}, Params);
    // Taken last, so the status handed back already reflects this document.
    if (revision_ != 0) made.status = StatusOf(state, number);
}

// Revision 0 records the call just as it was given. Later revisions add their revision, the
// register's time and, for a numbered document, the register's identity.
void TMyClass::Record(StateFile& state, ArchiveEntry entry, const V8Variant* Params) {
    if (revision_ == 0) return RecordDocument(state, entry, Params, inputs_);
    entry.revision = revision_;
    std::string time = RegisterTimeText(state.Contents());
    // A time the caller has set stays.
    if (entry.time.empty()) entry.time = time;
    // The register as a number, however it was given.
    std::vector<V8Variant> numbered(Params, Params + inputs_.size() + 1);
    // Only the copy gets the number; the caller's own parameters stay as they were passed.
    V8Variant number{};
    number.vt = VTYPE_I4;
    number.lVal = RegisterNumberIn(Params[0]);
    numbered[0] = number;
    std::string identity;
    // Entries without a document number, such as refusals and the reports of RecordReport, go
    // without an identity.
    if (entry.document) {
        identity = IdentityJson(state.Contents(), number.lVal);
        entry.identity = identity;
    }
    RecordDocument(state, entry, numbered.data(), inputs_);
}

// Later revisions hand text out as UTF-16; revision 0 converts it to the ANSI code page first.
void TMyClass::PutText(PV8Variant V, std::u16string_view text) {
    if (revision_ != 0) V8SetWString(V, text);
    else V8SetString(V, PlatformToAnsi(text));
}

std::u16string TMyClass::GetFileName(std::u16string_view Idn) {
    // Found on the first call and kept for the object's life. If RegisterFolder throws, FilePath
    // stays empty and the next call looks again.
    if (FilePath.empty()) FilePath = RegisterFolder();
    return RegisterFilePath(FilePath, Idn, u"txt");
}

int32_t TMyClass::RegisterNumberIn(const V8Variant& number) const {
    int32_t value = 0;
    // Later revisions also take the number as text. Text that is no integer counts as 0, and so
    // leads to the file of register 0 rather than to an error.
    if (revision_ != 0 && V8TypeOf(number) == VTYPE_PSTR)
        return V8TryStrToInt(Utf8ToUtf16(DocumentText(number)), value) ? value : 0;
    return V8ReadInt(number);
}

std::u16string TMyClass::StateFileOf(const V8Variant& number) {
    return GetFileName(RegisterNumberText(RegisterNumberIn(number)));
}

// For the calls that name no register: the object's own number, NPP, picks the file.
std::u16string TMyClass::ObjectStateFile() { return GetFileName(RegisterNumberText(NPP)); }

void TMyClass::FailIfArmedIn(const std::u16string& stateFile) {
    StateFile state(held_, stateFile, StateFile::Access::Read);
    FailIfArmed(state, calling_);
}

std::u16string TMyClass::OpenObjectRegister() {
    std::u16string number = RegisterNumberText(NPP);
    StateFile::CreateIfMissing(GetFileName(number));
    if (revision_ != 0) {
        StateFile state(held_, GetFileName(number), StateFile::Access::Update);
        // Saves just when the first use was written now, so opening the same register again leaves
        // its file alone.
        if (KeepFirstUse(state.Contents(), RegisterTimeText(state.Contents()))) state.Save();
    }
    return number;
}

bool TMyClass::Open(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[0], OpenObjectRegister());
    V8SetBool(RetValue, true);
    return true;
}

// The gate before a shift or receipt operation: an armed fault first, then the storage, then the
// shift's rules, so a storage refusal is the one reported when both would refuse. It has to run
// before a number is taken, so that a refused call uses none up. The rules it returns are the ones
// the caller goes on with.
RuleSet TMyClass::Admit(StateFile& state, StorageUse storage, ShiftUse shift) {
    FailIfArmed(state, calling_);
    RuleSet rules(state.Contents());
    RefuseByStorageOf(state, storage);
    RefuseByShiftRules(state, rules, shift);
    return rules;
}

TMyClass::Numbered TMyClass::OpenRegisterShift(const V8Variant* Params) {
    StateFile state(held_, StateFileOf(Params[0]), StateFile::Access::Update);
    // Opening counts among the documents a silent operator blocks, while CloseRegisterShift asks
    // as a plain Document: a blocked register can still close its shift but not open the next.
    RuleSet rules = Admit(state, StorageUse::BlockableDocument, ShiftUse::Opens);
    Numbered made;
    made.shift = Next(state.ReadInteger(state_key::kShift, 0));
    made.document = Next(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kShift, made.shift);
    state.WriteInteger(state_key::kDocument, made.document);
    state.WriteInteger(state_key::kStatus, shift_status::kOpen);
    // A later revision keeps the shift's opening time and its drawer always.
    if (rules.On(Rule::ShiftLength) || revision_ != 0)
        state.WriteText(state_key::kShiftOpened, RegisterTimeText(state.Contents()));
    if (rules.On(Rule::CashDrawer) || revision_ != 0) state.WriteText(state_key::kShiftCash, "0");
    if (rules.On(Rule::ShiftCounters)) {
        state.WriteInteger(state_key::kShiftReceipts, 0);
        // The opening report is itself the shift's first document. With two receipts after it the
        // count is 3, and the closing report makes it 4.
        state.WriteInteger(state_key::kShiftDocuments, 1);
    }
    // Must come before Keep, whose save then stores the new shift with empty totals.
    if (revision_ != 0) ClearShiftTotals(state.Contents());
    Keep(state, Params, "shift-open", made, 0, FiscalRole::ShiftReport);
    return made;
}

bool TMyClass::OpenShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // The outputs are filled only once the shift is kept; when this throws, the caller's
    // parameters are untouched.
    Numbered made = OpenRegisterShift(Params);
    V8SetString(&Params[2], fixed_text::kShiftOpenedDocument);
    V8SetInt(&Params[3], made.shift);
    V8SetInt(&Params[4], made.document);
    V8SetBool(RetValue, true);
    return true;
}

TMyClass::Numbered TMyClass::CloseRegisterShift(const V8Variant* Params) {
    StateFile state(held_, StateFileOf(Params[0]), StateFile::Access::Update);
    RuleSet rules = Admit(state, StorageUse::Document, ShiftUse::Closes);
    Numbered made;
    // Closing keeps the shift's number; only the document number moves on.
    made.shift = state.ReadInteger(state_key::kShift, 0);
    made.document = Next(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, made.document);
    // Written before Keep, so the status Keep reads at its end shows the shift closed.
    state.WriteInteger(state_key::kStatus, shift_status::kClosed);
    if (rules.On(Rule::ShiftCounters)) {
        made.receipts = state.ReadInteger(state_key::kShiftReceipts, 0);
        // The closing report counts itself, so the total handed out includes it.
        made.documents = Tallied(state.ReadInteger(state_key::kShiftDocuments, 0));
        state.WriteInteger(state_key::kShiftDocuments, made.documents);
    }
    Keep(state, Params, "shift-close", made, 0, FiscalRole::ShiftReport);
    return made;
}

bool TMyClass::CloseShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    Numbered made = CloseRegisterShift(Params);
    V8SetString(&Params[2], fixed_text::ShiftClosedDocument(made.receipts, made.documents));
    V8SetInt(&Params[3], made.shift);
    V8SetInt(&Params[4], made.document);
    V8SetBool(RetValue, true);
    return true;
}

namespace {

// The receipt's four outputs of TMyClass, from the given position on.
void PutReceiptNumbers(TV8UserObject& object, PV8ParamArray Params, int firstOutput,
                       int32_t document, int32_t shift) {
    // The document goes before the shift here, the reverse of OpenShift and CloseShift.
    object.V8SetInt(&Params[firstOutput], document);
    object.V8SetInt(&Params[firstOutput + 1], shift);
    object.V8SetString(&Params[firstOutput + 2], fixed_text::kFiscalSign);
    object.V8SetString(&Params[firstOutput + 3], fixed_text::kTaxServiceSite);
}

}  // namespace

bool TMyClass::ProcessCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // The package is at position 2, so the outputs begin right after it at 3. A correction has one
    // input fewer, and both positions move down by one.
    Numbered made = NumberReceipt(Params, 2, "receipt");
    PutReceiptNumbers(*this, Params, 3, made.document, made.shift);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    Numbered made = NumberReceipt(Params, 1, "correction");
    PutReceiptNumbers(*this, Params, 2, made.document, made.shift);
    V8SetBool(RetValue, true);
    return true;
}

// Asks neither the storage nor the shift rules, so a blocked or closed register still tells its
// status. Keys not yet written read as 0 and a closed shift.
bool TMyClass::GetCurrentStatus(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(held_, StateFileOf(Params[0]), StateFile::Access::Read);
    FailIfArmed(state, calling_);
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = state.ReadInteger(state_key::kDocument, 0);
    int32_t status = state.ReadInteger(state_key::kStatus, shift_status::kClosed);

    V8SetInt(&Params[1], document);
    V8SetInt(&Params[2], shift);
    V8SetInt(&Params[3], status);
    V8SetString(&Params[4], fixed_text::kStatusDocument);
    V8SetBool(RetValue, true);
    return true;
}

RegisterStatus TMyClass::ReadStatus(const V8Variant& number) {
    StateFile state(held_, StateFileOf(number), StateFile::Access::Read);
    FailIfArmed(state, calling_);
    return StatusOf(state, RegisterNumberIn(number));
}

// Numbers a receipt or a correction; `packageAt` is the position of its package in Params.
// Whatever judges the package runs before the number is taken, and the save waits for Keep at the
// end, so a package refused here uses no number.
TMyClass::Numbered TMyClass::NumberReceipt(const V8Variant* Params, int packageAt,
                                           std::string_view kind) {
    StateFile state(held_, StateFileOf(Params[0]), StateFile::Access::Update);
    RuleSet rules = Admit(state, StorageUse::BlockableDocument, ShiftUse::WorksIn);
    // A later revision prints what it numbers, so it must be able to read it,
    // and counts what it took.
    Receipt receipt;
    // At revision 0 with none of these rules on, the package is not read at all. The receipt then
    // stays as constructed, and its total goes unused, since Keep signs only for later revisions.
    if (revision_ != 0 || rules.On(Rule::ReceiptCheck) || rules.On(Rule::CashDrawer) ||
        rules.On(Rule::MarkingCheck)) {
        std::string package = DocumentText(Params[packageAt]);
        receipt = ReadReceipt(package);
        if (revision_ != 0) RefuseUnprintable(receipt);
        if (rules.On(Rule::ReceiptCheck)) RefuseByReceiptCheck(package);
        if (rules.On(Rule::MarkingCheck)) RefuseByMarkingCheck(state.Contents(), package);
        // Exactly one of the two takes the change, so the receipt's cash enters the drawer once.
        if (rules.On(Rule::CashDrawer)) KeepDrawer(state, DrawerChange(receipt));
        else if (revision_ != 0) AddToDrawer(state.Contents(), DrawerChange(receipt));
    }
    Numbered made;
    made.shift = state.ReadInteger(state_key::kShift, 0);
    made.document = Next(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, made.document);
    if (rules.On(Rule::ShiftCounters)) {
        state.WriteInteger(state_key::kShiftReceipts,
                           Tallied(state.ReadInteger(state_key::kShiftReceipts, 0)));
        state.WriteInteger(state_key::kShiftDocuments,
                           Tallied(state.ReadInteger(state_key::kShiftDocuments, 0)));
    }
    // This fixed sign stands for revision 0; Keep replaces it with a computed one for the later
    // revisions.
    made.fiscalSign = fixed_text::kFiscalSign;
    // A receipt is counted as a correction when the method called says so or when its own package
    // does.
    if (revision_ != 0)
        CountReceipt(state.Contents(), static_cast<int>(receipt.operation),
                     kind == "correction" || receipt.correction, receipt.total);
    // Ended only after the marking check has used the session, and before Keep so that its save
    // stores the end as well. A refused receipt leaves the session open.
    EndMarkingSession(state.Contents());
    Keep(state, Params, kind, made, receipt.total);
    return made;
}

TMyClass::Numbered TMyClass::NumberReport(const V8Variant* Params, std::string_view kind,
                                           FiscalRole role, const StorageChange* change) {
    StateFile state(held_, StateFileOf(Params[0]), StateFile::Access::Update);
    // An operation on the storage has a check of its own, because the ordinary one refuses as soon
    // as the storage is closed and would stop the registration of the next.
    if (change) RefuseStorageOperation(state.Contents(), change->operation, RegisterNow(state.Contents()));
    else RefuseByStorageOf(state, StorageUse::Document);
    Numbered made;
    // The shift is read, not moved on, and no shift rule is asked, so a report can be numbered
    // with the shift open or closed.
    made.shift = state.ReadInteger(state_key::kShift, 0);
    made.document = Next(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, made.document);
    Keep(state, Params, kind, made, 0, role, change);
    return made;
}

bool TMyClass::CashInOutcome(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "cash", true);
}

bool TMyClass::PrintXReport(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "x-report");
}

bool TMyClass::PrintTextDocument(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "text");
}

bool TMyClass::OperationFN(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "fn-operation");
}

bool TMyClass::ReportCurrentStatusOfSettlements(PV8Variant RetValue, PV8ParamArray Params,
                                                int32_t) {
    return RecordReport(RetValue, Params, "settlements");
}

// Records a call that takes no document number: the entry carries the current shift alone. Only
// cash movements are judged, and may be refused.
bool TMyClass::RecordReport(PV8Variant RetValue, PV8ParamArray Params, std::string_view kind,
                            bool cash) {
    std::optional<StateFile> state;
    try {
        state.emplace(held_, StateFileOf(Params[0]), StateFile::Access::Update);
    } catch (...) {
        // The report is made all the same: only its record is missing.
    }
    if (state && cash) {
        // Cash in or out: its amount judged and the drawer kept as a receipt's are.
        RuleSet rules(state->Contents());
        // Outside the try above, so a refusal here does fail the call, unlike a state file that
        // cannot be opened.
        RefuseByStorageOf(*state, StorageUse::BlockableDocument);
        RefuseByShiftRules(*state, rules, ShiftUse::WorksIn);
        Figure amount = CashAmountOf(Params[2]);
        if (rules.On(Rule::ReceiptCheck)) RefuseByCashCheck(amount);
        // An amount without a value moves no cash. At revision 0 with the rule off nothing
        // changes, so nothing is saved.
        if (rules.On(Rule::CashDrawer) && amount.value) {
            KeepDrawer(*state, *amount.value);
            state->Save();
        } else if (revision_ != 0 && amount.value) {
            AddToDrawer(state->Contents(), *amount.value);
            TouchRegister(*state);
            state->Save();
        }
    }
    if (state) Record(*state, {kind, state->ReadInteger(state_key::kShift, 0)}, Params);
    V8SetBool(RetValue, true);
    return true;
}

// Runs after errorText_ and errorCode_ are set, since the record takes its reason and code from
// them. It must let nothing out: the refusal itself is what the caller has to see.
void TMyClass::RecordRefusal(const V8Variant* Params, bool byObject,
                             std::optional<Rule> rule) noexcept {
    try {
        // A method of the object itself names no register in position 0.
        V8Variant number{};
        V8SetInt(&number, NPP);
        StateFile state(held_, byObject ? ObjectStateFile() : StateFileOf(Params[0]),
                        StateFile::Access::Update);
        std::string reason = Utf16ToUtf8(errorText_);
        ArchiveEntry entry{"refused", state.ReadInteger(state_key::kShift, 0)};
        entry.method = calling_;
        entry.code = errorCode_;
        entry.reason = reason;
        if (rule) entry.rule = kRuleNames[static_cast<size_t>(*rule)];
        // Record copies as many inputs as inputs_ holds plus the register's number. Here Params is
        // the single `number`, so the inputs are emptied to keep that copy from running past it.
        if (byObject) inputs_ = {};
        Record(state, entry, byObject ? &number : Params);
    } catch (...) {
        // The call has failed already; only its record is missing.
    }
}

void TMyClass::RecordInObjectRegister(std::string_view kind, const V8Variant* Params) noexcept {
    try {
        // The record's inputs follow the register's number, as in any other.
        std::vector<V8Variant> numbered(inputs_.size() + 1);
        V8SetInt(&numbered[0], NPP);
        // Params starts at the first input here, with no register number ahead, so each input
        // moves up by one: input 0 lands at 1, behind NPP.
        for (size_t i = 0; i < inputs_.size(); ++i) numbered[i + 1] = Params[i];
        StateFile state(held_, ObjectStateFile(), StateFile::Access::Update);
        Record(state, {kind, state.ReadInteger(state_key::kShift, 0)}, numbered.data());
    } catch (...) {
        // The call is made all the same; only its record is missing.
    }
}
