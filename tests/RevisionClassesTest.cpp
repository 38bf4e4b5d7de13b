// TMyClass3 and TMyClass4 through our host, in the orders of calls that the
// applications use: every text out is 16-bit, every XML output reads with the
// receipt model's reader and holds what the register did.
#include <filesystem>
#include <set>

#include "ArchiveLines.h"
#include "LocalTime.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "TestText.h"
#include "Xml.h"
#include "platform.h"
#include "unicode.h"

namespace {

// A package of one operation type: positions of these amounts, paid so.
std::u16string Package(int operation, std::vector<std::string> amounts, std::string payments,
                       std::string extra = "") {
    // The pieces are joined as they stand, without escaping, so amounts, payments and extra must
    // already be valid XML. extra lands inside Parameters, which is where a correction's
    // CorrectionData goes; payments is the attribute text of the Payments element, quotes
    // included.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CheckPackage><Parameters"
                      " CashierName=\"Иванова\" OperationType=\"" + std::to_string(operation) +
                      "\" TaxationSystem=\"0\">" + extra + "</Parameters><Positions>";
    for (const std::string& amount : amounts)
        xml += "<FiscalString Name=\"Чай\" Quantity=\"1\" PriceWithDiscount=\"" + amount +
               "\" AmountWithDiscount=\"" + amount + "\" VATRate=\"none\"/>";
    return Utf8ToUtf16(xml + "</Positions><Payments " + payments + "/></CheckPackage>");
}

const std::string kCorrectionData =
    "<CorrectionData Type=\"0\" Number=\"5\" Description=\"Сбой\" Date=\"2026-12-20T00:00:00\"/>";

// A text output: 16-bit, whatever the code page.
::testing::AssertionResult IsWide(const V8Variant& value) {
    if (V8TypeOf(value) == VTYPE_PWSTR) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "type " << V8TypeOf(value) << " is no 16-bit text";
}

// The XML document of a text output.
XmlElement Document(const V8Variant& value) {
    // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function that returns
    // void. After a failure the parser's message and the whole text are in the report, and the
    // caller goes on with whatever root was read.
    EXPECT_TRUE(IsWide(value));
    XmlDocument xml = ParseXml(Utf16ToUtf8(WideOf(value)));
    EXPECT_TRUE(xml.wellFormed) << xml.error << ": " << Utf16ToUtf8(WideOf(value));
    return xml.root;
}

// A missing attribute fails the test but yields an empty text, so the caller's comparisons go on
// instead of reading through a null pointer.
std::string Value(const XmlElement& element, std::string_view name) {
    const std::string* value = element.Attribute(name);
    EXPECT_TRUE(value) << "no " << name << " on " << element.name;
    return value ? *value : std::string();
}

int64_t Number(const XmlElement& element, std::string_view name) {
    // The leading 0 lets a missing attribute read as 0, where std::stoll would throw on an empty
    // text; "10000" becomes "010000" and is still 10000 in base ten. It suits numbers without a
    // sign only: a minus after the 0 would end the reading there.
    return std::stoll("0" + Value(element, name));
}

// The values of OutputParameters and DocumentOutputParameters: the root's
// first child, Parameters.
XmlElement Parameters(const V8Variant& value, std::string_view root) {
    XmlElement document = Document(value);
    EXPECT_EQ(document.name, root);
    // Checked before the first child is used, because the list may be empty. The empty element
    // returned makes each later Value call report its own missing attribute rather than crash.
    if (document.children.empty() || document.children[0].name != "Parameters") {
        ADD_FAILURE() << root << " has no Parameters first";
        return {};
    }
    return document.children[0];
}

bool IsTime(const std::string& text) { return LocalTimeSeconds(text).has_value(); }

bool Digits(const std::string& text, size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789") == std::string::npos;
}

// The tenth digit must be the weighted sum of the first nine, modulo 11 and then modulo 10, so
// that a remainder of 10 counts as 0. For 7707083893 the sum is 14+28+0+21+0+72+12+48+72 = 267,
// 267 % 11 is 3, and the last digit is 3. Digits goes first: it guarantees the ten characters that
// the indexes rely on.
bool ValidInn(const std::string& inn) {
    static constexpr int kWeights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    if (!Digits(inn, 10)) return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += kWeights[i] * (inn[static_cast<size_t>(i)] - '0');
    return sum % 11 % 10 == inn[9] - '0';
}

// One driver object of a class, on registers in a folder of the test's own.
struct Revision {
    explicit Revision(const char16_t* className) : s(TestLibrary(), className) {}
    TestSession s;

    // The register's number goes in as 16-bit text for TMyClass3 and TMyClass4; the tests pass it
    // to TMyClass as an integer.
    V8Variant Id(int32_t number) { return s.Wide(Utf8ToUtf16(std::to_string(number))); }
    CallResult Call(std::u16string_view name, std::vector<V8Variant> params) {
        return s.Call(name, std::move(params));
    }
    // A call that must succeed with true.
    CallResult Done(std::u16string_view name, std::vector<V8Variant> params) {
        CallResult call = Call(name, std::move(params));
        // The message is evaluated only when the check fails, so GetLastError is not called after
        // a success and can't disturb the order of calls under test.
        EXPECT_TRUE(call.ok && IsBool(call.ret, true)) << Utf16ToUtf8(name) << ": " << LastError();
        return call;
    }
    // GetLastError returns the code and writes the text to its only parameter, so it goes through
    // Call: Done would take a code for a failure.
    int32_t LastErrorCode() {
        CallResult call = Call(u"GetLastError", {HostEmpty()});
        EXPECT_TRUE(IsWide(call.params[0]));
        return call.ret.lVal;
    }
    std::string LastError() {
        CallResult call = Call(u"GetLastError", {HostEmpty()});
        return Utf16ToUtf8(WideOf(call.params[0]));
    }
    XmlElement Status(int32_t number) {
        CallResult call = Done(u"GetCurrentStatus", {Id(number), s.Wide(u""), HostEmpty()});
        return Parameters(call.params[2], "OutputParameters");
    }
    XmlElement RegisterData(int32_t number) {
        CallResult call = Done(u"GetDataKKT", {Id(number), HostEmpty()});
        XmlElement document = Document(call.params[1]);
        EXPECT_EQ(document.name, "TableParametersKKT");
        return document;
    }
    // A receipt's DocumentOutputParameters.
    XmlElement Receipt(int32_t number, std::u16string package) {
        CallResult call = Done(u"ProcessCheck", {Id(number), HostBool(false), s.Wide(package), HostEmpty()});
        return Parameters(call.params[3], "DocumentOutputParameters");
    }
};

// The journal is named by the register's number alone, so records of different classes on one
// register come back in one list, in the order they were written.
std::vector<std::string> Records(const TempProfile& profile, int32_t number) {
    return ArchiveLines(profile.StateFolder() / ("Vestrel_" + std::to_string(number) + ".journal"));
}

// The counts of CountersOperationType1..4 as "checks/amount/corrections/amount".
std::vector<std::string> Counts(const V8Variant& output) {
    XmlElement document = Document(output);
    std::vector<std::string> counts;
    // Child 0 is Parameters, so the counters begin at 1 and the index doubles as the operation
    // type: children[2] must be CountersOperationType2.
    for (size_t i = 1; i < document.children.size(); ++i) {
        const XmlElement& counters = document.children[i];
        EXPECT_EQ(counters.name, "CountersOperationType" + std::to_string(i));
        const XmlElement& p = counters.children.at(0);
        counts.push_back(Value(p, "CheckCount") + "/" + Value(p, "TotalChecksAmount") + "/" +
                         Value(p, "CorrectionCheckCount") + "/" +
                         Value(p, "TotalCorrectionChecksAmount"));
    }
    return counts;
}

TEST(RevisionClasses, EachClassHasItsTableByBothNames) {
    struct Case {
        const char16_t* className;
        const char16_t* english;
        const char16_t* russian;
        v8long params;
    };
    // The correction is where the two tables differ under one name: TMyClass3 takes 3 parameters,
    // TMyClass4 takes 4, with a boolean after the register's number.
    const Case cases[] = {
        {u"TMyClass3", u"GetInterfaceRevision", u"ПолучитьРевизиюИнтерфейса", 0},
        {u"TMyClass3", u"ProcessCheck", u"СформироватьЧек", 4},
        {u"TMyClass3", u"ProcessCorrectionCheck", u"СформироватьЧекКоррекции", 3},
        {u"TMyClass3", u"RequestKM", u"ЗапросКМ", 3},
        {u"TMyClass4", u"ProcessCorrectionCheck", u"СформироватьЧекКоррекции", 4},
        {u"TMyClass4", u"ConnectEquipment", u"ПодключитьОборудование", 3},
        {u"TMyClass4", u"EquipmentAutoSetup", u"АвтонастройкаОборудования", 5},
        {u"TMyClass4", u"SetApplicationInformation", u"УстановитьИнформациюПриложения", 1},
    };
    for (const Case& c : cases) {
        TestSession s(TestLibrary(), c.className);
        v8long method = s.Method(c.english);
        // A negative index means an unknown name. Without this check two unknown names could
        // compare equal in the next line and pass.
        EXPECT_GE(method, 0) << Utf16ToUtf8(c.english);
        EXPECT_EQ(s.Method(c.russian), method) << Utf16ToUtf8(c.russian);
        EXPECT_EQ(s.object.GetNParams(method), c.params) << Utf16ToUtf8(c.english);
        EXPECT_TRUE(s.object.HasRetVal(method));
    }
    TestSession three(TestLibrary(), u"TMyClass3"), four(TestLibrary(), u"TMyClass4");
    EXPECT_EQ(three.object.GetNMethods(), 31);
    EXPECT_EQ(four.object.GetNMethods(), 39);
    EXPECT_LT(three.Method(u"ConnectEquipment"), 0) << "4.x only";
}

// TMyClass's fixed answers, as 16-bit text.
TEST(RevisionClasses, FixedAnswersIn16BitText) {
    TempProfile profile;
    const std::u16string_view healthy = u"Устройство работает в штатном режиме, полет нормальный.";
    for (const char16_t* className : {u"TMyClass3", u"TMyClass4"}) {
        Revision r(className);
        CallResult last = r.Call(u"GetLastError", {HostEmpty()});
        EXPECT_TRUE(IsInt(last.ret, 0));
        EXPECT_TRUE(IsWide(last.params[0]));
        EXPECT_EQ(WideOf(last.params[0]), u"Нет ошибок");
        CallResult test = r.Done(u"DeviceTest", {HostEmpty(), HostEmpty()});
        EXPECT_TRUE(IsWide(test.params[0]));
        EXPECT_EQ(WideOf(test.params[0]), healthy);
    }
    Revision four(u"TMyClass4");
    CallResult test = four.Done(u"EquipmentTest", {four.s.Wide(u"ККТ"), four.s.Wide(u"<Settings/>"),
                                                   HostEmpty(), HostEmpty()});
    EXPECT_TRUE(IsWide(test.params[2]));
    EXPECT_EQ(WideOf(test.params[2]), healthy);
}

// Document numbers run through the whole test: opening 1, five receipts 2 to 6, the settlements
// report 7, closing 8. The cash movements, the X report and the application's information take
// none, yet leave records. A step added or moved here shifts the expected numbers below it.
TEST(RevisionClasses, TheEquipmentLibrarysOrderOnTMyClass4) {
    TempProfile profile;
    Revision four(u"TMyClass4");
    CallResult revision = four.Call(u"GetInterfaceRevision", {});
    EXPECT_TRUE(IsInt(revision.ret, 4005));

    XmlElement description = Document(four.Done(u"GetDescription", {HostEmpty()}).params[0]);
    EXPECT_EQ(description.name, "DriverDescription");
    EXPECT_EQ(Value(description, "EquipmentType"), "ККТ");
    EXPECT_EQ(Value(description, "IsEmulator"), "true");
    EXPECT_EQ(Value(description, "LocalizationSupported"), "true");
    EXPECT_EQ(Value(description, "AutoSetup"), "true");

    EXPECT_EQ(Document(four.Done(u"EquipmentParameters", {four.s.Wide(u"ККТ"), HostEmpty()}).params[1]).name,
              "Settings");
    // Position 0 is both input and output: it goes in empty and returns the number that NPP has in
    // the settings, here 3. Later calls name the register by this number.
    CallResult connected = four.Done(
        u"ConnectEquipment", {four.s.Wide(u""), four.s.Wide(u"ККТ"),
                              four.s.Wide(u"<Settings><Parameter Name=\"NPP\" Value=\"3\"/></Settings>")});
    EXPECT_EQ(WideOf(connected.params[0]), u"3");

    XmlElement data = four.RegisterData(3);
    EXPECT_TRUE(Digits(Value(data, "KKTNumber"), 16));
    EXPECT_TRUE(Digits(Value(data, "FNSerialNumber"), 16));
    EXPECT_TRUE(ValidInn(Value(data, "INN"))) << Value(data, "INN");
    EXPECT_EQ(Value(data, "FFDVersionFN"), "1.2");
    EXPECT_EQ(Value(data, "FFDVersionKKT"), "1.2");
    EXPECT_EQ(Value(data, "IsMarking"), "true");
    EXPECT_EQ(Value(data, "IsVendingMachine"), "false");
    EXPECT_TRUE(IsTime(Value(data, "DateTime")));
    EXPECT_TRUE(IsInt(four.Done(u"GetLineLength", {four.Id(3), HostEmpty()}).params[1], 48));
    // ShiftState is 1 for a closed shift and 2 for an open one; a shift past a day reads 3, as a
    // later test shows.
    EXPECT_EQ(Number(four.Status(3), "ShiftState"), 1);

    XmlElement opened = Parameters(
        four.Done(u"OpenShift", {four.Id(3), four.s.Wide(u""), HostEmpty()}).params[2], "OutputParameters");
    EXPECT_EQ(Number(opened, "ShiftState"), 2);
    EXPECT_EQ(Number(opened, "ShiftNumber"), 1);
    EXPECT_EQ(Number(opened, "CheckNumber"), 1);

    // Worked by hand: cash in 100 (150 less 50 change) - 30 + 40 - 70 + 500 - 20 = 520.
    std::vector<XmlElement> receipts;
    receipts.push_back(four.Receipt(3, Package(1, {"60", "40"}, "Cash=\"150\"")));
    receipts.push_back(four.Receipt(3, Package(1, {"250"}, "ElectronicPayment=\"250\"")));
    receipts.push_back(four.Receipt(3, Package(2, {"30"}, "Cash=\"30\"")));
    CallResult correction = four.Done(
        u"ProcessCorrectionCheck",
        {four.Id(3), HostBool(false), four.s.Wide(Package(1, {"40"}, "Cash=\"40\"", kCorrectionData)),
         HostEmpty()});
    receipts.push_back(Parameters(correction.params[3], "DocumentOutputParameters"));
    // An 8-bit package reads as a 16-bit one.
    std::string purchase = Utf16ToUtf8(Package(3, {"70"}, "Cash=\"70\""));
    CallResult eight = four.Done(u"ProcessCheck", {four.Id(3), HostBool(false),
                                                   four.s.Text(FixedText(purchase)), HostEmpty()});
    receipts.push_back(Parameters(eight.params[3], "DocumentOutputParameters"));
    four.Done(u"CashInOutcome", {four.Id(3), four.s.Wide(u""), HostDouble(500)});
    four.Done(u"CashInOutcome", {four.Id(3), four.s.Wide(u""), HostDouble(-20)});
    four.Done(u"PrintXReport", {four.Id(3), four.s.Wide(u"")});

    std::set<std::string> signs;
    for (size_t i = 0; i < receipts.size(); ++i) {
        const XmlElement& r = receipts[i];
        // The opening took document 1, so the receipt at index 0 is document 2.
        // ShiftClosingCheckNumber counts receipts within the shift and starts at 1 for the same
        // receipt.
        EXPECT_EQ(Number(r, "CheckNumber"), static_cast<int64_t>(i) + 2);
        EXPECT_EQ(Number(r, "ShiftClosingCheckNumber"), static_cast<int64_t>(i) + 1);
        EXPECT_EQ(Number(r, "ShiftNumber"), 1);
        EXPECT_TRUE(Digits(Value(r, "FiscalSign"), 10)) << Value(r, "FiscalSign");
        EXPECT_EQ(Value(r, "PrintError"), "false");
        EXPECT_EQ(Value(r, "AddressSiteInspections"), "www.nalog.gov.ru");
        EXPECT_TRUE(IsTime(Value(r, "DateTime")));
        signs.insert(Value(r, "FiscalSign"));
    }
    EXPECT_EQ(signs.size(), receipts.size()) << "no two fiscal signs alike";

    CallResult status = four.Done(u"GetCurrentStatus", {four.Id(3), four.s.Wide(u""), HostEmpty()});
    XmlElement now = Parameters(status.params[2], "OutputParameters");
    EXPECT_EQ(Value(now, "CashBalance"), "520.00");
    EXPECT_EQ(Number(now, "CheckNumber"), 6);
    EXPECT_EQ(Number(now, "DocumentsCounter"), 6);
    EXPECT_EQ(Number(now, "ShiftClosingCheckNumber"), 5);
    EXPECT_EQ(Number(now, "BacklogDocumentsCounter"), 0);
    EXPECT_EQ(Value(now, "FNError"), "false");
    EXPECT_TRUE(IsTime(Value(now, "FNValidityDate")));
    // Type 1 holds the sales of 100 and 250, and its correction of 40 is counted apart, not within
    // 350. Type 2 is the return of 30, type 3 the purchase of 70, and type 4 saw nothing.
    EXPECT_EQ(Counts(status.params[2]),
              (std::vector<std::string>{"2/350.00/1/40.00", "1/30.00/0/0.00", "1/70.00/0/0.00",
                                        "0/0.00/0/0.00"}));

    XmlElement settlements = Parameters(
        four.Done(u"ReportCurrentStatusOfSettlements", {four.Id(3), four.s.Wide(u""), HostEmpty()}).params[2],
        "OutputParameters");
    EXPECT_EQ(Number(settlements, "CheckNumber"), 7);
    EXPECT_TRUE(signs.insert(Value(settlements, "FiscalSign")).second);
    XmlElement closed = Parameters(
        four.Done(u"CloseShift", {four.Id(3), four.s.Wide(u""), HostEmpty()}).params[2], "OutputParameters");
    EXPECT_EQ(Number(closed, "ShiftState"), 1);
    EXPECT_EQ(Number(closed, "CheckNumber"), 8);
    four.Done(u"SetApplicationInformation",
              {four.s.Wide(u"<ApplicationInformation ApplicationName=\"Розница\"/>")});
    four.Done(u"DisconnectEquipment", {four.Id(3)});

    std::vector<std::string> records = Records(profile, 3);
    // Eight numbered documents plus two cash movements, the X report and the application's
    // information make 12. Connecting, disconnecting and the queries write nothing.
    ASSERT_EQ(records.size(), 12u);
    for (const std::string& line : records) {
        EXPECT_NE(line.find("\"revision\":4005"), std::string::npos) << line;
        bool numbered = line.find("\"doc\":") != std::string::npos;
        // Comparing two booleans checks both ways at once: a numbered record must carry the
        // identity and an unnumbered one must not.
        EXPECT_EQ(line.find("\"identity\":{\"CompanyName\":") != std::string::npos, numbered) << line;
        if (numbered) {
            EXPECT_EQ(line.find("\"fiscalSign\":\"00010101\""), std::string::npos) << line;
        }
    }
    EXPECT_NE(records.back().find("\"kind\":\"application\""), std::string::npos) << records.back();
}

// Three classes work on register 5 and the numbers must form one sequence: TMyClass3 opens with 1,
// sells with 2 and corrects with 3, TMyClass takes 4, TMyClass4 takes 5, and TMyClass3 closes with
// 6.
TEST(RevisionClasses, TheThreeOrderOnTMyClass3AndNumbersRunOnAcrossClasses) {
    TempProfile profile;
    Revision three(u"TMyClass3");
    EXPECT_TRUE(IsInt(three.Call(u"GetInterfaceRevision", {}).ret, 3004));
    // 8-bit and 16-bit inputs read alike.
    three.Done(u"SetParameter", {three.s.Text("NPP"), three.s.Text("5")});
    // NPP has to be set first: Open has no input for the number and returns the one set.
    EXPECT_EQ(WideOf(three.Done(u"Open", {HostEmpty()}).params[0]), u"5");
    XmlElement data = three.RegisterData(5);
    EXPECT_EQ(data.Attribute("IsVendingMachine"), nullptr) << "4.x only";
    EXPECT_EQ(Number(three.Status(5), "ShiftState"), 1);
    three.Done(u"OpenShift", {three.Id(5), three.s.Wide(u""), HostEmpty()});
    EXPECT_EQ(Number(three.Receipt(5, Package(1, {"10"}, "Cash=\"10\"")), "CheckNumber"), 2);
    CallResult correction = three.Done(
        u"ProcessCorrectionCheck",
        {three.Id(5), three.s.Wide(Package(1, {"5"}, "Cash=\"5\"", kCorrectionData)), HostEmpty()});
    EXPECT_EQ(Number(Parameters(correction.params[2], "DocumentOutputParameters"), "CheckNumber"), 3);

    // TMyClass and TMyClass4 on the same register number on.
    TestSession two;
    std::vector<V8Variant> receipt(7, HostEmpty());
    receipt[0] = HostInt(5);
    CallResult old = two.Call(u"ProcessCheck", std::move(receipt));
    EXPECT_TRUE(IsInt(old.params[3], 4));
    Revision four(u"TMyClass4");
    EXPECT_EQ(Number(four.Receipt(5, Package(1, {"1"}, "Cash=\"1\"")), "CheckNumber"), 5);

    // This object has not seen documents 4 and 5, yet it must hand out 6, so the count has to come
    // from the register's state and not from the object.
    XmlElement closed = Parameters(
        three.Done(u"CloseShift", {three.Id(5), three.s.Wide(u""), HostEmpty()}).params[2], "OutputParameters");
    EXPECT_EQ(Number(closed, "CheckNumber"), 6);
    three.Done(u"Close", {three.Id(5)});

    std::vector<std::string> records = Records(profile, 5);
    // One record per document; setting the parameter, opening and closing the connection and the
    // queries write none. The indexes below need all six.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[3].find("\"revision\""), std::string::npos) << "TMyClass's as ever: " << records[3];
    EXPECT_NE(records[4].find("\"revision\":4005"), std::string::npos);
    EXPECT_NE(records[5].find("\"revision\":3004"), std::string::npos);
}

// The test does not wait a day but moves the shift's opening time back in the state file. State 3
// is reported from the age alone, before any rule is written; the receipt is refused once
// ShiftLength is there too.
TEST(RevisionClasses, AShiftPastADayIsStateThreeAndRefusesReceiptsUnderShiftLength) {
    TempProfile profile;
    Revision three(u"TMyClass3");
    three.Done(u"OpenShift", {three.Id(7), three.s.Wide(u""), HostEmpty()});
    EXPECT_EQ(Number(three.Status(7), "ShiftState"), 2);
    std::string state = ReadBytes(profile.StateFile(7)).value_or("");
    size_t at = state.find("ShiftOpened=");
    ASSERT_NE(at, std::string::npos) << "kept without the rule: " << state;
    std::string dayAgo = LocalTimeText(*LocalTimeSeconds(PlatformLocalTime()) - 25 * 3600);
    // 12 is the length of "ShiftOpened=". The new time, 25 hours or 90000 seconds back, must be as
    // long as the old one, so that the replacement covers it exactly and the line end after it
    // stays.
    state.replace(at + 12, dayAgo.size(), dayAgo);
    WriteBytes(profile.StateFile(7), state);
    EXPECT_EQ(Number(three.Status(7), "ShiftState"), 3);

    WriteBytes(profile.StateFile(7), state + "[RULES]\r\nShiftLength=1\r\n");
    CallResult refused = three.Call(u"ProcessCheck", {three.Id(7), HostBool(false),
                                                      three.s.Wide(Package(1, {"1"}, "Cash=\"1\"")), HostEmpty()});
    EXPECT_TRUE(IsBool(refused.ret, false));
    EXPECT_EQ(three.LastErrorCode(), 5);
    // Closing must stay possible in a shift that is too long, or the register could not leave it.
    XmlElement closed = Parameters(
        three.Done(u"CloseShift", {three.Id(7), three.s.Wide(u""), HostEmpty()}).params[2], "OutputParameters");
    EXPECT_EQ(Number(closed, "ShiftState"), 1);
}

// CashBalance is the drawer that the rule CashDrawer keeps, for every class.
TEST(RevisionClasses, CashBalanceIsTheDrawerOfTheRuleCashDrawer) {
    TempProfile profile;
    Revision four(u"TMyClass4");
    four.Done(u"OpenShift", {four.Id(9), four.s.Wide(u""), HostEmpty()});
    // The rule is added once the shift is open and before any cash has moved, so the drawer is
    // empty and paying out 10 is refused with code 7.
    WriteBytes(profile.StateFile(9),
               ReadBytes(profile.StateFile(9)).value_or("") + "[RULES]\r\nCashDrawer=1\r\n");
    CallResult refused = four.Call(u"CashInOutcome", {four.Id(9), four.s.Wide(u""), HostDouble(-10)});
    EXPECT_TRUE(IsBool(refused.ret, false));
    EXPECT_EQ(four.LastErrorCode(), 7);
    four.Done(u"CashInOutcome", {four.Id(9), four.s.Wide(u""), HostDouble(50)});
    four.Receipt(9, Package(2, {"30"}, "Cash=\"30\""));
    // 50 paid in less 30 paid back for the return leaves 20, which is also why TMyClass can't pay
    // out 30 below.
    EXPECT_EQ(Value(four.Status(9), "CashBalance"), "20.00");
    TestSession two;
    CallResult old = two.Call(u"CashInOutcome", {HostInt(9), HostEmpty(), HostDouble(-30)});
    EXPECT_TRUE(IsBool(old.ret, false)) << "the same drawer for TMyClass";
}

TEST(RevisionClasses, DocumentsThatDoNotReadAreRefusedWhateverTheRules) {
    TempProfile profile;
    Revision four(u"TMyClass4");
    // The open shift is what the last checks look at: the refused CloseShift must leave it open
    // and the refused receipts must not go past document 1.
    four.Done(u"OpenShift", {four.Id(2), four.s.Wide(u""), HostEmpty()});
    struct Case {
        const char16_t* method;
        int at;  // the document's position
        const char16_t* document;
        int count;
    };
    // Broken XML is not the only cause: the third document is well formed but has neither
    // positions nor payments, and an empty text, which OpenShift accepts for its input, is refused
    // as a receipt.
    const Case cases[] = {
        {u"ProcessCheck", 2, u"not XML at all", 4},
        {u"ProcessCheck", 2, u"", 4},
        {u"ProcessCheck", 2, u"<CheckPackage><Parameters OperationType=\"1\"/></CheckPackage>", 4},
        {u"ProcessCorrectionCheck", 2, u"<CheckPackage><Positions>", 4},
        {u"GetCurrentStatus", 1, u"<InputParameters", 3},
        {u"CloseShift", 1, u"<a></b>", 3},
        {u"OperationFN", 2, u"&", 3},
        {u"ConnectEquipment", 2, u"<Settings>", 3},
        {u"SetApplicationInformation", 0, u"<<", 1},
    };
    for (const Case& c : cases) {
        std::vector<V8Variant> params(static_cast<size_t>(c.count), HostEmpty());
        std::u16string_view method = c.method;
        // Position 0 depends on the method: ConnectEquipment has the number as an output,
        // SetApplicationInformation has its document there, and the rest expect the register's
        // number.
        if (method == u"ConnectEquipment") params[0] = four.s.Wide(u"");
        else if (method != u"SetApplicationInformation") params[0] = four.Id(2);
        if (method == u"OperationFN") params[1] = HostInt(1);
        params[static_cast<size_t>(c.at)] = four.s.Wide(c.document);
        CallResult call = four.Call(c.method, std::move(params));
        EXPECT_TRUE(call.ok && IsBool(call.ret, false)) << Utf16ToUtf8(c.method);
        EXPECT_EQ(four.LastErrorCode(), 13) << Utf16ToUtf8(c.method) << ": " << four.LastError();
    }
    XmlElement status = four.Status(2);
    EXPECT_EQ(Number(status, "CheckNumber"), 1) << "nothing numbered";
    EXPECT_EQ(Number(status, "ShiftState"), 2) << "the shift still open";
    std::vector<std::string> records = Records(profile, 2);
    size_t refused = 0;
    for (const std::string& line : records)
        if (line.find("\"kind\":\"refused\"") != std::string::npos &&
            line.find("\"code\":13") != std::string::npos && line.find("\"revision\":4005") != std::string::npos)
            ++refused;
    // SetApplicationInformation's and ConnectEquipment's go to the object's register.
    EXPECT_EQ(refused, std::size(cases) - 2);
}

TEST(RevisionClasses, NumbersRunOnPastTheWrapOfTMyClass) {
    TempProfile profile;
    // The state file is written before any driver call, so the test has to make the folder itself.
    std::filesystem::create_directories(profile.StateFolder());
    WriteBytes(profile.StateFile(8), "[MAIN]\r\nCurrentCheck=9999\r\n");
    Revision four(u"TMyClass4");
    EXPECT_EQ(Number(four.Receipt(8, Package(1, {"1"}, "Cash=\"1\"")), "CheckNumber"), 10000);
    TestSession two;
    std::vector<V8Variant> receipt(7, HostEmpty());
    receipt[0] = HostInt(8);
    EXPECT_TRUE(IsInt(two.Call(u"ProcessCheck", std::move(receipt)).params[3], 1)) << "TMyClass wraps";
    // 2147483647 is the largest 32-bit signed number, so there is no next one to give. The call
    // must fail with code 15 and leave every byte of the file as it was, or a later call could
    // repeat a number.
    WriteBytes(profile.StateFile(8), "[MAIN]\r\nCurrentCheck=2147483647\r\n");
    CallResult last = four.Call(u"ProcessCheck", {four.Id(8), HostBool(false),
                                                   four.s.Wide(Package(1, {"1"}, "Cash=\"1\"")),
                                                   HostEmpty()});
    EXPECT_TRUE(IsBool(last.ret, false)) << "the last number is not handed out again";
    EXPECT_EQ(four.LastErrorCode(), 15);
    EXPECT_EQ(ReadBytes(profile.StateFile(8)).value_or(""), "[MAIN]\r\nCurrentCheck=2147483647\r\n");
}

TEST(RevisionClasses, TheRegistersDataAndStorageFromItsStateFile) {
    TempProfile profile;
    Revision three(u"TMyClass3");
    XmlElement first = three.RegisterData(1);
    XmlElement second = three.RegisterData(2);
    // The test has written no state for either register, so these are the values given by default,
    // and they must differ between registers 1 and 2.
    for (std::string_view key : {"INN", "KKTNumber", "FNSerialNumber", "KKTSerialNumber"})
        EXPECT_NE(Value(first, key), Value(second, key)) << key << ": each register's own";
    EXPECT_TRUE(ValidInn(Value(second, "INN")));

    three.Done(u"OpenShift", {three.Id(1), three.s.Wide(u""), HostEmpty()});
    std::string state = ReadBytes(profile.StateFile(1)).value_or("");
    // "FirstUse=" is 9 characters long and the time after it 19, as in 2026-12-20T00:00:00. It
    // must have been written by now, since the validity date checked below is counted from it.
    std::string firstUse = state.substr(state.find("FirstUse=") + 9, 19);
    ASSERT_TRUE(IsTime(firstUse)) << state;
    // With its mark, a UTF-8 file on every system. A backlog 30 days old would
    // block the receipt below.
    std::string backlogSince = LocalTimeText(*LocalTimeSeconds(PlatformLocalTime()) - 3 * 86400);
    // The old state stays in front, FirstUse included, and the new sections follow it. The
    // company's name holds quotes and an ampersand, so it has to survive both the XML output and
    // the JSON record.
    WriteBytes(profile.StateFile(1),
               "\xEF\xBB\xBF" + state + "[REGISTER]\r\nCompanyName=ООО \"Тест & Ко\"\r\nINN=7707083893\r\n"
                       "[STORAGE]\r\nBacklogDocumentsCounter=1\r\n"
                       "BacklogDocumentFirstDateTime=" + backlogSince + "\r\nFNOverflow=true\r\n");
    XmlElement data = three.RegisterData(1);
    EXPECT_EQ(Value(data, "CompanyName"), "ООО \"Тест & Ко\"");
    EXPECT_EQ(Value(data, "INN"), "7707083893");
    XmlElement status = three.Status(1);
    EXPECT_EQ(Number(status, "BacklogDocumentsCounter"), 1);
    EXPECT_EQ(Number(status, "BacklogDocumentFirstNumber"), 1);
    EXPECT_EQ(Value(status, "BacklogDocumentFirstDateTime"), backlogSince);
    EXPECT_EQ(Value(status, "FNOverflow"), "true");
    EXPECT_EQ(Value(status, "FNFail"), "false");
    // Valid for 13 months from the first use.
    int year = std::stoi(firstUse.substr(0, 4)), month = std::stoi(firstUse.substr(5, 2)) + 13;
    std::string validity = Value(status, "FNValidityDate");
    // Taking 1 off before dividing keeps December in its own year. A first use in 2026-12 gives
    // month 12 + 13 = 25: the year is 2026 + 24 / 12 = 2028 and the month 24 % 12 + 1 = 1, January
    // 2028.
    EXPECT_EQ(std::stoi(validity.substr(0, 4)), year + (month - 1) / 12) << validity;
    EXPECT_EQ(std::stoi(validity.substr(5, 2)), (month - 1) % 12 + 1) << validity;

    CallResult receipt = three.Done(u"ProcessCheck", {three.Id(1), HostBool(false),
                                                      three.s.Wide(Package(1, {"1"}, "Cash=\"1\"")), HostEmpty()});
    std::vector<std::string> records = Records(profile, 1);
    // In the archive the quotes in the name are escaped with backslashes and the ampersand stays
    // as it is; the INN is the one from the file.
    EXPECT_NE(records.back().find("\"CompanyName\":\"ООО \\\"Тест & Ко\\\"\",\"INN\":\"7707083893\""),
              std::string::npos)
        << records.back();
}

}  // namespace
