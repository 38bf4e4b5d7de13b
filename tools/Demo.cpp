/*
 * Builds the method calls of a demo day on a fiscal register, each call a method name with its
 * arguments as typed strings, and readies the register's state file for them. DemoSteps picks one
 * of three builders by class name; the two newer ones share Receipts and Package, while the 2004
 * one has its own shorter XML. Nothing is called here: the lists are plain data, to be carried out
 * in order. PrepareDemo has to run before the steps of TMyClass4, because the outcome it arms
 * belongs to a marking code that MarkedSale sends for checking.
 */
#include "Demo.h"

#include "Marking.h"
#include "MarkingSession.h"
#include "StateStore.h"

namespace {

// The documents the subsystem passes in. The register only numbers what it is
// given, so they are short.
const std::string kCashier =
    "str:<?xml version=\"1.0\" encoding=\"UTF-8\"?><InputParameters>"
    "<Parameters CashierName=\"Иванова А. П.\"/></InputParameters>";

// The one amount fills the price, the position's total and the cash paid, so with a quantity of 1
// the receipt balances: 45 gives PriceWithDiscount, AmountWithDiscount and Cash of "45" each.
std::string Receipt(int amount) {
    std::string sum = std::to_string(amount);
    return "str:<?xml version=\"1.0\" encoding=\"UTF-8\"?><CheckPackage>"
           "<Parameters CashierName=\"Иванова А. П.\" OperationType=\"1\" TaxVariant=\"0\"/>"
           "<Positions><FiscalString Name=\"Хлеб ржаной\" Quantity=\"1\" PriceWithDiscount=\"" +
           sum + "\" AmountWithDiscount=\"" + sum +
           "\" VATRate=\"none\"/></Positions><Payments Cash=\"" + sum +
           "\"/></CheckPackage>";
}

// Unlike a receipt this package has no Positions, just a cash payment of 10.
const std::string kCorrection =
    "str:<?xml version=\"1.0\" encoding=\"UTF-8\"?><CheckCorrectionPackage>"
    "<Parameters CashierName=\"Иванова А. П.\" OperationType=\"1\" TaxVariant=\"0\"/>"
    "<Payments Cash=\"10\"/></CheckCorrectionPackage>";

// The order carries meaning: the register number is set before Open, and the receipts, the
// correction and the cash movement fall between OpenShift and CloseShift. GetCurrentStatus is
// asked on both sides of CloseShift. SetParameter's arguments have no name in front and so go by
// position, while the XML ones are given as name=type:value.
std::vector<DemoStep> Revision2004(int32_t registerNumber) {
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

// Revisions 3.x and 4.x: the platform passes 16-bit texts, and the packages
// carry the FFD 1.2 particulars of each position and every kind of payment.
const std::string kHeader = "wstr:<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Must stay below kHeader: constants of one source file are initialised from top to bottom, and
// this one copies kHeader's text. The "wstr:" type tag comes with the header, so the value can
// follow "InputParameters=" directly.
const std::string kCashierXml =
    kHeader + "<InputParameters><Parameters CashierName=\"Иванова А. П.\" "
              "CashierINN=\"7701234567\"/></InputParameters>";

// A sale of one loaf; `payment` the Payments attribute that takes the sum, and
// a correction's particulars in the attributes or the children of Parameters.
std::string Package(int amount, const std::string& payment, const std::string& attributes = "",
                    const std::string& children = "") {
    // Serves as price, total and payment alike, which keeps the package balanced at a quantity of
    // 1.
    std::string sum = std::to_string(amount);
    // All five payment attributes are written each time, and the one whose name equals `payment`
    // takes the sum. Package(120, "ElectronicPayment") gives Cash="0" ElectronicPayment="120" and
    // zeros for the other three. A misspelt kind would match none of them and leave the receipt
    // with nothing paid.
    auto paid = [&](const char* kind) {
        return std::string(kind) + "=\"" + (payment == kind ? sum : "0") + "\"";
    };
    // `attributes` is appended straight after a closing quote, so it must begin with a space. With
    // no children Parameters closes itself with "/>"; otherwise the children are wrapped and an
    // end tag follows.
    return kHeader + "<CheckPackage><Parameters CashierName=\"Иванова А. П.\" " +
           "CashierINN=\"7701234567\" OperationType=\"1\" TaxationSystem=\"0\"" + attributes +
           (children.empty() ? "/>" : ">" + children + "</Parameters>") +
           "<Positions><FiscalString Name=\"Хлеб ржаной\" Quantity=\"1\" PriceWithDiscount=\"" +
           sum + "\" AmountWithDiscount=\"" + sum +
           "\" DiscountAmount=\"0\" MeasureOfQuantity=\"0\" VATRate=\"none\" PaymentMethod=\"4\" "
           "CalculationSubject=\"1\"/></Positions><Payments " +
           paid("Cash") + " " + paid("ElectronicPayment") + " " + paid("PrePayment") + " " +
           paid("PostPayment") + " " + paid("Barter") + "/></CheckPackage>";
}

// The receipts, the same in both orders: in cash, by card, and one sent to the buyer.
std::vector<DemoStep> Receipts() {
    // The second argument of Package has to be spelt exactly like one of its payment attributes.
    // The sums 45, 120 and 300 are those of the 2004 session too.
    return {
        {"ProcessCheck", {"Electronically=bool:false", "CheckPackage=" + Package(45, "Cash")}},
        {"ProcessCheck",
         {"Electronically=bool:false", "CheckPackage=" + Package(120, "ElectronicPayment")}},
        {"ProcessCheck", {"Electronically=bool:true", "CheckPackage=" + Package(300, "Cash")}},
    };
}

// A correction of a sale left unrecorded, made on the register's own account:
// 4.x gives its basis in an element, 3.x in attributes.
const std::string kCorrectionData =
    "<CorrectionData Type=\"0\" Description=\"Продажа без чека\" Date=\"2026-12-20T00:00:00\" "
    "Number=\"1\"/>";
// The leading space is needed, as Package joins this to the attribute before it without a
// separator.
const std::string kCorrectionAttributes =
    " CorrectionType=\"0\" CorrectionBaseName=\"Продажа без чека\" "
    "CorrectionBaseDate=\"2026-12-20T00:00:00\" CorrectionBaseNumber=\"1\"";

// The demo's marked goods: one code that passes its check, and one armed
// invalid, which is left out of the sale after its check.
const std::string kValidCode = "010460123456789021vstrlDEMO0001\x1d" "93Ab12";
// The literal is split after \x1d because a hex escape swallows every hex digit that follows it,
// and "93Cd34" consists of nothing else. PrepareDemo arms this same constant, so the code armed
// and the code checked cannot drift apart.
const std::string kInvalidCode = "010460123456789021vstrlDEMO0002\x1d" "93Cd34";

// A code's check: the request, its result, the confirmation of `type`.
std::vector<DemoStep> CheckOf(const std::string& code, const std::string& guid, int type) {
    // The code travels in Base64 because it contains the control character 0x1D, which XML 1.0
    // does not allow in a document. The GUID is repeated in RequestKM and ConfirmKM;
    // GetProcessingKMResult carries none, so its place between them is what pairs it with the
    // request.
    return {
        {"RequestKM", {"RequestKM=" + kHeader + "<RequestKM GUID=\"" + guid + "\" MarkingCode=\"" +
                       EncodeBase64(code) + "\" PlannedStatus=\"1\" Quantity=\"1\"/>"}},
        {"GetProcessingKMResult", {}},
        {"ConfirmKM", {"GUID=wstr:" + guid, "ConfirmationType=int:" + std::to_string(type)}},
    };
}

// Both codes are checked one after the other inside the session opened first, and the sale comes
// last. The confirmation type is 0 for the code that is sold and 1 for the one left out.
std::vector<DemoStep> MarkedSale() {
    std::vector<DemoStep> steps = {{"OpenSessionRegistrationKM", {}}};
    // The returned vector lives until the loop ends, so its steps can be moved out instead of
    // copied.
    for (DemoStep& step : CheckOf(kValidCode, "vestrel-demo-1", 0)) steps.push_back(std::move(step));
    for (DemoStep& step : CheckOf(kInvalidCode, "vestrel-demo-2", 1)) steps.push_back(std::move(step));
    // Written out in full because Package takes whole amounts and has no place for a MarkingCode.
    // The price, the total and Cash must therefore be kept equal by hand, here 89.90, and the code
    // is encoded just as in its check.
    steps.push_back(
        {"ProcessCheck",
         {"Electronically=bool:false",
          "CheckPackage=" + kHeader + "<CheckPackage><Parameters CashierName=\"Иванова А. П.\" "
              "CashierINN=\"7701234567\" OperationType=\"1\" TaxationSystem=\"0\"/><Positions>"
              "<FiscalString Name=\"Молоко 3,2%\" Quantity=\"1\" PriceWithDiscount=\"89.90\" "
              "AmountWithDiscount=\"89.90\" DiscountAmount=\"0\" MeasureOfQuantity=\"0\" VATRate=\"10\" "
              "PaymentMethod=\"4\" CalculationSubject=\"33\" MarkingCode=\"" + EncodeBase64(kValidCode) +
              "\"/></Positions><Payments Cash=\"89.90\" ElectronicPayment=\"0\" PrePayment=\"0\" "
              "PostPayment=\"0\" Barter=\"0\"/></CheckPackage>"}});
    return steps;
}

// The register number goes inside the connection XML as the NPP parameter, where the older orders
// use SetParameter. The shift is open before the shared receipts and the marked sale are appended.
std::vector<DemoStep> Revision4(int32_t registerNumber) {
    const std::string cashier = "InputParameters=" + kCashierXml;
    std::vector<DemoStep> steps = {
        {"GetInterfaceRevision", {}},
        {"GetDescription", {}},
        {"EquipmentParameters", {"EquipmentTypeName=wstr:ККТ"}},
        {"ConnectEquipment",
         {"EquipmentTypeName=wstr:ККТ",
          "XMLParameters=" + kHeader + "<Settings><Parameter Name=\"NPP\" Value=\"" +
              std::to_string(registerNumber) + "\"/></Settings>"}},
        {"GetDataKKT", {}},
        {"GetLineLength", {}},
        {"GetCurrentStatus", {}},
        {"OpenShift", {cashier}},
    };
    for (DemoStep& receipt : Receipts()) steps.push_back(std::move(receipt));
    for (DemoStep& step : MarkedSale()) steps.push_back(std::move(step));
    // Kept apart from the first list because the shared steps go between the two. The correction
    // leaves the attributes empty and passes its basis as a child of Parameters. VESTREL_VERSION
    // has to be a string literal, since it is joined to its neighbours by literal concatenation.
    std::vector<DemoStep> rest = {
        {"ProcessCorrectionCheck",
         {"Electronically=bool:false", "CheckPackage=" + Package(10, "Cash", "", kCorrectionData)}},
        {"CashInOutcome", {cashier, "Amount=double:1500"}},
        {"PrintXReport", {cashier}},
        {"CloseShift", {cashier}},
        {"SetApplicationInformation",
         {"XMLApplicationParameters=" + kHeader + "<InputParameters><Parameters ApplicationName=\"vestrel-host demo\" "
                    "ApplicationVersion=\"" VESTREL_VERSION "\"/></InputParameters>"}},
        {"DisconnectEquipment", {}},
    };
    for (DemoStep& step : rest) steps.push_back(std::move(step));
    return steps;
}

// Has no marked sale and no ConnectEquipment: the number is set first and Open follows, as in the
// 2004 order, but with the 16-bit texts.
std::vector<DemoStep> Revision3(int32_t registerNumber) {
    const std::string cashier = "InputParameters=" + kCashierXml;
    std::vector<DemoStep> steps = {
        {"SetParameter", {"wstr:NPP", "int:" + std::to_string(registerNumber)}},
        {"Open", {}},
        {"GetDataKKT", {}},
        {"GetCurrentStatus", {}},
        {"OpenShift", {cashier}},
    };
    for (DemoStep& receipt : Receipts()) steps.push_back(std::move(receipt));
    // The basis goes in as attributes, so Parameters stays a self-closing element; this call also
    // has no Electronically argument, unlike the 4.x one.
    steps.push_back(
        {"ProcessCorrectionCheck", {"CheckPackage=" + Package(10, "Cash", kCorrectionAttributes)}});
    steps.push_back({"CloseShift", {cashier}});
    steps.push_back({"Close", {}});
    return steps;
}

}  // namespace

// The comparison is exact and case-sensitive, and a name that matches neither gets the 2004 order
// without an error: "tmyclass4" would too.
std::vector<DemoStep> DemoSteps(std::string_view className, int32_t registerNumber) {
    if (className == "TMyClass4") return Revision4(registerNumber);
    if (className == "TMyClass3") return Revision3(registerNumber);
    return Revision2004(registerNumber);
}

// Other classes return before the state file is opened, so their demo leaves it alone.
void PrepareDemo(std::string_view className, int32_t registerNumber) {
    if (className != "TMyClass4") return;
    StateFile state(StateFile::PathOf(registerNumber), StateFile::Access::Update);
    // A copy taken before arming; if the contents come out the same, the save is skipped.
    std::string before = state.Contents().Bytes();
    ArmOutcome(state.Contents(), CodeKey(kInvalidCode), {ArmedOutcome::Kind::Invalid});
    if (state.Contents().Bytes() != before) state.Save();
}
