/*
 * Keeps a session of marking checks as text in the state file, from request through polls to
 * confirmation, and judges receipts by it. No request is held in memory between calls:
 * SessionRequests reads them anew, and a function that changes one writes its whole value back
 * through Store. RequestMarkingCode settles the outcome from the armed entries once, so arming a
 * code afterwards does not alter a request already stored. Polling picks the newest unconfirmed
 * request, confirmation goes by GUID, and RefuseByMarkingCheck looks requests up by the bytes of
 * their code.
 */
#include "MarkingSession.h"

#include "../platform/unicode.h"
#include "../receipts/Findings.h"
#include "../receipts/MarkupText.h"
#include "../receipts/Xml.h"
#include "Faults.h"
#include "FixedTexts.h"
#include "JsonText.h"
#include "Rules.h"
#include "StateStore.h"

namespace {

constexpr std::string_view kOpenKey = "Open";
constexpr std::string_view kCodePrefix = "CODE-";
constexpr std::string_view kGtinPrefix = "GTIN-";

// An input the register cannot serve: the usual failure, with its reason.
RuleRefused Refused(std::u16string reason) {
    return RuleRefused(error_code::kUnreadableDocument, std::move(reason));
}

// Widens char by char, so the text must be ASCII; UTF-8 beyond that has to go through Utf8ToUtf16.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(std::u16string_view ascii) { return Utf16ToUtf8(ascii); }

// Decimal digits within the signed 32-bit range.
std::optional<int32_t> WholeNumber(std::u16string_view text) {
    // Ten digits are enough for INT32_MAX and cannot overflow the 64-bit sum. 2147483648 passes
    // here and is turned down by the range check; a sign is turned down as a non-digit, so no
    // result is negative.
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        number = number * 10 + (c - u'0');
    }
    if (number > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(number);
}

// As the file's keys are matched: ASCII letters in any case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // Only the text is folded to upper case, so the prefix must be given in capitals.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != prefix[i]) return false;
    }
    return true;
}

std::optional<std::string> FromHex(std::string_view hex) {
    // An empty text counts as no code at all, and an odd length would leave half a byte and a read
    // past the end in the loop.
    if (hex.empty() || hex.size() % 2) return std::nullopt;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "4A" gives 4 << 4 | 10 = 0x4A.
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

// An entry for the code itself goes before one for its GTIN. Without either the code is valid; so
// it is when the entry found has none of the known forms, and a malformed code entry does not fall
// back to the GTIN's.
ArmedOutcome OutcomeFor(const IniFile& file, std::string_view bytes) {
    std::optional<std::u16string> value = file.Read(kMarkingSection, CodeKey(bytes));
    std::optional<std::string> gtin = GtinOf(bytes);
    if (!value && gtin) value = file.Read(kMarkingSection, GtinKey(*gtin));
    if (!value) return {};
    return ParseArmedOutcome(*value).value_or(ArmedOutcome{});
}

bool SessionOpen(const IniFile& file) { return file.Read(kMarkingSessionSection, kOpenKey) == u"1"; }

// planned;outcome;polls;confirmation;code;GUID: the GUID, which may
// hold anything, last.
std::u16string StoredRequest(const MarkingRequest& request) {
    // A missing confirmation is written as "-", which WholeNumber cannot read, so it comes back as
    // missing. The fields before the GUID must hold no semicolon; Base64 has none.
    std::string fields = std::to_string(request.plannedStatus) + ";" +
                         std::string(OutcomeName(request.outcome)) + ";" +
                         std::to_string(request.pollsLeft) +
                         ";" + (request.confirmation ? std::to_string(*request.confirmation) : "-") +
                         ";" + request.code + ";";
    return Ascii(fields) + Utf8ToUtf16(request.guid);
}

// Cuts at the first five semicolons and takes the whole remainder as the GUID, so a GUID like
// "a;b" survives. Nothing is returned for a value with fewer separators or with an unreadable
// status, outcome or poll count.
std::optional<MarkingRequest> ParseRequest(std::string key, std::u16string_view value) {
    std::u16string_view fields[5];
    for (std::u16string_view& field : fields) {
        size_t end = value.find(u';');
        if (end == value.npos) return std::nullopt;
        field = value.substr(0, end);
        value.remove_prefix(end + 1);
    }
    MarkingRequest request;
    request.key = std::move(key);
    std::optional<int32_t> planned = WholeNumber(fields[0]);
    std::optional<MarkingOutcome> outcome = OutcomeNamed(Narrow(fields[1]));
    std::optional<int32_t> polls = WholeNumber(fields[2]);
    if (!planned || !outcome || !polls) return std::nullopt;
    request.plannedStatus = *planned;
    request.outcome = *outcome;
    request.pollsLeft = *polls;
    // Not among the fields checked above: anything but a number means the request is still
    // unconfirmed.
    request.confirmation = WholeNumber(fields[3]);
    request.code = Narrow(fields[4]);
    request.guid = Utf16ToUtf8(value);
    return request;
}

// Writes over the value at the request's key, so the key must be set first. The GUID is the one
// field of free text, which is why the refusal names it.
void Store(IniFile& file, const MarkingRequest& request) {
    if (!file.Write(kMarkingSessionSection, request.key, StoredRequest(request)))
        throw Refused(u"GUID запроса КМ нельзя сохранить в файле состояния: " +
                             Utf8ToUtf16(request.guid));
}

// Searches from the end, so that a GUID sent twice means its later request. The reference points
// into the caller's vector, which must outlive it and not grow meanwhile.
MarkingRequest& Latest(std::vector<MarkingRequest>& requests, std::string_view guid) {
    for (auto request = requests.rbegin(); request != requests.rend(); ++request)
        if (request->guid == guid) return *request;
    throw Refused(u"Запроса КМ с GUID " + Utf8ToUtf16(guid) + u" не было");
}

// The leading space lets attributes be joined straight onto a tag or onto each other.
std::string Quoted(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + MarkupEscaped(value) + "\"";
}

std::string Boolean(bool value) { return value ? "true" : "false"; }

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace

// The words must match exactly, in lower case and without extra blanks. ArmedOutcomeText writes
// the same forms back.
std::optional<ArmedOutcome> ParseArmedOutcome(std::u16string_view value) {
    using Kind = ArmedOutcome::Kind;
    for (auto [word, kind] : {std::pair{u"valid", Kind::Valid}, {u"invalid", Kind::Invalid},
                              {u"status", Kind::Status}, {u"offline", Kind::Offline}})
        if (value == word) return ArmedOutcome{kind};
    // The prefix has 8 characters, so "pending 3" leaves "3". A count that is no number falls
    // through to the end and gives nothing.
    if (value.starts_with(u"pending "))
        if (std::optional<int32_t> polls = WholeNumber(value.substr(8)))
            return ArmedOutcome{Kind::Pending, *polls};
    // "fail " with nothing after it is not a form: the text is the message that FaultFired will
    // carry.
    if (value.starts_with(u"fail ") && value.size() > 5)
        return ArmedOutcome{Kind::Fail, 0, std::u16string(value.substr(5))};
    return std::nullopt;
}

std::u16string ArmedOutcomeText(const ArmedOutcome& outcome) {
    switch (outcome.kind) {
        case ArmedOutcome::Kind::Valid: return u"valid";
        case ArmedOutcome::Kind::Invalid: return u"invalid";
        case ArmedOutcome::Kind::Status: return u"status";
        case ArmedOutcome::Kind::Offline: return u"offline";
        case ArmedOutcome::Kind::Pending: return u"pending " + Ascii(std::to_string(outcome.polls));
        case ArmedOutcome::Kind::Fail: break;
    }
    return u"fail " + outcome.text;
}

// Two capital digits for each byte: the bytes of "A1" give CODE-4131. Hexadecimal keeps the key
// plain ASCII whatever the code contains, separators and control characters included.
std::string CodeKey(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string key(kCodePrefix);
    // Unsigned, because a negative char would index before the digits.
    for (unsigned char byte : bytes) {
        key += kDigits[byte >> 4];
        key += kDigits[byte & 15];
    }
    return key;
}

std::string GtinKey(std::string_view gtin) { return std::string(kGtinPrefix) + std::string(gtin); }

// Lists every key of the section, even one whose name or value has no known form; the optional
// fields then stay empty, and the value as written is still there to show.
std::vector<ArmedEntry> ArmedOutcomes(const IniFile& file) {
    std::vector<ArmedEntry> entries;
    for (const std::u16string& name : file.Keys(kMarkingSection)) {
        ArmedEntry entry;
        entry.key = Utf16ToUtf8(name);
        // A view into the entry's own key, so it may not be used once the entry has been moved
        // into the list.
        std::string_view key = entry.key;
        if (StartsWithIgnoringCase(key, kCodePrefix))
            entry.code = FromHex(key.substr(kCodePrefix.size()));
        else if (StartsWithIgnoringCase(key, kGtinPrefix))
            entry.gtin = key.substr(kGtinPrefix.size());
        entry.written = file.Read(kMarkingSection, entry.key).value_or(u"");
        entry.outcome = ParseArmedOutcome(entry.written);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool ArmOutcome(IniFile& file, const std::string& key, const ArmedOutcome& outcome) {
    return file.Write(kMarkingSection, key, ArmedOutcomeText(outcome));
}

// Yields the requests in the order the file gives its keys, which the backward searches for the
// newest request rely on. Values that ParseRequest cannot read are left out.
std::vector<MarkingRequest> SessionRequests(const IniFile& file) {
    std::vector<MarkingRequest> requests;
    for (const std::u16string& name : file.Keys(kMarkingSessionSection)) {
        // The section also holds the Open key; only names beginning with R, in either case, are
        // requests.
        if (name.empty() || (name[0] != u'R' && name[0] != u'r')) continue;
        std::string key = Utf16ToUtf8(name);
        std::optional<std::u16string> value = file.Read(kMarkingSessionSection, key);
        if (!value) continue;
        if (std::optional<MarkingRequest> request = ParseRequest(key, *value))
            requests.push_back(std::move(*request));
    }
    return requests;
}

void OpenMarkingSession(StateFile& state) {
    // An application opens the next session without closing the last.
    EndMarkingSession(state.Contents());
    state.Contents().Write(kMarkingSessionSection, kOpenKey, "1");
}

// Closing without an open session is no error: there is simply nothing to remove.
void CloseMarkingSession(StateFile& state) { EndMarkingSession(state.Contents()); }

// Removes the requests together with the Open key, so no check carries over into the next session.
void EndMarkingSession(IniFile& file) {
    for (const std::u16string& name : file.Keys(kMarkingSessionSection))
        file.Remove(kMarkingSessionSection, Utf16ToUtf8(name));
}

// Everything that can refuse the request comes before Store: the XML, its attributes, the session
// rule, then an armed failure. A request turned down on the way leaves no trace in the session.
RequestAnswer RequestMarkingCode(StateFile& state, const RuleSet& rules, std::string_view requestXml) {
    XmlDocument document = ParseXml(requestXml);
    if (!document.wellFormed)
        throw Refused(std::u16string(refusal_text::kUnreadableDocument) + u"RequestKM: " +
                      Utf8ToUtf16(document.error));
    const XmlElement& root = document.root;
    const std::string* guid = root.Attribute("GUID");
    const std::string* code = root.Attribute("MarkingCode");
    if (!guid || guid->empty()) throw Refused(u"В запросе КМ нет GUID");
    if (!code || code->empty()) throw Refused(u"В запросе КМ нет MarkingCode");
    std::optional<std::string> bytes = DecodeBase64(*code);
    if (!bytes) throw Refused(u"Код маркировки не в Base64: " + Utf8ToUtf16(*code));
    RequestAnswer answer;
    // Refers into the answer, so the request that is filled in and stored is also the one
    // returned.
    MarkingRequest& request = answer.request;
    // The attribute is optional; without it the request keeps its initial planned status of 1.
    if (const std::string* planned = root.Attribute("PlannedStatus")) {
        std::optional<int32_t> number = WholeNumber(Utf8ToUtf16(*planned));
        if (!number) throw Refused(u"PlannedStatus не число: " + Utf8ToUtf16(*planned));
        request.plannedStatus = *number;
    }
    IniFile& file = state.Contents();
    // With the rule off, a request is accepted and stored even when no session is open.
    if (rules.On(Rule::MarkingCheck) && !SessionOpen(file))
        throw RuleRefused(Rule::MarkingCheck, error_code::kNoMarkingSession,
                          std::u16string(refusal_text::kNoMarkingSession));
    ArmedOutcome armed = OutcomeFor(file, *bytes);
    if (armed.kind == ArmedOutcome::Kind::Fail) throw FaultFired(armed.text);

    // With two requests read back the new key is R3.
    request.key = "R" + std::to_string(SessionRequests(file).size() + 1);
    request.guid = *guid;
    // Without padding or blanks, as one text: the form the records and the
    // receipts compare.
    request.code = EncodeBase64(*bytes);
    // Fail has already thrown, so the default covers Valid and Pending: a pending code turns out
    // valid once its polls are used up.
    switch (armed.kind) {
        case ArmedOutcome::Kind::Invalid: request.outcome = MarkingOutcome::Invalid; break;
        case ArmedOutcome::Kind::Status: request.outcome = MarkingOutcome::Status; break;
        case ArmedOutcome::Kind::Offline: request.outcome = MarkingOutcome::Offline; break;
        default: request.outcome = MarkingOutcome::Valid;
    }
    if (armed.kind == ArmedOutcome::Kind::Pending) request.pollsLeft = armed.polls;
    // Only Invalid answers false here. Status and Offline pass this first check and show their
    // trouble in the poll's result.
    answer.checkingResult = request.outcome != MarkingOutcome::Invalid;
    Store(file, request);
    return answer;
}

// Goes from the newest request back to the first one without a confirmation. With pollsLeft at 2,
// two polls answer "not yet" and the third gives the outcome; from then on the same answer is
// repeated until the request is confirmed, after which an older unconfirmed one may be found.
ProcessingAnswer PollMarkingResult(StateFile& state) {
    std::vector<MarkingRequest> requests = SessionRequests(state.Contents());
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (request->confirmation) continue;
        ProcessingAnswer answer;
        if (request->pollsLeft > 0) {
            // Only a poll that counts down changes the state.
            --request->pollsLeft;
            Store(state.Contents(), *request);
            answer.requestStatus = 1;
        } else {
            switch (request->outcome) {
                // A valid code keeps the answer's initial values: status 0, result true, code 15,
                // info 1.
                case MarkingOutcome::Valid: break;
                // The values follow the member order: request, requestStatus, result, resultCode,
                // statusInfo.
                case MarkingOutcome::Invalid: answer = {{}, 0, false, 5, 2}; break;
                case MarkingOutcome::Status: answer = {{}, 0, false, 7, 2}; break;
                case MarkingOutcome::Offline: answer = {{}, 2, false, 3, 0}; break;
            }
        }
        // Filled in last, since the assignments above replace the whole answer with one whose
        // request is empty.
        answer.request = std::move(*request);
        return answer;
    }
    throw Refused(u"Нет запроса КМ, ожидающего результата");
}

// The GUID is looked up before the type is checked, so an unknown GUID is the failure reported
// when both are wrong. Confirming the same request again replaces the earlier type.
MarkingRequest ConfirmMarkingCode(StateFile& state, std::string_view guid, int32_t type) {
    std::vector<MarkingRequest> requests = SessionRequests(state.Contents());
    MarkingRequest& request = Latest(requests, guid);
    if (type != 0 && type != 1)
        throw Refused(u"ConfirmationType должен быть 0 или 1, а не " +
                             Ascii(std::to_string(type)));
    request.confirmation = type;
    Store(state.Contents(), request);
    return request;
}

// Hands JudgeMarkedPositions a lookup into the session's checks and turns its first finding into
// the refusal; later findings are not reported. The file is only read.
void RefuseByMarkingCheck(const IniFile& file, std::string_view package) {
    Receipt receipt = ReadReceipt(package);
    std::vector<MarkingRequest> requests = SessionRequests(file);
    auto checkOf = [&](const std::string& bytes) -> std::optional<CodeCheck> {
        // The latest check of a code counts when it was requested more than once. Both a missing
        // confirmation and type 1 make the second member false; only type 0 makes it true.
        for (auto request = requests.rbegin(); request != requests.rend(); ++request)
            if (MarkingCodeBytes(request->code) == bytes)
                return CodeCheck{request->outcome, request->confirmation == 0};
        return std::nullopt;
    };
    std::vector<Finding> findings = JudgeMarkedPositions(receipt, checkOf);
    if (findings.empty()) return;
    const Finding& first = findings.front();
    size_t number = 0;
    for (const ReceiptLine& line : receipt.lines) {
        // The counter moves on position lines only, as the kind is tested first. With a text line
        // followed by two positions, finding position 2 means the third line.
        if (line.kind != ReceiptLine::Kind::Position || ++number != first.position) continue;
        // Both cases carry the same error code; just the wording tells a rejected code from an
        // unchecked one.
        std::u16string_view text = first.rule == "marking-rejected" ? refusal_text::kMarkingRejected
                                                                    : refusal_text::kMarkingUnchecked;
        throw RuleRefused(Rule::MarkingCheck, error_code::kMarkingUnchecked,
                          std::u16string(text) + Utf8ToUtf16(PositionName(line.position, number, true)));
    }
}

std::string RequestResultXml(const RequestAnswer& answer) {
    return std::string(kDeclaration) + "<RequestKMResult Checking=\"true\"" +
           Quoted("CheckingResult", Boolean(answer.checkingResult)) + "/>";
}

// While the answer is "not yet", the GUID is the only attribute, so the initial result values are
// not mistaken for a real outcome.
std::string ProcessingResultXml(const ProcessingAnswer& answer) {
    std::string xml = std::string(kDeclaration) + "<ProcessingKMResult" + Quoted("GUID", answer.request.guid);
    if (answer.requestStatus != 1)
        xml += Quoted("Result", Boolean(answer.result)) +
               Quoted("ResultCode", std::to_string(answer.resultCode)) +
               Quoted("StatusInfo", std::to_string(answer.statusInfo)) + " HandleCode=\"0\"";
    return xml + "/>";
}

// Starts with a comma because it continues an object that already has members; PollMarking appends
// its own in the same way.
std::string MarkingRecordMembers(const MarkingRequest& request) {
    std::string members = ",\"guid\":" + JsonQuoted(request.guid) +
                          ",\"markingCode\":" + JsonQuoted(request.code) +
                          ",\"plannedStatus\":" + std::to_string(request.plannedStatus) +
                          ",\"outcome\":" + JsonQuoted(OutcomeName(request.outcome));
    // Left out until there is a confirmation, so a record without the member differs from one with
    // type 0.
    if (request.confirmation) members += ",\"confirmation\":" + std::to_string(*request.confirmation);
    return members;
}
