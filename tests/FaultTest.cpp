// Faults armed in section FAULTS of a register's state file, written by hand
// as a tester would: the armed calls answer false with nothing handed out and
// the counters untouched, GetLastError gives the text in the code page of the
// run, and a counted fault counts down in the file, byte for byte.
#include <string>

#include "ExpectedAnswer.h"
#include "IniSamples.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "TestText.h"
#include "unicode.h"

namespace {

constexpr int32_t kCounterRegister = 1;  // what position 0 names
constexpr int32_t kObjectRegister = 5;   // NPP

const char kNoPaper[] = "Нет бумаги";
const std::string kState = "[MAIN]\r\nCurrentSmena=3\r\nCurrentCheck=41\r\nStatus=2\r\n";

struct Armable {
    const char16_t* method;
    bool byObject;      // looks at NPP's register, not position 0's
    int document;       // where it hands out the next document number, or -1
    int description;    // the position that receives the failure's text, or -1
};
const Armable kArmable[] = {
    {u"Open", true, -1, -1},
    {u"DeviceTest", true, -1, 0},
    {u"GetDataKKT", false, -1, -1},
    {u"OperationFN", false, -1, -1},
    {u"OpenShift", false, 4, -1},
    {u"CloseShift", false, 4, -1},
    {u"ProcessCheck", false, 3, -1},
    {u"ProcessCorrectionCheck", false, 2, -1},
    {u"PrintTextDocument", false, -1, -1},
    {u"CashInOutcome", false, -1, -1},
    {u"PrintXReport", false, -1, -1},
    {u"GetCurrentStatus", false, -1, -1},
    {u"ReportCurrentStatusOfSettlements", false, -1, -1},
    {u"OpenCashDrawer", false, -1, -1},
};
const Armable& kOpenShift = kArmable[4];
const Armable& kProcessCheck = kArmable[6];

// GetLastError's codes.
constexpr int32_t kFaultCode = 1;
constexpr int32_t kRefusedCode = 2;

std::string Ascii(std::u16string_view text) { return Utf16ToUtf8(text); }

// The failure's text as the host receives it: in the library's own encoding,
// whatever the system's code page.
std::string Received(std::string_view utf8) { return FixedText(utf8); }

struct Driver : TestSession {
    Driver() {
        EXPECT_TRUE(Call(u"SetParameter", {Text("NPP"), HostInt(kObjectRegister)}).ok);
    }
    // A failed call: true from the bridge, false as the result, and nothing
    // written but the description.
    void ExpectFails(const Armable& a, std::string_view utf8) {
        Answer failed{Bool(false), {}};
        if (a.description >= 0) failed.outputs.push_back({a.description, ::Text(Received(utf8))});
        EXPECT_TRUE(ExpectAnswer(*this, a.method, failed, {{0, HostInt(kCounterRegister)}}));
        ExpectLastError(kFaultCode, Received(utf8));
    }
    void ExpectLastError(int32_t code, const std::string& bytes) {
        EXPECT_TRUE(ExpectAnswer(*this, u"GetLastError", {Int(code), {{0, ::Text(bytes)}}}));
    }
    void ExpectNoError() { ExpectLastError(0, FixedText("Нет ошибок")); }
    CallResult Succeeds(const Armable& a) {
        std::vector<V8Variant> params(static_cast<size_t>(object.GetNParams(Method(a.method))),
                                      HostEmpty());
        params[0] = HostInt(kCounterRegister);
        CallResult got = Call(a.method, params);
        EXPECT_TRUE(got.ok && IsBool(got.ret, true));
        return got;
    }
};

TEST(Faults, ACountedFaultFailsThatManyCallsOfEachArmableMethod) {
    for (const Armable& a : kArmable) {
        SCOPED_TRACE(Ascii(a.method));
        TempProfile profile;
        Driver s;
        auto faulty = profile.StateFile(a.byObject ? kObjectRegister : kCounterRegister);
        auto other = profile.StateFile(a.byObject ? kCounterRegister : kObjectRegister);
        std::filesystem::create_directories(profile.StateFolder());
        WriteBytes(profile.StateFile(kCounterRegister), kState);
        WriteBytes(profile.StateFile(kObjectRegister), kState);
        // Another method's fault and a line after the key stay as they are.
        std::string armed = kState + "[FAULTS]\r\nGetVersion=1;x\r\n" + Ascii(a.method) +
                            "=2;" + Win1251(kNoPaper) + "\r\n; end\r\n";
        WriteBytes(faulty, armed);

        s.ExpectFails(a, kNoPaper);
        std::string once = armed;
        once.replace(once.find("=2;"), 3, "=1;");
        EXPECT_EQ(ReadBytes(faulty), once);
        s.ExpectFails(a, kNoPaper);
        EXPECT_EQ(ReadBytes(faulty), kState + "[FAULTS]\r\nGetVersion=1;x\r\n; end\r\n");

        CallResult next = s.Succeeds(a);
        s.ExpectNoError();
        // The register goes on from where the faults stopped.
        if (a.document >= 0) {
            EXPECT_TRUE(IsInt(next.params[a.document], 42));
        }
        EXPECT_EQ(ReadBytes(other), kState);
    }
}

TEST(Faults, AnUncountedFaultFailsUntilItsKeyGoesAndGetLastErrorKeepsItTillThen) {
    TempProfile profile;
    Driver s;
    std::filesystem::create_directories(profile.StateFolder());
    std::string armed = kState + "[faults]\r\n  processcheck = " + Win1251("Смена превысила 24 часа") + "\r\n";
    WriteBytes(profile.StateFile(kCounterRegister), armed);
    for (int call = 0; call < 3; ++call) s.ExpectFails(kProcessCheck, "Смена превысила 24 часа");
    // GetLastError does not clear it, nor does a call refused for its count.
    V8Variant ret = HostEmpty();
    EXPECT_FALSE(s.object.CallAsFunc(s.Method(u"GetVersion"), &ret, nullptr, -1));
    s.ExpectLastError(kFaultCode, Received("Смена превысила 24 часа"));
    EXPECT_EQ(ReadBytes(profile.StateFile(kCounterRegister)), armed);

    // Another method, another register, succeeds and clears the error.
    EXPECT_TRUE(s.CallWithEmpty(u"CloseShift").ok);
    s.ExpectNoError();
    s.ExpectFails(kProcessCheck, "Смена превысила 24 часа");
    EXPECT_TRUE(s.CallWithEmpty(u"GetVersion").ok);
    s.ExpectNoError();

    WriteBytes(profile.StateFile(kCounterRegister), kState);
    CallResult next = s.Succeeds(kProcessCheck);
    EXPECT_TRUE(IsInt(next.params[3], 42));
}

// The same fault written by hand in each encoding the state file may have.
TEST(Faults, EveryEncodingArmsAlikeAndCountsDownInItsOwn) {
    auto ansi = [](std::u16string_view text) { return Win1251(Utf16ToUtf8(text)); };
    auto utf8 = [](std::u16string_view text) { return "\xEF\xBB\xBF" + Utf16ToUtf8(text); };
    auto le = [](std::u16string_view text) { return Utf16(text); };
    auto be = [](std::u16string_view text) { return Utf16(text, true); };
    struct Case {
        const char* what;
        std::string (*encode)(std::u16string_view);
    };
    const Case cases[] = {{"ANSI", +ansi}, {"UTF-8", +utf8}, {"UTF-16 LE", +le}, {"UTF-16 BE", +be}};
    const std::u16string head = u"[MAIN]\r\nCurrentCheck=7\r\n[FAULTS]\r\n";
    const std::u16string tail = u"OpenShift=Ж\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProfile profile;
        Driver s;
        std::filesystem::create_directories(profile.StateFolder());
        auto file = profile.StateFile(kCounterRegister);
        WriteBytes(file, c.encode(head + u"PROCESSCHECK=\"2;Нет бумаги \"\r\n" + tail));

        s.ExpectFails(kProcessCheck, "Нет бумаги ");
        EXPECT_EQ(ReadBytes(file), c.encode(head + u"PROCESSCHECK=\"1;Нет бумаги \"\r\n" + tail));
        s.ExpectFails(kProcessCheck, "Нет бумаги ");
        EXPECT_EQ(ReadBytes(file), c.encode(head + tail));
        CallResult next = s.Succeeds(kProcessCheck);
        EXPECT_TRUE(IsInt(next.params[3], 8));
        s.ExpectFails(kOpenShift, "Ж");
    }
}

TEST(Faults, ACountDownThatCannotBeSavedFailsAsARefusedWrite) {
    TempProfile profile;
    Driver s;
    std::filesystem::create_directories(profile.StateFolder());
    auto file = profile.StateFile(kCounterRegister);
    std::string armed = kState + "[FAULTS]\r\nPrintXReport=1;x\r\n";
    WriteBytes(file, armed);
    std::filesystem::create_directory(file.string() + ".tmp");

    EXPECT_TRUE(ExpectAnswer(s, u"PrintXReport", {Bool(false), {}}, {{0, HostInt(kCounterRegister)}}));
    s.ExpectLastError(kRefusedCode, "Unable to write to " + Received(Utf16ToUtf8(file.u16string())));
    EXPECT_EQ(ReadBytes(file), armed);
}

}  // namespace
