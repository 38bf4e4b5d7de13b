// Marked goods as applications run the check, through the 3.x and 4.x classes:
// session, request, polls, confirmation, receipt; each outcome on demand
// with its values; the rule MarkingCheck's refusals; and with the rule off
// the same receipts numbered and judged from the archive.
#include <filesystem>
#include <string>

#include "ArchiveLines.h"
#include "Archive.h"
#include "Marking.h"
#include "MarkingSession.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "TestText.h"
#include "Xml.h"
#include "unicode.h"

namespace {

// Takes marked goods from the request to the receipt through the driver's own methods and checks
// return values, output parameters, GetLastError and the journal. State writes the register's
// file, which arms an outcome for a code or turns the rule on, before the session is opened. Then
// come Request, Poll until the result is there, Confirm with the same GUID, and Sell. Records
// reads the journal back to show what the archive found in those receipts. A case starts with a
// new Register.
constexpr int32_t kRegister = 5;
// Field 01 holds the 14 digits 04601234567890, which the GTIN case below uses as its key; field 21
// holds the serial, and 0x1D ends it. The literal is split there because the 9 that follows would
// be read as part of the hex escape.
const std::string kCode = "0104601234567890215abcDEF\x1d" "93AbCd";
const std::string kOther = "0104601234567891215zyxWVU\x1d" "93DcBa";

// WithProfile is the first base, so it is built before TestSession and destroyed after it, and the
// profile stands for the whole session.
struct Register : WithProfile, TestSession {
    explicit Register(const char16_t* name) : TestSession(TestLibrary(), name) {
        std::filesystem::create_directories(profile.StateFolder());
    }
    std::filesystem::path File() const { return profile.StateFile(kRegister); }
    // The state file holds these sections beside a shift open at document 10;
    // UTF-8 with its mark, which every build reads as such.
    void State(const std::string& sections) {
        // The given text follows the keys of [MAIN], so it must open with a section header of its
        // own or its lines would count as MAIN's.
        WriteBytes(File(), "\xEF\xBB\xBF[MAIN]\r\nCurrentSmena=1\r\nCurrentCheck=10\r\nStatus=2\r\n" + sections);
    }

    // Builds the full parameter list the method declares, with the register number first and empty
    // values in the rest, then puts each given value at its index. The result's params hold what
    // the method wrote back.
    CallResult Calls(std::u16string_view name, std::vector<std::pair<size_t, V8Variant>> given) {
        std::vector<V8Variant> params(static_cast<size_t>(object.GetNParams(Method(name))), HostEmpty());
        params[0] = HostInt(kRegister);
        for (auto& [at, value] : given) params[at] = value;
        return Call(name, params);
    }
    bool Succeeds(std::u16string_view name, std::vector<std::pair<size_t, V8Variant>> given = {}) {
        CallResult got = Calls(name, std::move(given));
        // The call must go through, return a Boolean and return true; a return value of another
        // type counts as failure.
        return got.ok && got.ret.vt == VTYPE_BOOL && got.ret.bVal;
    }
    // A call that answers false, and GetLastError's code and text.
    std::pair<int32_t, std::string> Fails(std::u16string_view name,
                                          std::vector<std::pair<size_t, V8Variant>> given = {}) {
        CallResult got = Calls(name, std::move(given));
        EXPECT_TRUE(got.ok && got.ret.vt == VTYPE_BOOL && !got.ret.bVal) << Utf16ToUtf8(name);
        // GetLastError is asked straight after the failed call, before another call can change its
        // answer. It returns the code and writes the text into its parameter.
        CallResult error = Call(u"GetLastError", {HostEmpty()});
        return {error.ret.lVal, WideText(error.params[0])};
    }
    static std::string WideText(const V8Variant& v) {
        // Reading the string member is valid only for this type. Other types give a text that no
        // expected value matches, so the check fails with a readable message.
        if (v.vt != VTYPE_PWSTR) return "(not 16-bit text)";
        return Utf16ToUtf8(std::u16string_view(v.pwstrVal, v.wstrLen));
    }

    CallResult Request(const std::string& code, const std::string& guid, bool wide = false) {
        // The code goes in Base64 because its 0x1D character is not allowed in XML 1.0. The GUID
        // is inserted as it is, so it must hold no XML special characters.
        std::string xml = "<RequestKM GUID=\"" + guid + "\" MarkingCode=\"" + EncodeBase64(code) +
                          "\" PlannedStatus=\"1\" Quantity=\"1\"/>";
        // The request is parameter 1; callers find the answer in parameter 2.
        return Calls(u"RequestKM", {{1, wide ? Wide(Utf8ToUtf16(xml)) : Text(xml)}});
    }
    // Parameter 1 receives the result document and parameter 2 the status, where 1 means to ask
    // again.
    CallResult Poll() { return Calls(u"GetProcessingKMResult", {}); }
    bool Confirm(const std::string& guid, int32_t type) {
        return Succeeds(u"ConfirmKM", {{1, Wide(Utf8ToUtf16(guid))}, {2, HostInt(type)}});
    }
    // A sale of one position of 1.00 per code, each marked in one of the spellings.
    CallResult Sell(const std::vector<std::string>& codes) {
        std::string positions;
        for (size_t i = 0; i < codes.size(); ++i) {
            std::string mark = EncodeBase64(codes[i]);
            // Positions with an even index carry the mark as an attribute and those with an odd
            // index as a child element, so a receipt with two codes covers both spellings. Names
            // count from 1, which is the position number the refusals quote.
            positions += "<FiscalString Name=\"Товар " + std::to_string(i + 1) +
                         "\" Quantity=\"1\" PriceWithDiscount=\"1\" AmountWithDiscount=\"1\" VATRate=\"none\"" +
                         (i % 2 ? "><GoodCodeData MarkingCode=\"" + mark + "\"/></FiscalString>"
                                : " MarkingCode=\"" + mark + "\"/>");
        }
        // Each position costs 1, so cash equal to the number of codes pays the receipt exactly.
        std::string package = "<CheckPackage><Parameters OperationType=\"1\"/><Positions>" + positions +
                              "</Positions><Payments Cash=\"" + std::to_string(codes.size()) +
                              "\"/></CheckPackage>";
        return Calls(u"ProcessCheck", {{1, HostBool(false)}, {2, Wide(Utf8ToUtf16(package))}});
    }
    std::vector<ArchiveRecord> Records() {
        // The visitor gets each record by reference and stores a copy, so the records outlive the
        // reader.
        struct Kept : ArchiveVisitor {
            std::vector<ArchiveRecord> records;
            void Record(const ArchiveRecord& record, std::string_view, const Shift&) override {
                records.push_back(record);
            }
        } kept;
        ArchiveReader reader(kept);
        for (const std::string& line :
             ArchiveLines(profile.StateFolder() / ("Vestrel_" + std::to_string(kRegister) + ".journal")))
            reader.Read(line);
        reader.Finish();
        return kept.records;
    }
};

// A document that is not well formed and an attribute that is absent both give "(none)", so a
// wrong answer fails the comparison and no null pointer is followed.
std::string Attribute(const std::string& xml, const char* name) {
    XmlDocument document = ParseXml(xml);
    const std::string* value = document.wellFormed ? document.root.Attribute(name) : nullptr;
    return value ? *value : "(none)";
}

// Tells whether a receipt was accepted from its saved result, so it can be asked after other calls
// have been made.
bool Numbered(const CallResult& receipt) { return receipt.ok && receipt.ret.vt == VTYPE_BOOL && receipt.ret.bVal; }

TEST(Marking, EachOutcomeGivesItsValuesThroughTheWholeFlow) {
    struct Case {
        // Text that begins with "=" gets the key of kCode put in front; other text is a whole line
        // with its own key; empty text arms nothing.
        const char* armed;  // the line of section MARKING, or none
        const char* checkingResult;
        int pending;        // polls that answer 1 first
        int32_t status;     // then
        const char *result, *resultCode, *statusInfo;
    };
    // The request's answer and the final result can differ: with "=status" CheckingResult is true,
    // yet the poll ends in Result false with code 7. With "=pending 3" polls 0, 1 and 2 answer
    // status 1 and poll 3 brings the result.
    const Case cases[] = {
        {"", "true", 0, 0, "true", "15", "1"},
        {"=invalid", "false", 0, 0, "false", "5", "2"},
        {"=status", "true", 0, 0, "false", "7", "2"},
        {"=offline", "true", 0, 2, "false", "3", "0"},
        {"=pending 3", "true", 3, 0, "true", "15", "1"},
        {"GTIN-04601234567890=invalid", "false", 0, 0, "false", "5", "2"},
    };
    for (const char16_t* name : {u"TMyClass3", u"TMyClass4"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Utf16ToUtf8(name) + " " + c.armed);
            Register r(name);
            std::string armed = c.armed;
            if (armed.starts_with("=")) armed = CodeKey(kCode) + armed;
            r.State(armed.empty() ? "" : "[MARKING]\r\n" + armed + "\r\n");
            ASSERT_TRUE(r.Succeeds(u"OpenSessionRegistrationKM"));
            // Only the case with three pending polls sends its request as wide text; the others
            // send it through Text.
            CallResult request = r.Request(kCode, "{guid-1}", c.pending % 2 == 1);
            ASSERT_TRUE(request.ok && request.ret.bVal);
            std::string answer = Register::WideText(request.params[2]);
            EXPECT_EQ(Attribute(answer, "Checking"), "true");
            EXPECT_EQ(Attribute(answer, "CheckingResult"), c.checkingResult);
            // Runs pending + 1 times, the last pass being the one that checks the result.
            for (int poll = 0; poll <= c.pending; ++poll) {
                CallResult got = r.Poll();
                ASSERT_TRUE(got.ok && got.ret.bVal);
                std::string result = Register::WideText(got.params[1]);
                EXPECT_EQ(Attribute(result, "GUID"), "{guid-1}");
                if (poll < c.pending) {
                    EXPECT_TRUE(IsInt(got.params[2], 1));
                    continue;
                }
                EXPECT_TRUE(IsInt(got.params[2], c.status));
                EXPECT_EQ(Attribute(result, "Result"), c.result);
                EXPECT_EQ(Attribute(result, "ResultCode"), c.resultCode);
                EXPECT_EQ(Attribute(result, "StatusInfo"), c.statusInfo);
                EXPECT_EQ(Attribute(result, "HandleCode"), "0");
            }
            // Asked again, the poll answers again; once confirmed, nothing is pending.
            EXPECT_TRUE(IsInt(r.Poll().params[2], c.status));
            EXPECT_TRUE(r.Confirm("{guid-1}", 0));
            EXPECT_EQ(r.Fails(u"GetProcessingKMResult").first, 13);
            // No [RULES] section was written, so the receipt is accepted even when the code was
            // found invalid.
            EXPECT_TRUE(Numbered(r.Sell({kCode})));
        }
    }
}

TEST(Marking, FailOnDemandAndInputsItCannotServe) {
    Register r(u"TMyClass4");
    r.State("[MARKING]\r\n" + CodeKey(kOther) + "=fail Нет связи с ОИСМ\r\n");
    ASSERT_TRUE(r.Succeeds(u"OpenSessionRegistrationKM"));
    // The returned value is not looked at; the error read next must have code 1 and the very text
    // that follows "fail" in the state file.
    r.Request(kOther, "g");
    CallResult error = r.Call(u"GetLastError", {HostEmpty()});
    EXPECT_TRUE(IsInt(error.ret, 1));
    EXPECT_EQ(Register::WideText(error.params[0]), "Нет связи с ОИСМ");
    const struct {
        const char* request;
        const char* reason;
    } bad[] = {
        {"<RequestKM GUID=\"g\"", "Документ не является корректным XML: RequestKM: "},
        {"<RequestKM MarkingCode=\"YWI=\"/>", "В запросе КМ нет GUID"},
        {"<RequestKM GUID=\"g\"/>", "В запросе КМ нет MarkingCode"},
        {"<RequestKM GUID=\"g\" MarkingCode=\"не base64\"/>", "Код маркировки не в Base64: не base64"},
    };
    for (const auto& b : bad) {
        auto [code, text] = r.Fails(u"RequestKM", {{1, r.Wide(Utf8ToUtf16(b.request))}});
        EXPECT_EQ(code, 13) << b.request;
        // Only the beginning is compared, as the message for broken XML goes on with details after
        // the colon.
        EXPECT_TRUE(text.starts_with(b.reason)) << text;
    }
    // Neither the armed failure nor the refused requests may leave anything behind for a poll to
    // find.
    EXPECT_EQ(r.Fails(u"GetProcessingKMResult"),
              (std::pair<int32_t, std::string>{13, "Нет запроса КМ, ожидающего результата"}));
    EXPECT_EQ(r.Fails(u"ConfirmKM", {{1, r.Wide(u"never")}, {2, HostInt(0)}}),
              (std::pair<int32_t, std::string>{13, "Запроса КМ с GUID never не было"}));
}

// Both passes make the same first three sales. With the rule on they are refused one by one with
// code 9; with it off they are accepted, and the journal must show the matching finding for each.
TEST(Marking, TheRuleRefusesAndWithoutItTheArchiveFindsTheSameReceipts) {
    const std::string invalid = "[MARKING]\r\n" + CodeKey(kOther) + "=invalid\r\n";
    for (bool rule : {true, false}) {
        SCOPED_TRACE(rule ? "MarkingCheck on" : "MarkingCheck off");
        Register r(u"TMyClass4");
        r.State(invalid + (rule ? "[RULES]\r\nMarkingCheck=1\r\n" : ""));
        if (rule) {
            EXPECT_EQ(r.Fails(u"RequestKM", {{1, r.Text("<RequestKM GUID=\"g0\" MarkingCode=\"YWI=\"/>")}}),
                      (std::pair<int32_t, std::string>{8, "Сессия регистрации КМ не открыта"}));
        }
        ASSERT_TRUE(r.Succeeds(u"OpenSessionRegistrationKM"));
        // Reads the last error, so it has to be called before the next driver call; that is why
        // each refusal is checked right after its sale.
        auto refusal = [&](const CallResult& receipt) {
            EXPECT_FALSE(Numbered(receipt));
            CallResult error = r.Call(u"GetLastError", {HostEmpty()});
            return std::pair<int32_t, std::string>{error.ret.lVal, Register::WideText(error.params[0])};
        };
        using Refusal = std::pair<int32_t, std::string>;
        // Never requested; requested and not confirmed; checked invalid and sold.
        CallResult unchecked = r.Sell({kCode});
        if (rule) {
            EXPECT_EQ(refusal(unchecked), Refusal(9, "Код маркировки не проверен: позиция 1 «Товар 1»"));
        }
        // A request alone is not enough: without ConfirmKM the code still counts as unchecked.
        r.Request(kCode, "g1");
        CallResult unconfirmed = r.Sell({kCode});
        if (rule) {
            EXPECT_EQ(refusal(unconfirmed), Refusal(9, "Код маркировки не проверен: позиция 1 «Товар 1»"));
        }
        r.Request(kOther, "g2");
        ASSERT_TRUE(r.Confirm("g2", 0));
        // g1 was never confirmed, so kCode gets a new request. Now both codes are confirmed and
        // only kOther, armed as invalid, can spoil the receipt, which is why position 2 is named.
        r.Request(kCode, "g3");
        ASSERT_TRUE(r.Confirm("g3", 0));
        CallResult rejected = r.Sell({kCode, kOther});
        if (rule) {
            EXPECT_EQ(refusal(rejected), Refusal(9, "Код маркировки не прошел проверку: позиция 2 «Товар 2»"));
            // The refusals left the session open: the mended receipt goes through,
            // and ends the session.
            ASSERT_TRUE(Numbered(r.Sell({kCode})));
            EXPECT_EQ(refusal(r.Sell({kCode})), Refusal(9, "Код маркировки не проверен: позиция 1 «Товар 1»"));
            continue;
        }
        EXPECT_TRUE(Numbered(unchecked) && Numbered(unconfirmed) && Numbered(rejected));
        std::vector<std::vector<std::string>> found;
        for (const ArchiveRecord& record : r.Records()) {
            if (!record.IsReceipt()) continue;
            // The list is added before the findings are read, so a receipt without findings would
            // show up as an empty entry and not shift the others.
            found.emplace_back();
            for (const Finding& finding : record.findings) found.back().push_back(finding.rule);
        }
        // One list per receipt, in the order sold. The third has a single finding, for kOther;
        // kCode, confirmed under g3, adds none.
        EXPECT_EQ(found, (std::vector<std::vector<std::string>>{
                             {"marking-unchecked"}, {"marking-unchecked"}, {"marking-rejected"}}));
    }
}

}  // namespace
