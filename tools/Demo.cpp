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
    const std::string cashier = "InputParameters=" + kCashier;
    return {
        {"GetVersion", {}},
        {"GetDescription", {}},
        {"GetParameters", {}},
        {"SetParameter", {"str:NPP", "int:" + std::to_string(registerNumber)}},
        {"Open", {}},
        {"GetDataKKT", {}},
        {"OpenShift", {cashier}},
        {"ProcessCheck", {"Electronically=bool:false", "CheckPackage=" + Receipt(45)}},
        {"ProcessCheck", {"Electronically=bool:false", "CheckPackage=" + Receipt(120)}},
        {"ProcessCheck", {"Electronically=bool:true", "CheckPackage=" + Receipt(300)}},
        {"ProcessCorrectionCheck", {"CheckCorrectionPackage=" + kCorrection}},
        {"CashInOutcome", {cashier, "Amount=double:1500"}},
        {"GetCurrentStatus", {}},
        {"CloseShift", {cashier}},
        {"GetCurrentStatus", {}},
        {"Close", {}},
    };
}
