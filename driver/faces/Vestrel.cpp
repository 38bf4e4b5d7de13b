// The driver class, its method table and the handlers with fixed answers.
#include "Vestrel.h"

#include <span>
#include <utility>

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "Faults.h"
#include "FixedTexts.h"
#include "LibraryText.h"
#include "Rules.h"
#include "StateStore.h"

namespace {

// Where a fault on a method is looked for: not at all, in the state file of
// the object's NPP or of the register in position 0 before the handler runs,
// or by the handler itself in the state it reads anyway (position 0's).
enum class FaultSource { None, ObjectRegister, ParameterRegister, OwnState };

struct MethodRow {
    std::string_view name;
    const char16_t* localized;
    decltype(&TMyClass::GetVersion) handler;
    int32_t params;
    FaultSource faults = FaultSource::None;
    // The position that receives a failure's text, if any.
    int descriptionAt = -1;
    // The names of the inputs that its records keep, positions 1 on.
    std::span<const std::string_view> inputs = {};
};

constexpr std::string_view kParametersInput[] = {"InputParameters"};
constexpr std::string_view kReceiptInputs[] = {"Electronically", "CheckPackage"};
constexpr std::string_view kCorrectionInputs[] = {"CheckCorrectionPackage"};
constexpr std::string_view kTextInputs[] = {"DocumentPackage"};
constexpr std::string_view kCashInputs[] = {"InputParameters", "Amount"};
constexpr std::string_view kOperationInputs[] = {"OperationType", "ParametersFiscal"};

using enum FaultSource;
constexpr MethodRow kMethods[] = {
    {"GetVersion", u"ПолучитьНомерВерсии", &TMyClass::GetVersion, 0},
    {"GetDescription", u"ПолучитьОписание", &TMyClass::GetDescription, 7},
    {"GetLastError", u"ОписаниеОшибки", &TMyClass::GetLastError, 1},
    {"GetParameters", u"ПолучитьПараметры", &TMyClass::GetParameters, 1},
    {"SetParameter", u"УстановитьПараметр", &TMyClass::SetParameter, 2},
    {"GetParameter", u"ПолучитьПараметр", &TMyClass::GetParameter, 1},
    {"Open", u"Подключить", &TMyClass::Open, 1, ObjectRegister},
    {"Close", u"Отключить", &TMyClass::ReportSuccess, 1},
    {"DeviceTest", u"ТестУстройства", &TMyClass::DeviceTest, 2, ObjectRegister, 0},
    {"GetAdditionalActions", u"ПолучитьДополнительныеДействия", &TMyClass::GetAdditionalActions,
     1},
    {"GetDataKKT", u"ПолучитьПараметрыККТ", &TMyClass::GetDataKKT, 2, ParameterRegister},
    {"OperationFN", u"ОперацияФН", &TMyClass::OperationFN, 3, ParameterRegister, -1,
     kOperationInputs},
    {"OpenShift", u"ОткрытьСмену", &TMyClass::OpenShift, 5, OwnState, -1, kParametersInput},
    {"CloseShift", u"ЗакрытьСмену", &TMyClass::CloseShift, 5, OwnState, -1, kParametersInput},
    {"ProcessCheck", u"СформироватьЧек", &TMyClass::ProcessCheck, 7, OwnState, -1,
     kReceiptInputs},
    {"ProcessCorrectionCheck", u"СформироватьЧекКоррекции", &TMyClass::ProcessCorrectionCheck, 6,
     OwnState, -1, kCorrectionInputs},
    {"PrintTextDocument", u"НапечататьТекстовыйДокумент", &TMyClass::PrintTextDocument, 2,
     ParameterRegister, -1, kTextInputs},
    {"CashInOutcome", u"НапечататьЧекВнесенияВыемки", &TMyClass::CashInOutcome, 3,
     ParameterRegister, -1, kCashInputs},
    {"PrintXReport", u"НапечататьОтчетБезГашения", &TMyClass::PrintXReport, 2,
     ParameterRegister, -1, kParametersInput},
    {"GetCurrentStatus", u"ПолучитьТекущееСостояние", &TMyClass::GetCurrentStatus, 5, OwnState},
    {"ReportCurrentStatusOfSettlements", u"ОтчетОТекущемСостоянииРасчетов",
     &TMyClass::ReportCurrentStatusOfSettlements, 3, ParameterRegister, -1, kParametersInput},
    {"OpenCashDrawer", u"ОткрытьДенежныйЯщик", &TMyClass::ReportSuccess, 1, ParameterRegister},
    {"GetLineLength", u"ПолучитьШиринуСтроки", &TMyClass::GetLineLength, 2},
};

template <size_t... Row>
void AddMethods(TClassReg& cls, std::index_sequence<Row...>) {
    (cls.AddFunc(std::u16string(kMethods[Row].name.begin(), kMethods[Row].name.end()),
                 kMethods[Row].localized, &TMyClass::Answer<Row>, kMethods[Row].params),
     ...);
}

}  // namespace

void RegisterVestrel(TClassRegList& classes) {
    TClassReg* cls = classes.RegisterClass(&TMyClass::Create, u"TVestrel", u"TMyClass");
    AddMethods(*cls, std::make_index_sequence<std::size(kMethods)>());
}

std::vector<DriverMethodName> ArmableMethods() {
    std::vector<DriverMethodName> names;
    for (const MethodRow& row : kMethods)
        if (row.faults != None) names.push_back({row.name, row.localized});
    return names;
}

template <size_t Row>
bool TMyClass::Answer(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount) {
    constexpr const MethodRow& row = kMethods[Row];
    calling_ = row.name;
    inputs_ = row.inputs;
    try {
        if constexpr (row.faults == ObjectRegister) FailIfArmedIn(ObjectStateFile());
        if constexpr (row.faults == ParameterRegister) FailIfArmedIn(StateFileOf(Params[0]));
        bool answered = (this->*row.handler)(RetValue, Params, ParamCount);
        if constexpr (row.handler != &TMyClass::GetLastError) {
            errorCode_ = error_code::kNone;
            errorText_.clear();
        }
        return answered;
    } catch (const FaultFired& fault) {
        Fail(RetValue, Params, row.descriptionAt, error_code::kArmedFault, fault.text);
        RecordRefusal(Params, row.faults == ObjectRegister);
    } catch (const RuleRefused& refused) {
        Fail(RetValue, Params, row.descriptionAt, refused.code, refused.text);
        RecordRefusal(Params, false);
    } catch (const StateRefused& refused) {
        Fail(RetValue, Params, row.descriptionAt, error_code::kStateRefused,
             Utf8ToUtf16(refused.what()));
    }
    return true;
}

void TMyClass::Fail(PV8Variant RetValue, PV8ParamArray Params, int descriptionAt, int32_t code,
                    std::u16string text) {
    if (descriptionAt >= 0) V8SetString(&Params[descriptionAt], ToLibraryText(text));
    V8SetBool(RetValue, false);
    errorCode_ = code;
    errorText_ = std::move(text);
}

bool TMyClass::GetVersion(PV8Variant RetValue, PV8ParamArray, int32_t) {
    V8SetString(RetValue, fixed_text::kVersion);
    return true;
}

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
    if (errorCode_ == error_code::kNone) V8SetString(&Params[0], fixed_text::kNoErrors);
    else V8SetString(&Params[0], ToLibraryText(errorText_));
    V8SetInt(RetValue, errorCode_);
    return true;
}

bool TMyClass::GetParameters(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetString(&Params[0], PlatformToAnsi(fixed_text::kSettingsDocument));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::SetParameter(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    if (V8ReadAString(Params[0]) == fixed_text::kSettingNPP) NPP = V8ReadInt(Params[1]);
    V8SetBool(RetValue, true);
    return true;
}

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

bool TMyClass::GetDataKKT(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetString(&Params[1], fixed_text::kRegisterDataDocument);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::GetLineLength(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    V8SetInt(&Params[1], fixed_text::kLineLength);
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::ReportSuccess(PV8Variant RetValue, PV8ParamArray, int32_t) {
    V8SetBool(RetValue, true);
    return true;
}
