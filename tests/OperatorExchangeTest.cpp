// The register's exchange with the fiscal data operator and its storage's
// life, lived through TMyClass3 and TMyClass4 with the register's clock moved
// in its state file as vestrel-host moves it: the backlog, the warnings, the
// 30-day block, going online, and a storage expired, closed and replaced.
#include <string>

#include "ArchiveLines.h"
#include "LocalTime.h"
#include "OperatorConfirmations.h"
#include "OperatorExchange.h"
#include "RegisterClock.h"
#include "StateStore.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "Xml.h"
#include "unicode.h"

namespace {

// Id() spells this number out as the text "4", while Edit, Online and Records use the constant.
// The two must change together, or the calls and the state edits land on different registers.
constexpr int32_t kRegister = 4;
constexpr int64_t kDay = 24 * 60 * 60;

// One position of 1 at 10 and a cash payment of 10, so the sums agree. Correction() sends the same
// package.
const char16_t kSale[] =
    u"<CheckPackage><Parameters OperationType=\"1\"/><Positions><FiscalString Name=\"Чай\""
    u" Quantity=\"1\" PriceWithDiscount=\"10\" AmountWithDiscount=\"10\" VATRate=\"none\"/>"
    u"</Positions><Payments Cash=\"10\"/></CheckPackage>";

struct Outcome {
    bool ok = false;
    std::string output;  // the XML written, UTF-8
};

// One object of the class, on register kRegister of a folder of its own.
class Exchange : public ::testing::TestWithParam<const char16_t*> {
public:
    // Declared before the session, so it is built first and destroyed last: the session lives
    // wholly inside the profile's life.
    TempProfile profile;
    TestSession s{TestLibrary(), GetParam()};

    // The string_view compares the characters; comparing the parameter itself would only compare
    // pointers.
    bool Four() const { return std::u16string_view(GetParam()) == u"TMyClass4"; }
    V8Variant Id() { return s.Wide(u"4"); }

    // Success needs both a completed call and a returned true. The output index counts from 0 in
    // the parameters as they stand after the call; an index past the end leaves the output empty,
    // which is how methods with no XML to read are called.
    Outcome Call(std::u16string_view method, std::vector<V8Variant> params, size_t output) {
        CallResult call = s.Call(method, std::move(params));
        Outcome outcome;
        outcome.ok = call.ok && IsBool(call.ret, true);
        if (outcome.ok && output < call.params.size())
            outcome.output = Utf16ToUtf8(WideOf(call.params[output]));
        return outcome;
    }
    Outcome Shift(std::u16string_view method) { return Call(method, {Id(), s.Wide(u""), HostEmpty()}, 2); }
    Outcome Receipt() { return Call(u"ProcessCheck", {Id(), HostBool(false), s.Wide(kSale), HostEmpty()}, 3); }
    // TMyClass4 takes a boolean before the package, which moves the output from index 2 to 3.
    Outcome Correction() {
        if (Four())
            return Call(u"ProcessCorrectionCheck", {Id(), HostBool(false), s.Wide(kSale), HostEmpty()}, 3);
        return Call(u"ProcessCorrectionCheck", {Id(), s.Wide(kSale), HostEmpty()}, 2);
    }
    // Index 9 lies past the three parameters, so only success is reported.
    Outcome Cash() { return Call(u"CashInOutcome", {Id(), s.Wide(u""), HostDouble(5)}, 9); }
    Outcome Storage(int32_t operation, std::u16string details = u"") {
        return Call(u"OperationFN", {Id(), HostInt(operation), s.Wide(details)}, 9);
    }
    std::string Status() { return Shift(u"GetCurrentStatus").output; }

    // The code is the method's return value and the text comes back through its first parameter,
    // so one call yields both.
    int32_t ErrorCode(std::string* text = nullptr) {
        CallResult call = s.Call(u"GetLastError", {HostEmpty()});
        if (text) *text = Utf16ToUtf8(WideOf(call.params[0]));
        return call.ret.lVal;
    }

    // The state as vestrel-host changes it: under the register's lock.
    template <class Change>
    void Edit(Change change) {
        // Local to this function, so the state file object is gone before the next call through
        // the session.
        StateFile state(StateFile::PathOf(kRegister), StateFile::Access::Update);
        change(state);
        state.Save();
    }
    void Offline() { Edit([](StateFile& state) { SetOperatorOnline(state.Contents(), false); }); }
    void ClockOn(int64_t days) {
        Edit([days](StateFile& state) {
            // Adds to the offset already there, so moves accumulate: ClockOn(3) and then
            // ClockOn(27) put the clock 30 days on.
            SetClockOffset(state.Contents(), ClockOffset(state.Contents()) + days * kDay);
        });
    }
    int64_t Online() {
        int64_t confirmed = 0;
        // Edit returns nothing, so the count leaves through the captured variable.
        Edit([&](StateFile& state) { confirmed = GoOnline(state, kRegister); });
        return confirmed;
    }

    std::vector<std::string> Records() {
        return ArchiveLines(profile.StateFolder() / ("Vestrel_" + std::to_string(kRegister) + ".journal"));
    }
};

// The attribute of the first element that has it, in document order.
std::string Value(const std::string& xml, std::string_view name) {
    XmlDocument document = ParseXml(xml);
    EXPECT_TRUE(document.wellFormed) << xml;
    // A queue, taken from the front and filled at the back, so an element nearer the root is
    // looked at before a deeper one. The pointers hold because the document outlives the loop and
    // is not changed in it.
    std::vector<const XmlElement*> pending{&document.root};
    while (!pending.empty()) {
        const XmlElement* element = pending.front();
        pending.erase(pending.begin());
        if (const std::string* value = element->Attribute(name)) return *value;
        for (const XmlElement& child : element->children) pending.push_back(&child);
    }
    // Fails the test without stopping it; the empty text returned here becomes 0 in Number.
    ADD_FAILURE() << "no " << name << " in " << xml;
    return "";
}

int64_t Number(const std::string& xml, std::string_view name) {
    // The leading zero turns an empty attribute into 0 where stoll would throw, and leaves other
    // counts alone: "12" is read as "012", which is 12.
    return std::stoll("0" + Value(xml, name));
}

// Counts records, not occurrences: a record holding the part twice still adds 1.
size_t Count(const std::vector<std::string>& records, std::string_view part) {
    size_t count = 0;
    for (const std::string& record : records) count += record.find(part) != std::string::npos;
    return count;
}

TEST_P(Exchange, OfflineTheBacklogGrowsWarnsAfterTwoDaysBlocksAfterThirtyAndGoingOnlineSendsIt) {
    ASSERT_TRUE(Shift(u"OpenShift").ok);
    // Online, as ever: nothing waits.
    EXPECT_TRUE(Receipt().ok);
    EXPECT_EQ(Number(Status(), "BacklogDocumentsCounter"), 0);
    EXPECT_EQ(Count(Records(), "\"operator\""), 0u);

    Offline();
    // The oldest waiting document, whose number and time the status must report. With the four
    // that follow, five wait.
    std::string first = Receipt().output;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Receipt().ok);
    std::string status = Status();
    EXPECT_EQ(Number(status, "BacklogDocumentsCounter"), 5);
    EXPECT_EQ(Number(status, "BacklogDocumentFirstNumber"), Number(first, "CheckNumber"));
    EXPECT_EQ(Value(status, "BacklogDocumentFirstDateTime"), Value(first, "DateTime"));

    // Every time follows the register's clock.
    ClockOn(3);
    Outcome closed = Shift(u"CloseShift");
    ASSERT_TRUE(closed.ok);
    // The closing ran three days later on the register's clock plus the real time between the two
    // calls, for which the upper bound allows a minute.
    int64_t later = *LocalTimeSeconds(Value(closed.output, "DateTime")) -
                    *LocalTimeSeconds(Value(first, "DateTime"));
    EXPECT_GE(later, 3 * kDay);
    EXPECT_LE(later, 3 * kDay + 60);
    EXPECT_NE(Records().back().find("\"warnings\":[\"OperatorLate\"]"), std::string::npos)
        << Records().back();

    // 3 + 27 makes 30 days since the first unconfirmed receipt, the point where the block sets in.
    ClockOn(27);
    // Taken before the refused calls, to show below that none of them used up a number.
    int64_t lastNumber = Number(Status(), "DocumentsCounter");
    struct Blocked {
        const char* method;
        Outcome (Exchange::*call)();
    };
    ASSERT_FALSE(Shift(u"OpenShift").ok);
    EXPECT_EQ(ErrorCode(), 10);
    for (Blocked blocked : {Blocked{"ProcessCheck", &Exchange::Receipt},
                            Blocked{"ProcessCorrectionCheck", &Exchange::Correction},
                            Blocked{"CashInOutcome", &Exchange::Cash}}) {
        EXPECT_FALSE((this->*blocked.call)().ok) << blocked.method;
        std::string text;
        EXPECT_EQ(ErrorCode(&text), 10) << blocked.method;
        EXPECT_EQ(text, "ФН заблокирован: нет подтверждения ОФД 30 дней");
    }
    // One for the refused OpenShift and one for each of the three calls in the loop.
    EXPECT_EQ(Count(Records(), "\"code\":10"), 4u);
    // What still answers: nothing numbered meanwhile.
    status = Status();
    EXPECT_EQ(Number(status, "BacklogDocumentsCounter"), 6) << "the closing report too";
    EXPECT_EQ(Number(status, "DocumentsCounter"), lastNumber);
    EXPECT_TRUE(Call(u"GetDataKKT", {Id(), HostEmpty()}, 1).ok);
    // Still allowed while blocked, and numbered. Its record gives a backlog of 6, without itself;
    // it then waits as the seventh.
    Outcome settlements = Shift(u"ReportCurrentStatusOfSettlements");
    ASSERT_TRUE(settlements.ok);
    EXPECT_NE(Records().back().find("\"backlog\":{\"count\":6,\"firstNumber\":" +
                                    std::to_string(Number(first, "CheckNumber"))),
              std::string::npos)
        << Records().back();

    EXPECT_EQ(Online(), 7) << "five receipts, the closing and the settlements report";
    EXPECT_EQ(Online(), 0) << "each confirmed once";
    EXPECT_EQ(Count(Records(), "\"kind\":\"operator-confirm\""), 7u);
    EXPECT_EQ(Number(Status(), "BacklogDocumentsCounter"), 0);
    ASSERT_TRUE(Shift(u"OpenShift").ok);
    // With the report numbered n, the opening takes n + 1 and the receipt n + 2, so going online
    // used no number.
    EXPECT_EQ(Number(Receipt().output, "CheckNumber"), Number(settlements.output, "CheckNumber") + 2);
}

TEST_P(Exchange, ARegisterWithoutAnOperatorKeepsNoBacklogAndIsNeverBlocked) {
    Edit([](StateFile& state) {
        state.Contents().Write("REGISTER", "IsOffline", std::string_view("true"));
    });
    // Puts the operator out of reach as in the test above, so only the IsOffline setting can
    // explain the different result.
    Offline();
    ASSERT_TRUE(Shift(u"OpenShift").ok);
    ASSERT_TRUE(Receipt().ok);
    // Well past the 30 days that block a register with an operator.
    ClockOn(40);
    EXPECT_TRUE(Receipt().ok) << ErrorCode();
    EXPECT_EQ(Number(Status(), "BacklogDocumentsCounter"), 0);
    EXPECT_EQ(Count(Records(), "\"operator\""), 0u);
}

TEST_P(Exchange, AStorageExpiresIsClosedAndIsFollowedByANewOneNumberingOn) {
    ASSERT_TRUE(Shift(u"OpenShift").ok);
    // Yesterday is reckoned by the register's own clock, from the same state it is written to.
    Edit([](StateFile& state) {
        std::string yesterday = LocalTimeText(RegisterNow(state.Contents()) - kDay);
        state.Contents().Write("STORAGE", "FNValidityDate", std::string_view(yesterday));
    });
    EXPECT_FALSE(Receipt().ok);
    std::string text;
    EXPECT_EQ(ErrorCode(&text), 11);
    EXPECT_EQ(text, "Срок действия ФН истек");

    ASSERT_TRUE(Storage(3).ok) << "an expired storage can still be closed";
    // All four calls run, in this order, before the loop's first pass, so ErrorCode is first asked
    // after the last of them. In the journal they follow the closing as four records.
    for (Outcome refused : {Receipt(), Shift(u"OpenShift"), Storage(2), Storage(3)}) {
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(ErrorCode(&text), 12);
        EXPECT_EQ(text, "ФН закрыт");
    }
    std::vector<std::string> records = Records();
    // The last four records are the refusals, which makes the fifth from the end the closing.
    std::string closing = records[records.size() - 5];
    EXPECT_NE(closing.find("\"kind\":\"fn-operation\""), std::string::npos) << closing;
    EXPECT_NE(closing.find("\"doc\":"), std::string::npos) << "a numbered document: " << closing;

    // Operation 1 registers the new storage, here with its serial number, and ends the closed
    // state that refused operations 2 and 3.
    ASSERT_TRUE(Storage(1, u"<ParametersFiscal><Parameters FNSerialNumber=\"9999078911112222\"/>"
                           u"</ParametersFiscal>")
                    .ok);
    EXPECT_EQ(Value(Call(u"GetDataKKT", {Id(), HostEmpty()}, 1).output, "FNSerialNumber"),
              "9999078911112222");
    Outcome receipt = Receipt();
    ASSERT_TRUE(receipt.ok) << "valid anew for 13 months";
    // Opening 1, closing 2, registration 3, receipt 4: the numbering runs on across storages, and
    // the refused calls left no gap.
    EXPECT_EQ(Number(receipt.output, "CheckNumber"), 4) << "after the opening, the closing, the registration";
    EXPECT_NE(Records().back().find("\"FNSerialNumber\":\"9999078911112222\""), std::string::npos);

    // A number that is not numeric is refused with a code of its own; the valid change after it
    // still goes through.
    EXPECT_FALSE(Storage(2, u"<ParametersFiscal KKTNumber=\"twelve\"/>").ok);
    EXPECT_EQ(ErrorCode(), 13);
    ASSERT_TRUE(Storage(2, u"<ParametersFiscal CompanyName=\"ООО «Новое»\"/>").ok);
    EXPECT_EQ(Value(Call(u"GetDataKKT", {Id(), HostEmpty()}, 1).output, "CompanyName"), "ООО «Новое»");
}

// Runs each test once per class and ends its name with the class name, so a failure shows which
// class it came from.
INSTANTIATE_TEST_SUITE_P(RevisionClasses, Exchange, ::testing::Values(u"TMyClass3", u"TMyClass4"),
                         [](const auto& info) { return Utf16ToUtf8(info.param); });

}  // namespace
