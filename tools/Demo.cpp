#include "Demo.h"

namespace {

// The documents the subsystem passes in. The register only numbers what it is
// given, so they are short.
const std::string kCashier =
    "str:<?xml version=\"1.0\" encoding=\"UTF-8\"?><InputParameters>"
    "<Parameters CashierName=\"Иванова А. П.\"/></InputParameters>";

std::string Receipt(int amount) {
    std::string sum = std::to_string(amount);
    return "str:<?xml version=\"1.0\" encoding=\"UTF-8\"?><CheckPackage>"
           "<Parameters CashierName=\"Иванова А. П.\" OperationType=\"1\" TaxVariant=\"0\"/>"
           "<Positions><FiscalString Name=\"Хлеб ржаной\" Quantity=\"1\" PriceWithDiscount=\"" +
           sum + "\" AmountWithDiscount=\"" + sum +
           "\" VATRate=\"none\"/></Positions><Payments Cash=\"" + sum +
           "\"/></CheckPackage>";
}

const std::string kCorrection =
    "str:<?xml version=\"1.0\" encoding=\"UTF-8\"?><CheckCorrectionPackage>"
    "<Parameters CashierName=\"Иванова А. П.\" OperationType=\"1\" TaxVariant=\"0\"/>"
    "<Payments Cash=\"10\"/></CheckCorrectionPackage>";

}  // namespace

std::vector<DemoStep> DemoSteps(int32_t registerNumber) {
    const std::string device = "int:" + std::to_string(registerNumber);
    return {
        {"GetVersion", {}},
        {"GetDescription", {}},
        {"GetParameters", {}},
        {"SetParameter", {"str:NPP", device}},
        {"Open", {}},
        {"GetDataKKT", {device}},
        {"OpenShift", {device, kCashier}},
        {"ProcessCheck", {device, "bool:false", Receipt(45)}},
        {"ProcessCheck", {device, "bool:false", Receipt(120)}},
        {"ProcessCheck", {device, "bool:true", Receipt(300)}},
        {"ProcessCorrectionCheck", {device, kCorrection}},
        {"CashInOutcome", {device, kCashier, "double:1500"}},
        {"GetCurrentStatus", {device}},
        {"CloseShift", {device, kCashier}},
        {"GetCurrentStatus", {device}},
        {"Close", {device}},
    };
}
