// TMyClass: its method table and the handlers with fixed answers.
#include "Vestrel.h"

#include "../platform/platform.h"
#include "LibraryText.h"
#include "MethodTable.h"
#include "RevisionFaces.h"

namespace {

constexpr std::string_view kParametersInput[] = {"InputParameters"};
constexpr std::string_view kReceiptInputs[] = {"Electronically", "CheckPackage"};
// The package has a name of its own here, while the 3.x and 4.x tables call it CheckPackage.
constexpr std::string_view kCorrectionInputs[] = {"CheckCorrectionPackage"};
constexpr std::string_view kTextInputs[] = {"DocumentPackage"};
constexpr std::string_view kCashInputs[] = {"InputParameters", "Amount"};
constexpr std::string_view kOperationInputs[] = {"OperationType", "ParametersFiscal"};

using enum FaultSource;
// A row's place is the method's number for the host, so rows must not be reordered. GetDataKKT is
// ParameterRegister here, unlike in the later classes: its handler answers with a fixed document
// and reads no state, so Run has to look for the fault.
constexpr MethodRow<TMyClass> kMethods[] = {
    {"GetVersion", u"ПолучитьНомерВерсии", &TMyClass::GetVersion, 0},
    {"GetDescription", u"ПолучитьОписание", &TMyClass::GetDescription, 7},
    {"GetLastError", u"ОписаниеОшибки", &TMyClass::GetLastError, 1},
    {"GetParameters", u"ПолучитьПараметры", &TMyClass::GetParameters, 1},
    {"SetParameter", u"УстановитьПараметр", &TMyClass::SetParameter, 2},
    {"GetParameter", u"ПолучитьПараметр", &TMyClass::GetParameter, 1},
    {"Open", u"Подключить", &TMyClass::Open, 1, ObjectRegister},
    {"Close", u"Отключить", &TMyClass::Close, 1},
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

}  // namespace

void RegisterVestrel(TClassRegList& classes) {
    RegisterFace<TMyClass, kMethods>(classes, u"TMyClass");
    RegisterRevisionFaces(classes);
}

// Names come in table order, TMyClass's first. A method found in several tables appears once, with
// the localized name of the first table that can have a fault armed on it.
std::vector<DriverMethodName> ArmableMethods() {
    std::vector<DriverMethodName> names;
    AddArmable(kMethods, names);
    // Then those that only the later revisions have.
    AddRevisionArmable(names);
    return names;
}

// Turns the three expected exceptions into ordinary answers: RetValue becomes false, the error is
// stored for GetLastError, and the method returns true, so the host sees a completed call and not
// a broken one. Exceptions of other types pass through to the caller.
bool TMyClass::Run(const MethodRow<TMyClass>& row, PV8Variant RetValue, PV8ParamArray Params,
                   int32_t ParamCount) {
    // Set before the fault checks, so that they already describe this call if a check throws and
    // the refusal is recorded.
    calling_ = row.name;
    inputs_ = row.inputs;
    // Its refusals go to the archive of the object's register.
    bool byObject = row.faults == ObjectRegister || row.faults == ConnectedRegister;
    try {
        // Only these two sources are checked ahead of the handler. For OwnState and
        // ConnectedRegister the check belongs to the handler, and None has none.
        if (row.faults == ObjectRegister) FailIfArmedIn(ObjectStateFile());
        if (row.faults == ParameterRegister) FailIfArmedIn(StateFileOf(Params[0]));
        bool answered = (this->*row.handler)(RetValue, Params, ParamCount);
        // GetLastError must leave the error it has just reported. After any other handler that
        // returns, the stored error is cleared, so it tells only of the latest such call.
        if (row.name != "GetLastError") {
            errorCode_ = error_code::kNone;
            errorText_.clear();
        }
        return answered;
    } catch (const FaultFired& fault) {
        Fail(RetValue, Params, row.descriptionAt, error_code::kArmedFault, fault.text);
        RecordRefusal(Params, byObject);
    } catch (const RuleRefused& refused) {
        Fail(RetValue, Params, row.descriptionAt, refused.code, refused.text);
        RecordRefusal(Params, byObject, refused.rule);
    } catch (const StateRefused& refused) {
        // Unlike the two cases above, a refused state file leaves no refusal record. Its message
        // is UTF-8 and is widened for errorText_.
        Fail(RetValue, Params, row.descriptionAt, error_code::kStateRefused,
             Utf8ToUtf16(refused.what()));
    }
    return true;
}

void TMyClass::Fail(PV8Variant RetValue, PV8ParamArray Params, int descriptionAt, int32_t code,
                    std::u16string text) {
    // A class with a nonzero revision_, such as 3004, gets 16-bit text; revision 0 gets the text
    // through ToLibraryText. With descriptionAt at -1 no parameter is touched and the text is
    // found only through GetLastError.
    if (descriptionAt >= 0 && revision_ != 0) V8SetWString(&Params[descriptionAt], text);
    else if (descriptionAt >= 0) V8SetString(&Params[descriptionAt], ToLibraryText(text));
    V8SetBool(RetValue, false);
    errorCode_ = code;
    // Moved last, because the lines above still read the text.
    errorText_ = std::move(text);
}

bool TMyClass::GetVersion(PV8Variant RetValue, PV8ParamArray, int32_t) {
    V8SetString(RetValue, fixed_text::kVersion);
    return true;
}

// Fills seven separate outputs, where the later classes give one XML document. RetValue is the
// description text, not a success flag.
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
    // The settings document is the 16-bit text that the later classes hand out as it is, so it is
    // converted here.
    V8SetString(&Params[0], PlatformToAnsi(fixed_text::kSettingsDocument));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::SetParameter(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // Only the NPP setting has an effect; other names are accepted with true and ignored.
    if (V8ReadAString(Params[0]) == fixed_text::kSettingNPP) Serve(RegisterNumberIn(Params[1]));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass::GetParameter(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // Other names leave RetValue as the host passed it.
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

// Position 0 is not read here; Run has already used it to look for an armed fault.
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

// What is held belongs to the register served so far, so it is let go before NPP moves. With NPP
// at 1, Serve(1) keeps it and Serve(2) lets it go. Changes of register should come through here,
// not by setting NPP directly.
void TMyClass::Serve(int32_t number) {
    if (number != NPP) held_.LetGo();
    NPP = number;
}

// NPP keeps its number, so the object still points at the same register after closing. The
// identifier at position 0 is not looked at. The 4.x class also answers DisconnectEquipment with
// this method.
bool TMyClass::Close(PV8Variant RetValue, PV8ParamArray, int32_t) {
    held_.LetGo();
    V8SetBool(RetValue, true);
    return true;
}

// Serves OpenCashDrawer in every table. It cannot fail by itself; a failure comes only from the
// check that Run makes before it.
bool TMyClass::ReportSuccess(PV8Variant RetValue, PV8ParamArray, int32_t) {
    V8SetBool(RetValue, true);
    return true;
}
