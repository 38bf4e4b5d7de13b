// Open, the shift and receipt operations, and where their state files live.
#include "../platform/platform.h"
#include "Faults.h"
#include "FixedTexts.h"
#include "RegisterFiles.h"
#include "StateStore.h"
#include "Vestrel.h"

namespace {

// Counters run from 1 to 9999, then start again at 1.
int32_t NextCounter(int32_t value) { return value >= 9999 ? 1 : value + 1; }

// Decimal digits and a minus sign only, so no register number can lead the
// path anywhere else.
std::u16string DecimalText(int32_t number) {
    std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string TMyClass::GetFileName(std::u16string_view Idn) {
    if (FilePath.empty()) FilePath = RegisterFolder();
    return RegisterFilePath(FilePath, Idn, u"txt");
}

std::u16string TMyClass::StateFileOf(const V8Variant& number) {
    return GetFileName(DecimalText(V8ReadInt(number)));
}

std::u16string TMyClass::ObjectStateFile() { return GetFileName(DecimalText(NPP)); }

void TMyClass::FailIfArmedIn(const std::u16string& stateFile) {
    StateFile state(stateFile, StateFile::Access::Read);
    FailIfArmed(state, calling_);
}

bool TMyClass::Open(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    std::u16string number = DecimalText(NPP);
    StateFile::CreateIfMissing(GetFileName(number));
    V8SetString(&Params[0], PlatformToAnsi(number));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::OpenShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    int32_t shift = NextCounter(state.ReadInteger(state_key::kShift, 0));
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kShift, shift);
    state.WriteInteger(state_key::kDocument, document);
    state.WriteInteger(state_key::kStatus, shift_status::kOpen);
    state.Save();

    V8SetString(&Params[2], fixed_text::kShiftOpenedDocument);
    V8SetInt(&Params[3], shift);
    V8SetInt(&Params[4], document);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::CloseShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, document);
    state.WriteInteger(state_key::kStatus, shift_status::kClosed);
    state.Save();

    V8SetString(&Params[2], fixed_text::kShiftClosedDocument);
    V8SetInt(&Params[3], shift);
    V8SetInt(&Params[4], document);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::ProcessCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return NumberReceipt(RetValue, Params, 3);
}

bool TMyClass::ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return NumberReceipt(RetValue, Params, 2);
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

bool TMyClass::NumberReceipt(PV8Variant RetValue, PV8ParamArray Params, int firstOutput) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    int32_t shift = state.ReadInteger(state_key::kShift, 0);
    int32_t document = NextCounter(state.ReadInteger(state_key::kDocument, 0));
    state.WriteInteger(state_key::kDocument, document);
    state.Save();

    V8SetInt(&Params[firstOutput], document);
    V8SetInt(&Params[firstOutput + 1], shift);
    V8SetString(&Params[firstOutput + 2], fixed_text::kFiscalSign);
    V8SetString(&Params[firstOutput + 3], fixed_text::kTaxServiceSite);
    V8SetBool(RetValue, true);
    return true;
}
