// Placeholder until the state store lands: every operation reports success.
#include "Vestrel.h"

std::u16string TMyClass::GetFileName(std::u16string_view Idn) { return FilePath + std::u16string(Idn); }
bool TMyClass::Open(PV8Variant RetValue, PV8ParamArray, int32_t) { V8SetBool(RetValue, true); return true; }
bool TMyClass::OpenShift(PV8Variant RetValue, PV8ParamArray, int32_t) { V8SetBool(RetValue, true); return true; }
bool TMyClass::CloseShift(PV8Variant RetValue, PV8ParamArray, int32_t) { V8SetBool(RetValue, true); return true; }
bool TMyClass::ProcessCheck(PV8Variant RetValue, PV8ParamArray, int32_t) { V8SetBool(RetValue, true); return true; }
bool TMyClass::ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray, int32_t) { V8SetBool(RetValue, true); return true; }
bool TMyClass::GetCurrentStatus(PV8Variant RetValue, PV8ParamArray, int32_t) { V8SetBool(RetValue, true); return true; }
