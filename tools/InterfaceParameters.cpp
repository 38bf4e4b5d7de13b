/*
 * Answers which parameters an interface method takes, with their names, order and direction, from
 * tables built into the program. A lookup turns the class name into a list of tables, walks them
 * in order and returns the first entry whose method name matches. Methods that revisions share sit
 * in common tables, and those that differ sit in a table for their own revision. The tables are
 * function-local statics, built on first use and kept until the program ends, so the spans handed
 * out stay valid after the call.
 */
#include "InterfaceParameters.h"

#include <vector>

namespace {

constexpr ParamDirection In = ParamDirection::In;
constexpr ParamDirection Out = ParamDirection::Out;
constexpr ParamDirection InOut = ParamDirection::InOut;

// One table row. The views point at string literals, which outlive the table, while the vector
// owns the parameter list that a lookup exposes as a span.
struct MethodParameters {
    std::string_view method;
    std::vector<InterfaceParameter> parameters;
};

// What every revision names alike. The interface names outputs that this
// driver leaves alone all the same (OutputParameters of
// ReportCurrentStatusOfSettlements in 2004): a host passes them.
const std::vector<MethodParameters>& AllRevisions() {
    // Built once, on the first call, and const from then on. Callers hold spans into these
    // vectors, so a table must not be changed or rebuilt at run time. An empty list, as for
    // GetVersion, records a known method without parameters.
    static const std::vector<MethodParameters> table = {
        {"GetVersion", {}},
        {"GetLastError", {{"ErrorDescription", Out}}},
        {"GetParameters", {{"TableParameters", Out}}},
        {"SetParameter", {{"Name", In}, {"Value", In}}},
        {"GetParameter", {{"Name", In}}},
        {"Open", {{"DeviceID", Out}}},
        {"Close", {{"DeviceID", In}}},
        {"GetAdditionalActions", {{"TableActions", Out}}},
        {"GetDataKKT", {{"DeviceID", In}, {"TableParametersKKT", Out}}},
        {"OperationFN", {{"DeviceID", In}, {"OperationType", In}, {"ParametersFiscal", In}}},
        {"PrintTextDocument", {{"DeviceID", In}, {"DocumentPackage", In}}},
        {"CashInOutcome", {{"DeviceID", In}, {"InputParameters", In}, {"Amount", In}}},
        {"PrintXReport", {{"DeviceID", In}, {"InputParameters", In}}},
        {"ReportCurrentStatusOfSettlements",
         {{"DeviceID", In}, {"InputParameters", In}, {"OutputParameters", Out}}},
        {"OpenCashDrawer", {{"DeviceID", In}}},
        {"GetLineLength", {{"DeviceID", In}, {"LineLength", Out}}},
    };
    return table;
}

// Revision 2004, TMyClass's.
const std::vector<MethodParameters>& Revision2004() {
    // Single results come back here as separate outputs: OpenShift has five parameters, with
    // SessionNumber and DocumentNumber fourth and fifth, where the 3.x and 4.x row stops at three.
    // The order within a row is the argument's position, so moving a name would label the wrong
    // value.
    static const std::vector<MethodParameters> table = {
        {"GetDescription",
         {{"Name", Out}, {"Description", Out}, {"EquipmentType", Out}, {"InterfaceRevision", Out},
          {"IntegrationLibrary", Out}, {"MainDriverInstalled", Out}, {"DownloadURL", Out}}},
        {"DeviceTest", {{"Description", Out}, {"DemoModeIsActivated", Out}}},
        {"OpenShift",
         {{"DeviceID", In}, {"InputParameters", In}, {"OutputParameters", Out},
          {"SessionNumber", Out}, {"DocumentNumber", Out}}},
        {"CloseShift",
         {{"DeviceID", In}, {"InputParameters", In}, {"OutputParameters", Out},
          {"SessionNumber", Out}, {"DocumentNumber", Out}}},
        {"ProcessCheck",
         {{"DeviceID", In}, {"Electronically", In}, {"CheckPackage", In}, {"CheckNumber", Out},
          {"SessionNumber", Out}, {"FiscalSign", Out}, {"AddressSiteInspections", Out}}},
        {"ProcessCorrectionCheck",
         {{"DeviceID", In}, {"CheckCorrectionPackage", In}, {"CheckNumber", Out},
          {"SessionNumber", Out}, {"FiscalSign", Out}, {"AddressSiteInspections", Out}}},
        {"GetCurrentStatus",
         {{"DeviceID", In}, {"CheckNumber", Out}, {"SessionNumber", Out}, {"SessionState", Out},
          {"StatusParameters", Out}}},
    };
    return table;
}

// What revisions 3.x and 4.x name alike.
const std::vector<MethodParameters>& Revisions3And4() {
    // ProcessCorrectionCheck is left out of this shared table because its rows differ: for
    // TMyClass3 CheckPackage is the second parameter, for TMyClass4 Electronically is second and
    // CheckPackage third.
    static const std::vector<MethodParameters> table = {
        {"GetInterfaceRevision", {}},
        {"GetDescription", {{"DriverDescription", Out}}},
        {"DeviceTest", {{"TestResult", Out}, {"DemoModeActivated", Out}}},
        {"DoAdditionalAction", {{"ActionName", In}}},
        {"OpenShift", {{"DeviceID", In}, {"InputParameters", In}, {"OutputParameters", Out}}},
        {"CloseShift", {{"DeviceID", In}, {"InputParameters", In}, {"OutputParameters", Out}}},
        {"GetCurrentStatus",
         {{"DeviceID", In}, {"InputParameters", In}, {"OutputParameters", Out}}},
        {"ProcessCheck",
         {{"DeviceID", In}, {"Electronically", In}, {"CheckPackage", In},
          {"DocumentOutputParameters", Out}}},
        {"PrintCheckCopy", {{"DeviceID", In}, {"CheckNumber", In}}},
        {"OpenSessionRegistrationKM", {{"DeviceID", In}}},
        {"CloseSessionRegistrationKM", {{"DeviceID", In}}},
        {"RequestKM", {{"DeviceID", In}, {"RequestKM", In}, {"RequestKMResult", Out}}},
        {"GetProcessingKMResult",
         {{"DeviceID", In}, {"ProcessingKMResult", Out}, {"RequestStatus", Out}}},
        {"ConfirmKM", {{"DeviceID", In}, {"GUID", In}, {"ConfirmationType", In}}},
    };
    return table;
}

// Holds the one row in which TMyClass3 departs from what it shares with TMyClass4.
const std::vector<MethodParameters>& Revision3() {
    static const std::vector<MethodParameters> table = {
        {"ProcessCorrectionCheck",
         {{"DeviceID", In}, {"CheckPackage", In}, {"DocumentOutputParameters", Out}}},
    };
    return table;
}

// Directions cannot be worked out from position: EquipmentAutoSetup takes ShowWindow and Timeout
// as inputs after an output, and ConnectEquipment's DeviceID goes both ways.
const std::vector<MethodParameters>& Revision4() {
    static const std::vector<MethodParameters> table = {
        {"ProcessCorrectionCheck",
         {{"DeviceID", In}, {"Electronically", In}, {"CheckPackage", In},
          {"DocumentOutputParameters", Out}}},
        {"GetLocalizationPattern", {{"LocalizationPattern", Out}}},
        {"SetLocalization", {{"LanguageCode", In}, {"LocalizationPattern", In}}},
        {"EquipmentParameters", {{"EquipmentTypeName", In}, {"DriverParameters", Out}}},
        {"ConnectEquipment",
         {{"DeviceID", InOut}, {"EquipmentTypeName", In}, {"XMLParameters", In}}},
        {"DisconnectEquipment", {{"DeviceID", In}}},
        {"EquipmentTest",
         {{"EquipmentTypeName", In}, {"XMLParameters", In}, {"TestResult", Out},
          {"DemoModeActivated", Out}}},
        {"EquipmentAutoSetup",
         {{"EquipmentTypeName", In}, {"XMLParameters", In}, {"XMLConnectionParameters", Out},
          {"ShowWindow", In}, {"Timeout", In}}},
        {"SetApplicationInformation", {{"XMLApplicationParameters", In}}},
    };
    return table;
}

// A class's tables, its own first.
std::vector<const std::vector<MethodParameters>*> TablesOf(std::string_view className) {
    // The comparison is exact, case included. No method stands in two tables of one class at
    // present, so the order starts to matter when a row is added to override a shared one.
    if (className == "TMyClass") return {&Revision2004(), &AllRevisions()};
    if (className == "TMyClass3") return {&Revision3(), &Revisions3And4(), &AllRevisions()};
    if (className == "TMyClass4") return {&Revision4(), &Revisions3And4(), &AllRevisions()};
    // An unknown class gets no tables, so the lookup finds nothing instead of failing.
    return {};
}

}  // namespace

// ProcessCheck under TMyClass3 misses in Revision3(), then matches in Revisions3And4() and gives
// four parameters. The list of tables is a temporary, but it holds pointers to the statics, so the
// returned span does not depend on it.
std::span<const InterfaceParameter> InterfaceParameters(std::string_view className,
                                                        std::string_view method) {
    for (const std::vector<MethodParameters>* table : TablesOf(className))
        for (const MethodParameters& entry : *table)
            if (entry.method == method) return entry.parameters;
    // The same empty span as for a method listed without parameters; the result alone does not
    // tell the two apart.
    return {};
}

const char* DirectionName(ParamDirection direction) {
    switch (direction) {
        case ParamDirection::In: return "in";
        case ParamDirection::Out: return "out";
        case ParamDirection::InOut: return "in/out";
    }
    // Reached only by a value outside the three enumerators, such as one made by a cast, so that
    // this path returns a string too.
    return "";
}
