// The driver's fixed answers, byte for byte, through our host. Every position
// and the return variant start out holding a text of the host's; those a method
// does not name must come back exactly as given.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "ExpectedAnswer.h"
#include "TestSession.h"
#include "TestText.h"
#include "unicode.h"

namespace {

// The adjacent literals join into one line with no breaks between them, and the answer is compared
// byte for byte, so a space or break added here changes what is expected.
const char kSettingsDocument[] =
    R"(<?xml version="1.0" encoding="UTF-8" ?>)"
    R"(<Settings><Page Caption="Параметры"><Group Caption="Параметры подключения">)"
    R"(<Parameter Name="NPP" Caption="Порядковый номер кассы" TypeValue="Number")"
    R"( DefaultValue="1"/></Group></Page></Settings>)";

// Each attribute goes on a CRLF line of its own in the order listed, so the document begins with
// the header, <Parameters and then KKTNumber="001". Order and line ends are part of the expected
// bytes. Values are inserted without XML escaping, so a new one must not contain a quote, an
// ampersand or a less-than sign.
std::string RegisterDataDocument() {
    const std::pair<const char*, const char*> attributes[] = {
        {"KKTNumber", "001"},
        {"KKTSerialNumber", "001"},
        {"Fiscal", "true"},
        {"FFDVersionFN", "1.1"},
        {"FFDVersionKKT", "1.1"},
        {"FNSerialNumber", "001"},
        {"DocumentNumber", "001"},
        {"DateTime", "2018-01-01T09:00:00"},
        {"OrganizationName", "Моя организация"},
        {"VATIN", "0010010010"},
        {"AddressSettle", "г. Лондон, Стадион Уэмбли, правые ворота"},
        {"PlaceSettle", "г. Лондон, Стадион Уэмбли, правые ворота"},
        {"TaxVariant", "0"},
        {"OfflineMode", "false"},
        {"DataEncryption", "true"},
        {"ServiceSign", "true"},
        {"SaleExcisableGoods", "true"},
        {"SignOfGambling", "true"},
        {"SignOfLottery", "true"},
        {"SignOfAgent", ""},
        {"BSOSing", "false"},
        {"CalcOnlineSign", "false"},
        {"PrinterAutomatic", "false"},
        {"AutomaticMode", "false"},
        {"AutomaticNumber", "false"},
        {"OFDOrganizationName", "ОФД для ВСЕХ"},
        {"OFDVATIN", "0010010011"},
        {"FNSWebSite", "www.nalog.gov.ru"},
        {"SenderEmail", ""},
    };
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Parameters";
    for (auto [name, value] : attributes)
        document += std::string("\r\n") + name + "=\"" + value + "\"";
    return FixedText(document + "\r\n/>");
}

// A position missing from the answer's outputs is a claim too: it must come back as passed. Empty
// outputs therefore mean that the method writes to no parameter.
struct FixedAnswer {
    const char16_t* method;
    Answer answer;
};

// Built at run time because the GetParameters text is converted to the code page of the run, while
// the other Cyrillic texts go through FixedText. GetDataKKT and GetLineLength answer in position
// 1, and leaving out position 0 requires it to stay the host's text.
std::vector<FixedAnswer> FixedAnswers() {
    const std::string description = FixedText("Драйвер Vestrel версии 1.0");
    return {
        {u"GetVersion", Text("1.0"), {}},
        {u"GetDescription",
         Text(description),
         {{0, Text(FixedText("Драйвер Vestrel"))},
          {1, Text(description)},
          {2, Text(FixedText("ККТ"))},
          {3, Int(2004)},
          {4, Bool(false)},
          {5, Bool(false)},
          {6, Text("")}}},
        {u"GetLastError", Int(0), {{0, Text(FixedText("Нет ошибок"))}}},
        {u"GetParameters", Bool(true), {{0, Text(InCodePage(kSettingsDocument, AnsiCodePage()))}}},
        {u"Close", Bool(true), {}},
        {u"DeviceTest",
         Bool(true),
         {{0, Text(FixedText("Устройство работает в штатном режиме, полет нормальный."))},
          {1, Text("")}}},
        {u"GetAdditionalActions", Bool(true), {{0, Text("")}}},
        {u"GetDataKKT", Bool(true), {{1, Text(RegisterDataDocument())}}},
        {u"GetLineLength", Bool(true), {{1, Int(48)}}},
        {u"OperationFN", Bool(true), {}},
        {u"PrintTextDocument", Bool(true), {}},
        {u"CashInOutcome", Bool(true), {}},
        {u"PrintXReport", Bool(true), {}},
        {u"ReportCurrentStatusOfSettlements", Bool(true), {}},
        {u"OpenCashDrawer", Bool(true), {}},
    };
}

// The expectations in the other tests rest on these conversions, so they are held here against
// bytes written out by hand.
TEST(ExpectedBytes, AreWindows1251) {
    EXPECT_EQ(Win1251("ККТ"), "\xCA\xCA\xD2");
    EXPECT_EQ(Win1251("Нет ошибок"), "\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEE\xEA");
    // Ё and ё lie outside the run from C0 to FF that holds the rest of the alphabet, so they need
    // a check of their own.
    EXPECT_EQ(Win1251("АЯаяЁё"), "\xC0\xDF\xE0\xFF\xA8\xB8");
    // Code page 1252 has no Cyrillic. The nine letters give nine question marks, one for each
    // character and not for each of their 18 UTF-8 bytes.
    EXPECT_EQ(InCodePage("Параметры=1", 1252), std::string(9, '?') + "=1");
}

TEST(CodePage, IsTheOneThisRunNames) {
    // The skip leaves the test at once, so the code page is asked for here only when the variable
    // is set.
    if (std::getenv("VESTREL_ANSI_CODE_PAGE") == nullptr)
        GTEST_SKIP() << "this run names no code page";
    AnsiCodePage();
}

TEST(FixedAnswers, ByteForByteAndOnlyTheirPositions) {
    // One session serves the whole table, so no answer may depend on the calls before it. Close
    // stands in the middle, and the methods after it must still answer the same.
    TestSession s;
    for (const auto& [method, answer] : FixedAnswers())
            EXPECT_TRUE(ExpectAnswer(s, method, answer));
}

TEST(FixedAnswers, TheSameAfterTheSettingChanges) {
    TestSession s;
    CallResult set = s.Call(u"SetParameter", {s.Text("NPP"), s.Wide(u"77")});
    // Without a successful change the loops below would only repeat the previous test.
    ASSERT_TRUE(set.ok);
    // The second round starts after every method in the table, Close included, has already run on
    // this object.
    for (int round = 0; round < 2; ++round)
        for (const auto& [method, answer] : FixedAnswers())
            EXPECT_TRUE(ExpectAnswer(s, method, answer));
}

TEST(Setting, NppIsStoredOnlyUnderItsExactName) {
    TestSession s;
    using Maker = std::function<V8Variant()>;
    // The makers run later, after these helpers have returned, so the text is captured by copy.
    // Each run makes a new variant in the session, which must outlive them.
    auto text = [&](std::string bytes) -> Maker { return [&s, bytes] { return s.Text(bytes); }; };
    auto wide = [&](std::u16string t) -> Maker { return [&s, t] { return s.Wide(t); }; };
    auto number = [](int32_t n) -> Maker { return [n] { return HostInt(n); }; };
    struct Step {
        Maker name, value;
        int32_t stored;
    };
    // The steps share one object and build on each other, so their order matters: stored is what
    // GetParameter must give after the step, not what the step passed. The value 5 is never
    // expected, so storing it under a wrong name would show. A wide text may have a leading space
    // but not a trailing one, $1F is hexadecimal, 16 + 15 = 31, and an 8-bit text gives 0. Each
    // expected 0 follows a nonzero value, so it cannot be a leftover.
    const Step steps[] = {
        {text("NPP"), wide(u"42"), 42},
        {text("npp"), wide(u"5"), 42},
        {text("Npp"), wide(u"5"), 42},
        {text(" NPP"), wide(u"5"), 42},
        {text("NPP "), wide(u"5"), 42},
        {text("NPPX"), wide(u"5"), 42},
        {wide(u"npp"), wide(u"5"), 42},
        {number(0), wide(u"5"), 42},
        {wide(u"NPP"), wide(u" 7"), 7},
        {text("NPP"), text("42"), 0},
        {text("NPP"), number(-9), -9},
        {text("NPP"), wide(u"12 "), 0},
        {text("NPP"), wide(u"$1F"), 31},
    };

    // A new object starts at 0, not at the settings page's default of 1.
    CallResult fresh = s.Call(u"GetParameter", {s.Text("NPP")}, s.Text("return value"));
    // The return variant went in as a text, so an integer 0 must have been written by the call.
    EXPECT_TRUE(IsInt(fresh.ret, 0));

    for (const Step& step : steps) {
        std::vector<V8Variant> given = {step.name(), step.value()};
        CallResult set = s.Call(u"SetParameter", given, s.Text("return value"));
        EXPECT_TRUE(set.ok);
        // SetParameter answers true even for a name it does not store, so only the GetParameter
        // call below tells whether the value was taken.
        EXPECT_TRUE(IsBool(set.ret, true));
        EXPECT_TRUE(SameBytes(set.params[0], given[0]) && SameBytes(set.params[1], given[1]))
            << "SetParameter changed its parameters";

        V8Variant name = s.Text("NPP");
        CallResult get = s.Call(u"GetParameter", {name}, s.Text("return value"));
        EXPECT_TRUE(get.ok);
        EXPECT_TRUE(IsInt(get.ret, step.stored)) << "after setting " << Shown(AnsiOf(given[0]))
                                                 << Utf16ToUtf8(WideOf(given[0]));
        EXPECT_TRUE(SameBytes(get.params[0], name));
    }
}

TEST(Setting, GetParameterUnderAnotherNameLeavesTheReturnValue) {
    TestSession s;
    // With 3 stored, a name wrongly accepted below would return that number in place of the host's
    // text.
    ASSERT_TRUE(s.Call(u"SetParameter", {s.Text("NPP"), HostInt(3)}).ok);
    std::vector<std::function<V8Variant()>> names = {
        [&] { return s.Text("npp"); },  [&] { return s.Text(" NPP"); },
        [&] { return s.Text("NPP "); }, [&] { return s.Wide(u"Npp"); },
        [&] { return s.Text(""); },     [] { return HostInt(0); },
        [] { return HostEmpty(); },
    };
    for (auto& name : names) {
        V8Variant given = name();
        V8Variant givenRet = s.Text("return value");
        CallResult get = s.Call(u"GetParameter", {given}, givenRet);
        // An unknown name is not a failed call: the host sees success, and only the unchanged
        // return variant shows that nothing was found.
        EXPECT_TRUE(get.ok);
        // The two checks complement each other: the first reads the text itself, the second
        // requires the variant to be the one passed in, so a new block with the same words would
        // not do.
        EXPECT_TRUE(IsText(s.memory, get.ret, "return value") && SameBytes(get.ret, givenRet))
            << Shown(AnsiOf(given)) << Utf16ToUtf8(WideOf(given));
        EXPECT_TRUE(SameBytes(get.params[0], given));
    }
}

}  // namespace
