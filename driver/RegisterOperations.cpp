// Open, the shift, receipt and report operations, and where their state files live.
#include "../platform/platform.h"
#include "DocumentArchive.h"
#include "Faults.h"
#include "FixedTexts.h"
#include "RegisterFiles.h"
#include "StateStore.h"
#include "Vestrel.h"

namespace {

// Counters run from 1 to 9999, then start again at 1.
int32_t NextCounter(int32_t value) { return value >= 9999 ? 1 : value + 1; }

}  // namespace

// The folder is looked up on the first call and kept in FilePath, so one object goes on using the
// same folder for every register number.
std::u16string TMyClass::GetFileName(std::u16string_view Idn) {
    if (FilePath.empty()) FilePath = RegisterFolder();
    return RegisterFilePath(FilePath, Idn, u"txt");
}

// Goes by the number the host passes in the call, not by the object's NPP. Open hands that number
// out as text in Params[0], and it is read back here as an integer before being formatted again.
std::u16string TMyClass::StateFileOf(const V8Variant& number) {
    return GetFileName(RegisterNumberText(V8ReadInt(number)));
}

// Goes by the object's own NPP. It can name another file than StateFileOf does if SetParameter
// changed NPP after Open.
std::u16string TMyClass::ObjectStateFile() { return GetFileName(RegisterNumberText(NPP)); }

// For a caller that has only the path: the file is opened for reading, so this check changes no
// counters.
void TMyClass::FailIfArmedIn(const std::u16string& stateFile) {
    StateFile state(stateFile, StateFile::Access::Read);
    FailIfArmed(state, calling_);
}

// Makes sure the state file exists before the number is given out, so the operations that receive
// the number find a file to open. An existing file keeps its counters, and connecting again does
// not restart the numbering.
bool TMyClass::Open(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    std::u16string number = RegisterNumberText(NPP);
    StateFile::CreateIfMissing(GetFileName(number));
    V8SetString(&Params[0], PlatformToAnsi(number));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::OpenShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    // Checked before any counter is touched: a fault raised here leaves the stored numbers as they
    // were.
    FailIfArmed(state, calling_);
    // A key that is missing reads as 0, so a new register opens shift 1 with document 1. With
    // shift 9999 and document 41 stored, the call gives shift 1 and document 42.
    int32_t shift = NextCounter(state.ReadInteger(state_key::kShift, 0));
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kShift, shift);
    state.WriteInteger(state_key::kDocument, document);
    state.WriteInteger(state_key::kStatus, shift_status::kOpen);
    // Saved before the document is recorded, so a failure while recording cannot make the next
    // call give out the same numbers.
    state.Save();
    RecordDocument(state, {"shift-open", shift, document}, Params, {"InputParameters"});

    // The outputs are filled last, once everything that can fail on the state file is done.
    // Params[1] holds the input document and is left alone.
    V8SetString(&Params[2], fixed_text::kShiftOpenedDocument);
    V8SetInt(&Params[3], shift);
    V8SetInt(&Params[4], document);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::CloseShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    // The shift number is read and not advanced, since closing belongs to the shift that is open;
    // only the document counter moves. After shift 5 opened with document 41 and one receipt took
    // 42, closing gives shift 5 and document 43.
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, document);
    state.WriteInteger(state_key::kStatus, shift_status::kClosed);
    state.Save();
    RecordDocument(state, {"shift-close", shift, document}, Params, {"InputParameters"});

    V8SetString(&Params[2], fixed_text::kShiftClosedDocument);
    V8SetInt(&Params[3], shift);
    V8SetInt(&Params[4], document);
    V8SetBool(RetValue, true);
    return true;
}

// Params[0] to Params[2] are inputs, so the outputs start at index 3 and end at 6, which fits the
// 7 parameters registered for this method.
bool TMyClass::ProcessCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return NumberReceipt(RetValue, Params, 3, "receipt", {"Electronically", "CheckPackage"});
}

// Has one input fewer than ProcessCheck: the outputs take indexes 2 to 5 of its 6 parameters.
bool TMyClass::ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return NumberReceipt(RetValue, Params, 2, "correction", {"CheckCorrectionPackage"});
}

// Reports the stored counters without advancing them. A register that never opened a shift shows
// shift 0, document 0 and the closed status.
bool TMyClass::GetCurrentStatus(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Read);
    FailIfArmed(state, calling_);
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = state.ReadInteger(state_key::kDocument, 0);
    int32_t status = state.ReadInteger(state_key::kStatus, shift_status::kClosed);

    // The document comes before the shift here and in NumberReceipt, while OpenShift and
    // CloseShift give the shift first. The host reads outputs by position, so the orders must not
    // be unified.
    V8SetInt(&Params[1], document);
    V8SetInt(&Params[2], shift);
    V8SetInt(&Params[3], status);
    V8SetString(&Params[4], fixed_text::kStatusDocument);
    V8SetBool(RetValue, true);
    return true;
}

// Shared by receipts and corrections, which differ in kind, inputs and the index of the first
// output. It takes the next document number within the current shift and leaves the shift number
// and status alone. Four consecutive parameters from `firstOutput` are written, so the method's
// registered count must be at least firstOutput + 4.
bool TMyClass::NumberReceipt(PV8Variant RetValue, PV8ParamArray Params, int firstOutput,
                             std::string_view kind,
                             std::initializer_list<std::string_view> inputs) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, document);
    state.Save();
    RecordDocument(state, {kind, shift, document, fixed_text::kFiscalSign}, Params, inputs);

    V8SetInt(&Params[firstOutput], document);
    V8SetInt(&Params[firstOutput + 1], shift);
    V8SetString(&Params[firstOutput + 2], fixed_text::kFiscalSign);
    V8SetString(&Params[firstOutput + 3], fixed_text::kTaxServiceSite);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::CashInOutcome(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "cash", {"InputParameters", "Amount"});
}

bool TMyClass::PrintXReport(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "x-report", {"InputParameters"});
}

bool TMyClass::PrintTextDocument(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "text", {"DocumentPackage"});
}

bool TMyClass::OperationFN(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "fn-operation", {"OperationType", "ParametersFiscal"});
}

bool TMyClass::ReportCurrentStatusOfSettlements(PV8Variant RetValue, PV8ParamArray Params,
                                                int32_t) {
    return RecordReport(RetValue, Params, "settlements", {"InputParameters"});
}

// Shared by the reports, which take no document number: the record carries only the kind and the
// current shift, and no counter is written.
bool TMyClass::RecordReport(PV8Variant RetValue, PV8ParamArray Params, std::string_view kind,
                            std::initializer_list<std::string_view> inputs) {
    try {
        // Reading the register number and opening the file sit inside the try as well, so a bad
        // number or an unavailable file does not fail the report either.
        StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
        RecordDocument(state, {kind, state.ReadInteger(state_key::kShift, 0)}, Params, inputs);
    } catch (...) {
        // The report is made all the same: only its record is missing.
    }
    V8SetBool(RetValue, true);
    return true;
}
