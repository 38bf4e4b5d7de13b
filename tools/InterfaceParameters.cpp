#include "InterfaceParameters.h"

#include <vector>

namespace {

constexpr ParamDirection In = ParamDirection::In;
constexpr ParamDirection Out = ParamDirection::Out;

struct MethodParameters {
    std::string_view method;
    std::vector<InterfaceParameter> parameters;
};

// The interface names outputs that this driver leaves alone all the same
// (OutputParameters of ReportCurrentStatusOfSettlements): a host passes them.
const std::vector<MethodParameters>& Table() {
    static const std::vector<MethodParameters> table = {
        {"GetVersion", {}},
        {"GetDescription",
         {{"Name", Out}, {"Description", Out}, {"EquipmentType", Out}, {"InterfaceRevision", Out},
          {"IntegrationLibrary", Out}, {"MainDriverInstalled", Out}, {"DownloadURL", Out}}},
        {"GetLastError", {{"ErrorDescription", Out}}},
        {"GetParameters", {{"TableParameters", Out}}},
        {"SetParameter", {{"Name", In}, {"Value", In}}},
        {"GetParameter", {{"Name", In}}},
        {"Open", {{"DeviceID", Out}}},
        {"Close", {{"DeviceID", In}}},
        {"DeviceTest", {{"Description", Out}, {"DemoModeIsActivated", Out}}},
        {"GetAdditionalActions", {{"TableActions", Out}}},
        {"GetDataKKT", {{"DeviceID", In}, {"TableParametersKKT", Out}}},
        {"OperationFN", {{"DeviceID", In}, {"OperationType", In}, {"ParametersFiscal", In}}},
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
        {"PrintTextDocument", {{"DeviceID", In}, {"DocumentPackage", In}}},
        {"CashInOutcome", {{"DeviceID", In}, {"InputParameters", In}, {"Amount", In}}},
        {"PrintXReport", {{"DeviceID", In}, {"InputParameters", In}}},
        {"GetCurrentStatus",
         {{"DeviceID", In}, {"CheckNumber", Out}, {"SessionNumber", Out}, {"SessionState", Out},
          {"StatusParameters", Out}}},
        {"ReportCurrentStatusOfSettlements",
         {{"DeviceID", In}, {"InputParameters", In}, {"OutputParameters", Out}}},
        {"OpenCashDrawer", {{"DeviceID", In}}},
        {"GetLineLength", {{"DeviceID", In}, {"LineLength", Out}}},
    };
    return table;
}

}  // namespace

std::span<const InterfaceParameter> InterfaceParameters(std::string_view method) {
    for (const MethodParameters& entry : Table())
        if (entry.method == method) return entry.parameters;
    return {};
}

const char* DirectionName(ParamDirection direction) {
    return direction == ParamDirection::In ? "in" : "out";
}
