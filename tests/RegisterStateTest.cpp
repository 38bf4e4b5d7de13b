// Open, shifts, receipts and the status through our host: the numbers, the
// fixed documents byte for byte, and the state file's bytes after each call.
#include <filesystem>
#include <functional>
#include <set>

#include "ExpectedAnswer.h"
#include "TempProfile.h"
#include "TestSession.h"

namespace fs = std::filesystem;

namespace {

// The blank before the closing OutputParameters tag belongs to the text: answers are compared
// exactly, and the shift-closed document below has no such blank.
const char kShiftOpened[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><OutputParameters>)"
    R"(<Parameters UrgentReplacementFN="false" MemoryOverflowFN="false")"
    R"( ResourcesExhaustionFN="false"/> </OutputParameters>)";
// The counters are fixed text and don't follow the real documents. Closing a shift at document 4,
// and once more at document 5, must give this same text.
const char kShiftClosed[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><OutputParameters>)"
    R"(<Parameters NumberOfChecks="1" NumberOfDocuments="1" BacklogDocumentsCounter="0"/>)"
    R"(</OutputParameters>)";
const char kStatus[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><StatusParameters>)"
    R"(<Parameters BacklogDocumentsCounter="0"/></StatusParameters>)";
const char kFiscalSign[] = "00010101";
const char kTaxServiceSite[] = "www.nalog.gov.ru";

// An answer pairs the return value with the output positions and what each must hold. OpenShift
// and CloseShift put the shift before the document; position 0 is left out because it carries the
// register number in.
Answer Opened(int32_t shift, int32_t document) {
    return {Bool(true), {{2, Text(kShiftOpened)}, {3, Int(shift)}, {4, Int(document)}}};
}
Answer Closed(int32_t shift, int32_t document) {
    return {Bool(true), {{2, Text(kShiftClosed)}, {3, Int(shift)}, {4, Int(document)}}};
}
// Arguments follow the output positions, so the document comes first here, the reverse of Opened
// and Closed. Both are int32_t, so a swapped pair would compile unnoticed.
Answer Receipt(int32_t document, int32_t shift) {
    return {Bool(true),
            {{3, Int(document)}, {4, Int(shift)}, {5, Text(kFiscalSign)}, {6, Text(kTaxServiceSite)}}};
}
// Holds the same four values as a receipt, each one position lower.
Answer Correction(int32_t document, int32_t shift) {
    return {Bool(true),
            {{2, Int(document)}, {3, Int(shift)}, {4, Text(kFiscalSign)}, {5, Text(kTaxServiceSite)}}};
}
Answer Status(int32_t document, int32_t shift, int32_t status) {
    return {Bool(true), {{1, Int(document)}, {2, Int(shift)}, {3, Int(status)}, {4, Text(kStatus)}}};
}
// Open hands the register number back as text at position 0, where the other methods take it as
// input.
Answer Connected(const char* number) { return {Bool(true), {{0, Text(number)}}}; }

// Gives the whole file when all three keys are present, in this order and with CRLF line ends. It
// doesn't fit a file begun by CloseShift or ProcessCheck, which lacks some keys; those tests spell
// out the bytes.
std::string State(int32_t shift, int32_t document, int32_t status) {
    return "[MAIN]\r\nCurrentSmena=" + std::to_string(shift) + "\r\nCurrentCheck=" +
           std::to_string(document) + "\r\nStatus=" + std::to_string(status) + "\r\n";
}

// The names in the state folder: a state file and its archive at most, never a
// temporary file left behind.
std::set<std::string> FolderEntries(const TempProfile& profile) {
    std::set<std::string> names;
    // With an error code, a folder that can't be opened yields an empty set instead of an
    // exception. The case that expects no file at all can then compare with an empty set.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(profile.StateFolder(), error))
        names.insert(entry.path().filename().string());
    return names;
}

// Sets the register number that Open uses. The other calls are given theirs at position 0.
bool Connect(TestSession& s, int32_t number) {
    return s.Call(u"SetParameter", {s.Text("NPP"), HostInt(number)}).ok;
}

TEST(Register, ShiftsAndReceiptsInSequence) {
    TempProfile profile;
    TestSession s;
    ASSERT_TRUE(Connect(s, 1));
    struct Step {
        const char16_t* method;
        Answer answer;
        std::string file;
    };
    // Every step builds on the file left by the one before, so rows can't be reordered alone. Each
    // opening, receipt, correction and closing takes the next document number; only OpenShift
    // raises the shift. Open and GetCurrentStatus leave all three values as they are.
    const Step steps[] = {
        {u"Open", Connected("1"), State(0, 0, 1)},
        {u"OpenShift", Opened(1, 1), State(1, 1, 2)},
        {u"ProcessCheck", Receipt(2, 1), State(1, 2, 2)},
        {u"ProcessCorrectionCheck", Correction(3, 1), State(1, 3, 2)},
        {u"CloseShift", Closed(1, 4), State(1, 4, 1)},
        {u"GetCurrentStatus", Status(4, 1, 1), State(1, 4, 1)},
        // Nothing is refused for the shift's state.
        {u"CloseShift", Closed(1, 5), State(1, 5, 1)},
        {u"ProcessCheck", Receipt(6, 1), State(1, 6, 1)},
        {u"Open", Connected("1"), State(1, 6, 1)},
        {u"OpenShift", Opened(2, 7), State(2, 7, 2)},
        {u"OpenShift", Opened(3, 8), State(3, 8, 2)},
        {u"GetCurrentStatus", Status(8, 3, 2), State(3, 8, 2)},
    };
    for (const Step& step : steps) {
        std::vector<std::pair<int, V8Variant>> inputs;
        // Open gets no input, as its position 0 is an output. The string view makes this a
        // comparison of characters; two bare pointers would be compared by address.
        if (step.method != std::u16string_view(u"Open")) inputs = {{0, HostInt(1)}};
        EXPECT_TRUE(ExpectAnswer(s, step.method, step.answer, inputs));
        EXPECT_EQ(ReadBytes(profile.StateFile(1)), step.file);
    }
    EXPECT_EQ(FolderEntries(profile), (std::set<std::string>{"Vestrel_1.txt", "Vestrel_1.journal"}));

    // The file is the one memory: a new object goes on from it.
    TestSession next;
    // The file holds document 8 in shift 3, so the receipt is number 9, although this object has
    // called neither SetParameter nor Open.
    EXPECT_TRUE(ExpectAnswer(next, u"ProcessCheck", Receipt(9, 3), {{0, HostInt(1)}}));
}

TEST(Register, OpenCreatesTheFileOnceForItsSetting) {
    TempProfile profile;
    {
        // A new object is register 0.
        TestSession s;
        EXPECT_TRUE(ExpectAnswer(s, u"Open", Connected("0")));
        EXPECT_EQ(ReadBytes(profile.StateFile(0)), State(0, 0, 1));
    }
    TestSession s;
    ASSERT_TRUE(Connect(s, -3));
    EXPECT_TRUE(ExpectAnswer(s, u"Open", Connected("-3")));
    EXPECT_EQ(ReadBytes(profile.StateFile(-3)), State(0, 0, 1));

    // A file that is there is not looked into, whatever it holds.
    for (const char* mine : {"[MAIN]\r\nCurrentCheck=41\r\n; mine\n", ""}) {
        // The second text is empty: even an empty file counts as present, and Open must not fill
        // it in.
        WriteBytes(profile.StateFile(-3), mine);
        EXPECT_TRUE(ExpectAnswer(s, u"Open", Connected("-3")));
        EXPECT_EQ(ReadBytes(profile.StateFile(-3)), mine);
    }
}

TEST(Register, CountersWrapAndMissingFilesStartAtZero) {
    struct Case {
        // An empty string is different: it means a file of zero bytes.
        std::optional<std::string> stored;  // nothing: no file
        const char16_t* method;
        Answer answer;
        std::optional<std::string> after;
    };
    // A counter at 9999 or above goes to 1; any lower one gains one, so -5 gives -4 and -1 gives
    // 0. At 2147483647 the result is therefore 1, with no overflow. OpenShift wraps shift and
    // document separately: 9999 and 9998 become 1 and 9999. From no file, a call writes only the
    // keys it changes, so a receipt stores CurrentCheck alone.
    const Case cases[] = {
        {State(5, 9998, 2), u"ProcessCheck", Receipt(9999, 5), State(5, 9999, 2)},
        {State(5, 9999, 2), u"ProcessCheck", Receipt(1, 5), State(5, 1, 2)},
        {State(5, 12000, 2), u"ProcessCorrectionCheck", Correction(1, 5), State(5, 1, 2)},
        {State(5, -5, 2), u"ProcessCheck", Receipt(-4, 5), State(5, -4, 2)},
        {State(5, 2147483647, 2), u"ProcessCheck", Receipt(1, 5), State(5, 1, 2)},
        {State(5, -2147483647 - 1, 2), u"ProcessCheck", Receipt(-2147483647, 5),
         State(5, -2147483647, 2)},
        {State(9999, 9998, 1), u"OpenShift", Opened(1, 9999), State(1, 9999, 2)},
        {State(12000, 12000, 1), u"OpenShift", Opened(1, 1), State(1, 1, 2)},
        {State(-5, -1, 1), u"OpenShift", Opened(-4, 0), State(-4, 0, 2)},
        {State(3, 9999, 2), u"CloseShift", Closed(3, 1), State(3, 1, 1)},
        {State(1, 2, 7), u"GetCurrentStatus", Status(2, 1, 7), State(1, 2, 7)},
        {std::string(), u"OpenShift", Opened(1, 1), "[MAIN]\r\nCurrentSmena=1\r\nCurrentCheck=1\r\nStatus=2\r\n"},
        {std::nullopt, u"OpenShift", Opened(1, 1), State(1, 1, 2)},
        {std::nullopt, u"CloseShift", Closed(0, 1), "[MAIN]\r\nCurrentCheck=1\r\nStatus=1\r\n"},
        {std::nullopt, u"ProcessCheck", Receipt(1, 0), "[MAIN]\r\nCurrentCheck=1\r\n"},
        {std::nullopt, u"GetCurrentStatus", Status(0, 0, 1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->c_str() : "no file");
        TempProfile profile;
        if (c.stored) {
            fs::create_directories(profile.StateFolder());
            WriteBytes(profile.StateFile(4), *c.stored);
        }
        TestSession s;
        EXPECT_TRUE(ExpectAnswer(s, c.method, c.answer, {{0, HostInt(4)}}));
        EXPECT_EQ(ReadBytes(profile.StateFile(4)), c.after);
        std::set<std::string> expected;
        if (c.after) expected = {"Vestrel_4.txt"};
        // Calls that write also leave a journal; reading the status leaves none. With no file
        // before it, a status call must leave the folder empty.
        if (c.after && c.method != std::u16string_view(u"GetCurrentStatus"))
            expected.insert("Vestrel_4.journal");
        EXPECT_EQ(FolderEntries(profile), expected);
    }
}

TEST(Register, ValuesReadAsNumbersOrTheirDefaults) {
    struct Reading {
        std::string value;
        std::optional<int32_t> number;  // nothing: the key's default
    };
    // Hexadecimal values fill 32 bits and are then read as signed, so 0xFFFFFFFF is -1, while a
    // decimal beyond the int32_t range gives the default. Nine digits after the dollar sign are
    // refused even when leading zeros keep the value at 31.
    const Reading readings[] = {
        {"5", 5},
        {"  5", 5},
        {"\t5 ", 5},
        {"+5", 5},
        {"-5", -5},
        {"007", 7},
        {"\"12\"", 12},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$1F", 31},
        {"x1F", 31},
        {"-0x10", -16},
        {"0xFFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"$100000000", {}},
        {"0x0000001F", 31},
        {"$00000001F", {}},
        {"5a", {}},
        {"5 6", {}},
        {"5;", {}},
        {"1.0", {}},
        {"abc", {}},
        {"0x", {}},
        {"$", {}},
        {"+", {}},
        {"", {}},
        // Only the first 2047 characters are seen.
        {std::string(2046, '0') + "7", 7},
        {std::string(2047, '0') + "7", 0},
    };
    TempProfile profile;
    fs::create_directories(profile.StateFolder());
    TestSession s;
    for (const Reading& r : readings) {
        SCOPED_TRACE("value \"" + r.value.substr(0, 20) + "\"");
        WriteBytes(profile.StateFile(2), "[MAIN]\r\nCurrentSmena=" + r.value + "\r\nCurrentCheck=" +
                                             r.value + "\r\nStatus=" + r.value + "\r\n");
        int32_t n = r.number.value_or(0);
        // The status shows whether a zero was read or defaulted, since its default is 1 and the
        // others' is 0. In the last reading the 7 is cut off and the remaining zeros must give
        // status 0, not 1.
        EXPECT_TRUE(ExpectAnswer(s, u"GetCurrentStatus", Status(n, n, r.number.value_or(1)),
                                 {{0, HostInt(2)}}));
    }
    // None of these has a MAIN section, so the 5 under OTHER must not be picked up.
    for (std::string file : {"", "not an INI file\r\n", "[OTHER]\r\nCurrentCheck=5\r\n"}) {
        SCOPED_TRACE("file \"" + file + "\"");
        WriteBytes(profile.StateFile(2), file);
        EXPECT_TRUE(ExpectAnswer(s, u"GetCurrentStatus", Status(0, 0, 1), {{0, HostInt(2)}}));
    }
}

TEST(Register, NumberComesFromPositionZero) {
    TempProfile profile;
    TestSession s;
    struct Case {
        std::function<V8Variant()> number;
        int32_t file;
    };
    // A fraction is cut, not rounded: 9.9 selects register 9. Text that doesn't read as a number
    // selects register 0.
    const Case cases[] = {
        {[] { return HostInt(7); }, 7},
        {[&] { return s.Wide(u"-8"); }, -8},
        {[] { return HostDouble(9.9); }, 9},
        // An 8-bit string is not a number to the parameter reader.
        {[&] { return s.Text("6"); }, 0},
        {[&] { return s.Wide(u"../6"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(ExpectAnswer(s, u"ProcessCheck", Receipt(1, 0), {{0, c.number()}}));
        EXPECT_EQ(ReadBytes(profile.StateFile(c.file)), "[MAIN]\r\nCurrentCheck=1\r\n");
        // Two cases share register 0. Were the file kept, the second would continue from it and
        // answer with document 2 instead of 1.
        fs::remove(profile.StateFile(c.file));
    }
}

}  // namespace
