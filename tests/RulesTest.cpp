// The rules of section RULES, written by hand as a tester would: a refused
// call fails as an armed fault's does, leaves the state file as it was and a
// record in the archive, and the register numbers on from where it stood.
#include <string>

#include "ArchiveLines.h"
#include "ExpectedAnswer.h"
#include "IniFile.h"
#include "LocalTime.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "TestText.h"
#include "platform.h"
#include "unicode.h"

namespace {

// Runs driver calls on one register whose state file the tests write by hand, with a section RULES
// that turns checks on. Register joins a test profile with a driver session; its ExpectRefused and
// Succeeds make the call that an Operation describes, and the tests then read back the last error,
// the state file and the archive. A test sets its scene in the state file and the next call picks
// it up from there, so writing must come before calling.
constexpr int32_t kRegister = 2;

std::string JsonEscaped(std::string text) {
    // at moves on by 2, past the backslash and the quote, or the same quote would be found again
    // without end. Only quotes are escaped, so the text must hold no backslashes or control
    // characters.
    for (size_t at = 0; (at = text.find('"', at)) != text.npos; at += 2) text.insert(at, 1, '\\');
    return text;
}

std::string HoursAgo(int hours) {
    return LocalTimeText(*LocalTimeSeconds(PlatformLocalTime()) - int64_t{hours} * 3600);
}

// A state at document 41 of shift 3, open or not, under the rules given.
std::string State(bool open, const std::string& rules, const std::string& main = "") {
    // main goes in under MAIN and RULES stays last, so each argument must end its own lines and a
    // caller can append a further section. Status 2 is an open shift and 1 a closed one.
    return "[MAIN]\r\nCurrentSmena=3\r\nCurrentCheck=41\r\nStatus=" + std::string(open ? "2" : "1") +
           "\r\n" + main + "[RULES]\r\n" + rules;
}

// Positions count from 0. The methods lay out their parameters differently, so the helpers take
// the places from here. An operation whose package is -1 must not be given one, for the value
// serves as an index.
struct Operation {
    const char16_t* name;
    int document;     // where it hands out the next document number, or -1
    int package = -1;  // where it takes its package, if it has one
};
const Operation kOpenShift{u"OpenShift", 4};
const Operation kCloseShift{u"CloseShift", 4};
const Operation kReceipt{u"ProcessCheck", 3, 2};
const Operation kCorrection{u"ProcessCorrectionCheck", 2, 1};
const Operation kCash{u"CashInOutcome", -1};
// Its amount given, as a text, where a receipt's package goes.
const Operation kCashOf{u"CashInOutcome", -1, 2};

// A sale (or another operation) of one position of 50.00, paid as given.
std::string Sale(const std::string& name, const std::string& cash, const std::string& operation = "1") {
    // The one position is worth 50.00 whatever the payment, so cash decides the case: "40" is
    // short by 10, "80" leaves 30 of change. The name goes in unescaped.
    return "<CheckPackage><Parameters OperationType=\"" + operation +
           "\"/><Positions><FiscalString Name=\"" + name +
           "\" Quantity=\"1\" PriceWithDiscount=\"50\" AmountWithDiscount=\"50\" VATRate=\"none\"/>"
           "</Positions><Payments Cash=\"" + cash + "\"/></CheckPackage>";
}

// WithProfile comes first among the bases because bases are built in that order: the profile must
// exist before the session starts, and it goes away after it.
struct Register : WithProfile, TestSession {
    Register() { std::filesystem::create_directories(profile.StateFolder()); }
    std::filesystem::path File() const { return profile.StateFile(kRegister); }
    std::vector<std::string> Archive() const {
        return ArchiveLines(profile.StateFolder() / ("Vestrel_" + std::to_string(kRegister) + ".journal"));
    }
    void ExpectLastError(int32_t code, std::string_view utf8) {
        // ::Text is the free function; a plain Text would be looked up in the class and find the
        // session's member.
        EXPECT_TRUE(ExpectAnswer(*this, u"GetLastError", {Int(code), {{0, ::Text(FixedText(utf8))}}}));
    }
    // Result false, nothing written, the file as it was.
    // A package in 8-bit text, in the library's own encoding.
    V8Variant Package(const std::string& utf8) { return Text(FixedText(utf8)); }
    void ExpectRefused(const Operation& m, int32_t code, std::string_view utf8,
                       const std::string& package = "") {
        // Read as an optional, so a file that was absent before must be absent afterwards too.
        std::optional<std::string> before = ReadBytes(File());
        std::vector<std::pair<int, V8Variant>> inputs = {{0, HostInt(kRegister)}};
        if (!package.empty()) inputs.push_back({m.package, Package(package)});
        EXPECT_TRUE(ExpectAnswer(*this, m.name, {Bool(false), {}}, inputs));
        ExpectLastError(code, utf8);
        EXPECT_EQ(ReadBytes(File()), before);
    }
    CallResult Succeeds(const Operation& m, const std::string& package = "") {
        std::vector<V8Variant> params(static_cast<size_t>(object.GetNParams(Method(m.name))),
                                      HostEmpty());
        params[0] = HostInt(kRegister);
        if (!package.empty()) params[static_cast<size_t>(m.package)] = Package(package);
        CallResult got = Call(m.name, params);
        EXPECT_TRUE(got.ok && IsBool(got.ret, true)) << Utf16ToUtf8(m.name);
        return got;
    }
};

// Each case runs twice: under its rule, where the call must fail and leave one record, and with
// the rule switched off in the same state, where it must go through. The second run shows that the
// rule alone was the reason.
TEST(Rules, EachRefusalHasItsCodeAndTextAndTheRegisterNumbersOn) {
    const std::string order = "ShiftOrder=1\r\n";
    // Small letters and blanks around the sign: the key must still be recognised as ShiftLength.
    const std::string length = "shiftlength = 1\r\n";
    const std::string old = "ShiftOpened=" + HoursAgo(25) + "\r\n";
    const std::string check = "ReceiptCheck=1\r\n";
    const std::string drawer = "CashDrawer=1\r\n";
    const std::string fifty = "ShiftCash=5000\r\n";  // kopecks
    struct Case {
        const char* what;
        Operation method;
        std::string state;
        int32_t code;
        const char* text;
        std::string package = "";
    };
    // Several cases sit right at a limit. ShiftCash=5000 is 50.00, so -50.01 is one kopeck too
    // much, and 4999 is one kopeck short of a return of 50.00. With no ShiftCash at all the drawer
    // counts as empty and even -0.01 is refused. Where two things are wrong, only the first is
    // told: the empty name before the short payment, the closed shift before the receipt.
    const Case cases[] = {
        {"a second shift", kOpenShift, State(true, order), 3, "Смена уже открыта"},
        {"closing no shift", kCloseShift, State(false, order), 4, "Смена не открыта"},
        {"a receipt on no shift", kReceipt, State(false, order), 4, "Смена не открыта"},
        {"a correction on no shift", kCorrection, State(false, order), 4, "Смена не открыта"},
        {"cash on no shift", kCash, State(false, order), 4, "Смена не открыта"},
        {"a receipt after 24 hours", kReceipt, State(true, length, old), 5, "Смена превысила 24 часа"},
        {"a correction after 24 hours", kCorrection, State(true, length, old), 5,
         "Смена превысила 24 часа"},
        {"cash after 24 hours", kCash, State(true, length, old), 5, "Смена превысила 24 часа"},
        {"a receipt paid short", kReceipt, State(true, check), 6,
         "Чек не принят: оплата 40.00 меньше итога 50.00", Sale("Хлеб", "40")},
        {"the first finding, with its position", kReceipt, State(true, check), 6,
         "Чек не принят: позиция 1: пустое наименование", Sale("", "40")},
        {"a correction of no known operation", kCorrection, State(true, check), 6,
         "Чек не принят: неизвестный тип операции \"9\"",
         "<CheckCorrectionPackage><Parameters OperationType=\"9\"/><Payments Cash=\"1\"/>"
         "</CheckCorrectionPackage>"},
        {"the shift before the receipt", kReceipt, State(false, order + check), 4,
         "Смена не открыта", Sale("Хлеб", "40")},
        {"a package beyond what is read", kReceipt, State(true, check), 6,
         "Чек не принят: документ больше читаемого: более 4 МиБ или 16384 элементов и атрибутов",
         [] {
             // 16384 children and the root make 16385 elements, one above the limit, while the
             // text of some 64 KiB stays far below 4 MiB; the count alone causes the refusal.
             std::string many;
             for (int i = 0; i < 16384; ++i) many += "<a/>";
             return "<CheckPackage>" + many + "</CheckPackage>";
         }()},
        {"cash of less than a kopeck", kCashOf, State(true, check), 6,
         "Чек не принят: внесение или выплата суммы \"0.001\"", "0.001"},
        {"cash beyond the range", kCashOf, State(true, check), 6,
         "Чек не принят: сумма \"1e300\" вне диапазона копеек", "1e300"},
        {"cash out beyond the drawer", kCashOf, State(true, drawer, fifty), 7,
         "Недостаточно наличных в кассе", "-50.01"},
        {"cash out of a drawer not kept", kCashOf, State(true, drawer), 7,
         "Недостаточно наличных в кассе", "-0.01"},
        {"a return paying out beyond the drawer", kReceipt, State(true, drawer, "ShiftCash=4999\r\n"), 7,
         "Недостаточно наличных в кассе", Sale("Хлеб", "50", "2")},
        {"a purchase paying out beyond the drawer", kReceipt, State(true, drawer, "ShiftCash=4999\r\n"), 7,
         "Недостаточно наличных в кассе", Sale("Лом", "50", "3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register r;
        WriteBytes(r.File(), c.state);
        r.ExpectRefused(c.method, c.code, c.text, c.package);
        std::vector<std::string> archive = r.Archive();
        ASSERT_EQ(archive.size(), 1u);
        // The head stops before the contents of input, which differ from case to case. The rule's
        // name is chosen from the code: 7 CashDrawer, 6 ReceiptCheck, 5 ShiftLength, and 3 and 4
        // both ShiftOrder.
        std::string head = R"({"kind":"refused","register":2,"time":"T","shift":3,"method":")" +
                           Utf16ToUtf8(c.method.name) + R"(","code":)" + std::to_string(c.code) +
                           R"(,"reason":")" + JsonEscaped(c.text) + R"(","rule":")" +
                           (c.code == 7 ? "CashDrawer" : c.code == 6 ? "ReceiptCheck" : c.code == 5 ? "ShiftLength" : "ShiftOrder") +
                           R"(","input":{")";
        EXPECT_EQ(archive[0].substr(0, head.size()), head);

        // Without the rule the same call is made, with the next number.
        std::string off = c.state;
        // Each key listed ends in its 1, so the last character is the one to replace:
        // "ShiftOrder=1" becomes "ShiftOrder=0" and the rest of the state stays. Keys that the
        // state lacks are skipped.
        for (std::string key : {"ShiftOrder=1", "shiftlength = 1", "ReceiptCheck=1", "CashDrawer=1"})
            if (size_t at = off.find(key); at != off.npos) off.replace(at + key.size() - 1, 1, "0");
        WriteBytes(r.File(), off);
        CallResult next = r.Succeeds(c.method, c.package);
        // State starts from document 41, so the next one is 42. Cash movements have document -1
        // and hand out no number.
        if (c.method.document >= 0) {
            EXPECT_TRUE(IsInt(next.params[c.method.document], 42));
        }
        // A success clears the error that the refusal left.
        r.ExpectLastError(0, "Нет ошибок");
    }
}

TEST(Rules, WhatTheyAllowAndWhatIsOff) {
    const std::string all = "ShiftOrder=1\r\nShiftLength=1\r\nShiftCounters=1\r\n";
    struct Case {
        const char* what;
        Operation method;
        std::string state;
        std::string package = "";
    };
    // A shift is too long only when its opening time can be read and lies over 24 hours back:
    // without the time, or with "yesterday" in its place, receipts go on. Closing goes through
    // even at 25 hours.
    const Case cases[] = {
        {"a receipt without findings", kReceipt, State(true, all + "ReceiptCheck=1\r\n"),
         Sale("Хлеб", "50")},
        {"a receipt in 16-bit text", kReceipt, State(true, "ReceiptCheck=1\r\n"), ""},
        {"closing a shift of 25 hours", kCloseShift, State(true, all, "ShiftOpened=" + HoursAgo(25) + "\r\n")},
        {"a receipt at 23 hours", kReceipt, State(true, all, "ShiftOpened=" + HoursAgo(23) + "\r\n")},
        {"no opening time", kReceipt, State(true, all)},
        {"an unreadable one", kReceipt, State(true, all, "ShiftOpened=yesterday\r\n")},
        {"0 is off", kOpenShift, State(true, "ShiftOrder=0\r\n")},
        {"only 1 is on", kReceipt, State(false, "ShiftOrder=yes\r\n")},
        {"another section's key", kReceipt, "[MAIN]\r\nStatus=1\r\n[FAULTS]\r\nShiftOrder=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register r;
        WriteBytes(r.File(), c.state);
        // An empty package on a method that takes one stands for the 16-bit sale, so the other
        // receipt cases without a package go this way too, not just the one named for it.
        if (c.package.empty() && c.method.package >= 0) {
            std::vector<V8Variant> params(7, HostEmpty());
            params[0] = HostInt(kRegister);
            params[2] = r.Wide(Utf8ToUtf16(Sale("Ёлка «зелёная»", "50")));
            CallResult got = r.Call(c.method.name, params);
            EXPECT_TRUE(got.ok && IsBool(got.ret, true));
        } else {
            r.Succeeds(c.method, c.package);
        }
    }
}

// Both the fault and the rule would refuse this receipt. The fault, armed for one call, answers
// first with code 1; once it is used up, the same call gets the rule's code 4, and the archive
// keeps the two in that order.
TEST(Rules, AnArmedFaultGoesFirst) {
    Register r;
    WriteBytes(r.File(), State(false, "ShiftOrder=1\r\n") + "[FAULTS]\r\nProcessCheck=1;" +
                             Win1251("Нет бумаги") + "\r\n");
    EXPECT_TRUE(ExpectAnswer(r, u"ProcessCheck", {Bool(false), {}}, {{0, HostInt(kRegister)}}));
    r.ExpectLastError(1, "Нет бумаги");
    r.ExpectRefused(kReceipt, 4, "Смена не открыта");
    std::vector<std::string> archive = r.Archive();
    ASSERT_EQ(archive.size(), 2u);
    EXPECT_NE(archive[0].find(R"("method":"ProcessCheck","code":1,"reason":"Нет бумаги")"), archive[0].npos);
    EXPECT_NE(archive[1].find(R"("code":4,"reason":"Смена не открыта")"), archive[1].npos);
}

TEST(Rules, FaultsOnEveryKindOfMethodAreRecorded) {
    Register r;
    // Sets the object's own register, on which Open depends: its record must name register 2
    // though Open has no input that says so.
    EXPECT_TRUE(r.Call(u"SetParameter", {r.Text("NPP"), HostInt(kRegister)}).ok);
    WriteBytes(r.File(), "[MAIN]\r\nCurrentSmena=3\r\n[FAULTS]\r\nOpen=x\r\nPrintXReport=y\r\n"
                         "GetCurrentStatus=z\r\n");
    // Of the object's register, of position 0's read only, and of the state
    // the method reads itself.
    for (const char16_t* method : {u"Open", u"PrintXReport", u"GetCurrentStatus"})
        EXPECT_TRUE(ExpectAnswer(r, method, {Bool(false), {}}, {{0, HostInt(kRegister)}}));
    EXPECT_EQ(r.Archive(), (std::vector<std::string>{
        R"({"kind":"refused","register":2,"time":"T","shift":3,"method":"Open","code":1,"reason":"x","input":{}})",
        R"({"kind":"refused","register":2,"time":"T","shift":3,"method":"PrintXReport","code":1,"reason":"y",)"
        R"("input":{"InputParameters":"position 1"}})",
        R"({"kind":"refused","register":2,"time":"T","shift":3,"method":"GetCurrentStatus","code":1,"reason":"z","input":{}})"}));
}

// A shift of three receipts and a correction: six documents with its opening
// and closing, as CloseShift tells.
TEST(Rules, ShiftCountersGiveWhatTheShiftHeld) {
    Register r;
    WriteBytes(r.File(), "[RULES]\r\nShiftCounters=1\r\nShiftLength=1\r\n");
    r.Succeeds(kOpenShift);
    std::optional<std::u16string> opened = IniFile(*ReadBytes(r.File())).Read("MAIN", "ShiftOpened");
    ASSERT_TRUE(opened);
    std::optional<int64_t> since = LocalTimeSeconds(Utf16ToUtf8(*opened));
    ASSERT_TRUE(since);
    EXPECT_LE(*LocalTimeSeconds(PlatformLocalTime()) - *since, 5);
    for (const Operation& m : {kReceipt, kReceipt, kCorrection, kReceipt}) r.Succeeds(m);
    r.Succeeds(kCash);
    auto closedWith = [](const char* receipts, const char* documents) {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><OutputParameters><Parameters"
                           " NumberOfChecks=\"") + receipts + "\" NumberOfDocuments=\"" + documents +
               "\" BacklogDocumentsCounter=\"0\"/></OutputParameters>";
    };
    CallResult closed = r.Succeeds(kCloseShift);
    // The correction counts as a receipt, hence 4; the cash movement adds to neither figure.
    EXPECT_TRUE(IsText(r.memory, closed.params[2], closedWith("4", "6")));
    EXPECT_TRUE(IsInt(closed.params[4], 6));

    // The next shift counts from nothing.
    r.Succeeds(kOpenShift);
    r.Succeeds(kReceipt);
    CallResult next = r.Succeeds(kCloseShift);
    EXPECT_TRUE(IsText(r.memory, next.params[2], closedWith("1", "3")));
}

// Hand-edited tallies at the top of the range stay there instead of wrapping.
TEST(Rules, ShiftCountersAtTheTopStayThere) {
    Register r;
    // Both tallies hold the largest 32-bit signed number, so there is no room left to count the
    // receipt or the closing.
    WriteBytes(r.File(), State(true, "ShiftCounters=1\r\n",
                               "ShiftReceipts=2147483647\r\nShiftDocuments=2147483647\r\n"));
    r.Succeeds(kReceipt);
    CallResult closed = r.Succeeds(kCloseShift);
    EXPECT_TRUE(IsText(r.memory, closed.params[2],
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OutputParameters><Parameters"
                       " NumberOfChecks=\"2147483647\" NumberOfDocuments=\"2147483647\""
                       " BacklogDocumentsCounter=\"0\"/></OutputParameters>"));
}

// The drawer from the opening on: cash in, a sale's cash less its change, a
// return's cash and cash out, each kept; then a return beyond it refused.
TEST(Rules, CashDrawerKeepsTheShiftsCash) {
    Register r;
    // 777 is left over from before; opening the shift must set it to 0 rather than add to it.
    WriteBytes(r.File(), "[MAIN]\r\nShiftCash=777\r\n[RULES]\r\nCashDrawer=1\r\n");
    auto drawer = [&r] {
        return Utf16ToUtf8(IniFile(*ReadBytes(r.File())).Read("MAIN", "ShiftCash").value_or(u"none"));
    };
    r.Succeeds(kOpenShift);
    EXPECT_EQ(drawer(), "0");
    r.Succeeds(kCashOf, "100");
    EXPECT_EQ(drawer(), "10000");
    r.Succeeds(kReceipt, Sale("Хлеб", "80"));
    // 10000 kopecks plus the sale's 5000: of the 80 paid, 30 goes back as change.
    EXPECT_EQ(drawer(), "15000");
    // Operation 2 pays cash out, for a correction as for a receipt, so 15000 falls to 10000.
    r.Succeeds(kCorrection, "<CheckCorrectionPackage><Parameters OperationType=\"2\"/><Payments "
                            "Cash=\"50\"/></CheckCorrectionPackage>");
    EXPECT_EQ(drawer(), "10000");
    r.Succeeds(kCashOf, "-100");
    EXPECT_EQ(drawer(), "0");
    r.ExpectRefused(kReceipt, 7, "Недостаточно наличных в кассе", Sale("Хлеб", "50", "2"));
    // Paid without cash, a return takes nothing out of the drawer.
    r.Succeeds(kReceipt, "<CheckPackage><Parameters OperationType=\"2\"/><Positions><FiscalString "
                         "Name=\"Хлеб\" Quantity=\"1\" PriceWithDiscount=\"50\" AmountWithDiscount=\"50\"/>"
                         "</Positions><Payments ElectronicPayment=\"50\"/></CheckPackage>");
    EXPECT_EQ(drawer(), "0");
}

#if !defined(_WIN32)
// As a Linux editor writes it: UTF-8 without a mark, which the countdown keeps.
TEST(Rules, AHandWrittenUtf8FileOnLinuxReadsAsWritten) {
    Register r;
    // The call rewrites the count from 2 to 1, and the rest must survive that byte for byte: the
    // Cyrillic comment line, the bare line feeds and the absence of a mark at the start.
    const std::string head = "; Касса у окна\n[RULES]\nShiftOrder=1\n[FAULTS]\nProcessCheck=";
    WriteBytes(r.File(), head + "2;Нет бумаги\n");
    EXPECT_TRUE(ExpectAnswer(r, u"ProcessCheck", {Bool(false), {}}, {{0, HostInt(kRegister)}}));
    r.ExpectLastError(1, "Нет бумаги");
    EXPECT_EQ(ReadBytes(r.File()), head + "1;Нет бумаги\n");
    std::vector<std::string> archive = r.Archive();
    EXPECT_NE(archive.at(0).find(R"("reason":"Нет бумаги")"), std::string::npos);
}
#endif

}  // namespace
