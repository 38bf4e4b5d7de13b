// The driver class, its method table and the handlers with fixed answers.
#include "Vestrel.h"

#include "../platform/platform.h"
#include "FixedTexts.h"

// Fills the class list the host reads. If anything throws midway, the Library constructor catches
// it and empties the list, so a partly filled class is not offered.
void RegisterVestrel(TClassRegList& classes) {
    struct Row {
        const char16_t* name;
        const char16_t* localized;
        // Taking the type from one handler makes the compiler reject a row whose method has
        // another signature.
        decltype(&TMyClass::GetVersion) handler;
        int32_t params;
    };
    // Each row pairs the English and Russian names with a handler and its parameter count. The
    // handlers index Params without checking its length, so the count must cover the highest index
    // used: ProcessCheck writes Params[6] and is registered with 7. Change the two together.
    static const Row rows[] = {
        {u"GetVersion", u"ПолучитьНомерВерсии", &TMyClass::GetVersion, 0},
        {u"GetDescription", u"ПолучитьОписание", &TMyClass::GetDescription, 7},
        {u"GetLastError", u"ОписаниеОшибки", &TMyClass::GetLastError, 1},
        {u"GetParameters", u"ПолучитьПараметры", &TMyClass::GetParameters, 1},
        {u"SetParameter", u"УстановитьПараметр", &TMyClass::SetParameter, 2},
        {u"GetParameter", u"ПолучитьПараметр", &TMyClass::GetParameter, 1},
        {u"Open", u"Подключить", &TMyClass::Open, 1},
        {u"Close", u"Отключить", &TMyClass::ReportSuccess, 1},
        {u"DeviceTest", u"ТестУстройства", &TMyClass::DeviceTest, 2},
        {u"GetAdditionalActions", u"ПолучитьДополнительныеДействия",
         &TMyClass::GetAdditionalActions, 1},
        {u"GetDataKKT", u"ПолучитьПараметрыККТ", &TMyClass::GetDataKKT, 2},
        {u"OperationFN", u"ОперацияФН", &TMyClass::OperationFN, 3},
        {u"OpenShift", u"ОткрытьСмену", &TMyClass::OpenShift, 5},
        {u"CloseShift", u"ЗакрытьСмену", &TMyClass::CloseShift, 5},
        {u"ProcessCheck", u"СформироватьЧек", &TMyClass::ProcessCheck, 7},
        {u"ProcessCorrectionCheck", u"СформироватьЧекКоррекции",
         &TMyClass::ProcessCorrectionCheck, 6},
        {u"PrintTextDocument", u"НапечататьТекстовыйДокумент", &TMyClass::PrintTextDocument, 2},
        {u"CashInOutcome", u"НапечататьЧекВнесенияВыемки", &TMyClass::CashInOutcome, 3},
        {u"PrintXReport", u"НапечататьОтчетБезГашения", &TMyClass::PrintXReport, 2},
        {u"GetCurrentStatus", u"ПолучитьТекущееСостояние", &TMyClass::GetCurrentStatus, 5},
        {u"ReportCurrentStatusOfSettlements", u"ОтчетОТекущемСостоянииРасчетов",
         &TMyClass::ReportCurrentStatusOfSettlements, 3},
        {u"OpenCashDrawer", u"ОткрытьДенежныйЯщик", &TMyClass::ReportSuccess, 1},
        {u"GetLineLength", u"ПолучитьШиринуСтроки", &TMyClass::GetLineLength, 2},
    };
    // The class comes first because AddFunc works on the entry that RegisterClass returns.
    TClassReg* cls = classes.RegisterClass(&TMyClass::Create, u"TVestrel", u"TMyClass");
    for (const Row& row : rows) cls->AddFunc(row.name, row.localized, row.handler, row.params);
}

bool TMyClass::GetVersion(PV8Variant RetValue, PV8ParamArray, int32_t) {
    V8SetString(RetValue, fixed_text::kVersion);
    return true;
}

// All seven parameters are outputs. The description goes out twice, in Params[1] and as the return
// value.
bool TMyClass::GetDescription(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetString(&Params[0], fixed_text::kDriverName);
    V8SetString(&Params[1], fixed_text::kDriverDescription);
    V8SetString(&Params[2], fixed_text::kEquipmentKind);
    V8SetInt(&Params[3], fixed_text::kInterfaceRevision);
    V8SetBool(&Params[4], false);
    V8SetBool(&Params[5], false);
    V8SetString(&Params[6], "");
    V8SetString(RetValue, fixed_text::kDriverDescription);
    return true;
}

bool TMyClass::GetLastError(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetString(&Params[0], fixed_text::kNoErrors);
    V8SetInt(RetValue, 0);
    return true;
}

bool TMyClass::GetParameters(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // The document is kept as 16-bit text, so it is converted at each call, unlike the fixed texts
    // that are encoded at compile time.
    V8SetString(&Params[0], PlatformToAnsi(fixed_text::kSettingsDocument));
    V8SetBool(RetValue, true);
    return true;
}

// Only NPP is stored; any other name is ignored and still answered with true, so a host that sends
// further settings is not stopped. The new number takes effect at the next Open, which builds its
// file name from NPP.
bool TMyClass::SetParameter(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    if (V8ReadAString(Params[0]) == fixed_text::kSettingNPP) NPP = V8ReadInt(Params[1]);
    V8SetBool(RetValue, true);
    return true;
}

// For a name other than NPP nothing is written to RetValue, though the call itself still returns
// true.
bool TMyClass::GetParameter(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    if (V8ReadAString(Params[0]) == fixed_text::kSettingNPP) V8SetInt(RetValue, NPP);
    return true;
}

bool TMyClass::DeviceTest(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetString(&Params[0], fixed_text::kDeviceTestMessage);
    V8SetString(&Params[1], "");
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::GetAdditionalActions(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetString(&Params[0], "");
    V8SetBool(RetValue, true);
    return true;
}

// Params[0] is not read: the same document goes out whichever register is asked about, and no
// state file is opened.
bool TMyClass::GetDataKKT(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetString(&Params[1], fixed_text::kRegisterDataDocument);
    V8SetBool(RetValue, true);
    return true;
}

// Like GetDataKKT, ignores Params[0] and answers in Params[1], here with 48 for any register.
bool TMyClass::GetLineLength(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetInt(&Params[1], fixed_text::kLineLength);
    V8SetBool(RetValue, true);
    return true;
}

// Handles both Close and OpenCashDrawer, which have nothing to do here. It touches neither Params
// nor NPP, so after Close the object keeps its number and can be opened again without setting it.
bool TMyClass::ReportSuccess(PV8Variant RetValue, PV8ParamArray, int32_t) {
    V8SetBool(RetValue, true);
    return true;
}
