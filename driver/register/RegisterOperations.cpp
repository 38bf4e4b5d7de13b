// Open, the shift, receipt and report operations, and where their state files live.
#include <optional>

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "DocumentArchive.h"
#include "Faults.h"
#include "FixedTexts.h"
#include "LibraryText.h"
#include "MarkingSession.h"
#include "RegisterFiles.h"
#include "Rules.h"
#include "StateStore.h"
#include "Vestrel.h"

namespace {

// Counters run from 1 to 9999, then start again at 1.
int32_t NextCounter(int32_t value) { return value >= 9999 ? 1 : value + 1; }

}  // namespace

std::u16string TMyClass::GetFileName(std::u16string_view Idn) {
    if (FilePath.empty()) FilePath = RegisterFolder();
    return RegisterFilePath(FilePath, Idn, u"txt");
}

std::u16string TMyClass::StateFileOf(const V8Variant& number) {
    return GetFileName(RegisterNumberText(V8ReadInt(number)));
}

std::u16string TMyClass::ObjectStateFile() { return GetFileName(RegisterNumberText(NPP)); }

void TMyClass::FailIfArmedIn(const std::u16string& stateFile) {
    StateFile state(stateFile, StateFile::Access::Read);
    FailIfArmed(state, calling_);
}

bool TMyClass::Open(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    std::u16string number = RegisterNumberText(NPP);
    StateFile::CreateIfMissing(GetFileName(number));
    V8SetString(&Params[0], PlatformToAnsi(number));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::OpenShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    RuleSet rules(state.Contents());
    RefuseByShiftRules(state, rules, ShiftUse::Opens);
    int32_t shift = NextCounter(state.ReadInteger(state_key::kShift, 0));
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kShift, shift);
    state.WriteInteger(state_key::kDocument, document);
    state.WriteInteger(state_key::kStatus, shift_status::kOpen);
    if (rules.On(Rule::ShiftLength)) state.WriteText(state_key::kShiftOpened, PlatformLocalTime());
    if (rules.On(Rule::ShiftCounters)) {
        state.WriteInteger(state_key::kShiftReceipts, 0);
        state.WriteInteger(state_key::kShiftDocuments, 1);
    }
    state.Save();
    RecordDocument(state, {"shift-open", shift, document}, Params, inputs_);

    V8SetString(&Params[2], fixed_text::kShiftOpenedDocument);
    V8SetInt(&Params[3], shift);
    V8SetInt(&Params[4], document);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::CloseShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    RuleSet rules(state.Contents());
    RefuseByShiftRules(state, rules, ShiftUse::Closes);
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, document);
    state.WriteInteger(state_key::kStatus, shift_status::kClosed);
    int32_t receipts = 1;
    int32_t documents = 1;
    if (rules.On(Rule::ShiftCounters)) {
        receipts = state.ReadInteger(state_key::kShiftReceipts, 0);
        documents = state.ReadInteger(state_key::kShiftDocuments, 0) + 1;
        state.WriteInteger(state_key::kShiftDocuments, documents);
    }
    state.Save();
    RecordDocument(state, {"shift-close", shift, document}, Params, inputs_);

    V8SetString(&Params[2], fixed_text::ShiftClosedDocument(receipts, documents));
    V8SetInt(&Params[3], shift);
    V8SetInt(&Params[4], document);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::ProcessCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return NumberReceipt(RetValue, Params, 3, "receipt");
}

bool TMyClass::ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return NumberReceipt(RetValue, Params, 2, "correction");
}

bool TMyClass::GetCurrentStatus(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Read);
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

bool TMyClass::NumberReceipt(PV8Variant RetValue, PV8ParamArray Params, int firstOutput,
                             std::string_view kind) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    RuleSet rules(state.Contents());
    RefuseByShiftRules(state, rules, ShiftUse::WorksIn);
    if (rules.On(Rule::ReceiptCheck)) RefuseByReceiptCheck(InputText(Params[firstOutput - 1]));
    if (rules.On(Rule::MarkingCheck))
        RefuseByMarkingCheck(state.Contents(), InputText(Params[firstOutput - 1]));
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, document);
    if (rules.On(Rule::ShiftCounters)) {
        state.WriteInteger(state_key::kShiftReceipts,
                           state.ReadInteger(state_key::kShiftReceipts, 0) + 1);
        state.WriteInteger(state_key::kShiftDocuments,
                           state.ReadInteger(state_key::kShiftDocuments, 0) + 1);
    }
    EndMarkingSession(state.Contents());
    state.Save();
    RecordDocument(state, {kind, shift, document, fixed_text::kFiscalSign}, Params, inputs_);

    V8SetInt(&Params[firstOutput], document);
    V8SetInt(&Params[firstOutput + 1], shift);
    V8SetString(&Params[firstOutput + 2], fixed_text::kFiscalSign);
    V8SetString(&Params[firstOutput + 3], fixed_text::kTaxServiceSite);
    V8SetBool(RetValue, true);
    return true;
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

bool TMyClass::RecordReport(PV8Variant RetValue, PV8ParamArray Params, std::string_view kind,
                            bool inShift) {
    std::optional<StateFile> state;
    try {
        state.emplace(StateFileOf(Params[0]), StateFile::Access::Update);
    } catch (...) {
        // The report is made all the same: only its record is missing.
    }
    if (state && inShift) RefuseByShiftRules(*state, RuleSet(state->Contents()), ShiftUse::WorksIn);
    if (state) RecordDocument(*state, {kind, state->ReadInteger(state_key::kShift, 0)}, Params, inputs_);
    V8SetBool(RetValue, true);
    return true;
}

void TMyClass::RecordRefusal(const V8Variant* Params, bool byObject) noexcept {
    try {
        // A method of the object itself names no register in position 0.
        V8Variant number{};
        V8SetInt(&number, NPP);
        StateFile state(byObject ? ObjectStateFile() : StateFileOf(Params[0]),
                        StateFile::Access::Update);
        std::string reason = Utf16ToUtf8(errorText_);
        ArchiveEntry entry{"refused", state.ReadInteger(state_key::kShift, 0)};
        entry.method = calling_;
        entry.code = errorCode_;
        entry.reason = reason;
        RecordDocument(state, entry, byObject ? &number : Params,
                       byObject ? std::span<const std::string_view>() : inputs_);
    } catch (...) {
        // The call has failed already; only its record is missing.
    }
}
