#include "OperatorCommands.h"

#include <set>
#include <vector>

#include "../bridge/v8abi.h"
#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "../receipts/Json.h"
#include "ArchiveSnapshot.h"
#include "DocumentArchive.h"
#include "HostError.h"
#include "JsonText.h"
#include "LocalTime.h"
#include "OperatorExchange.h"
#include "RegisterClock.h"
#include "RegisterSettings.h"
#include "StateStore.h"

namespace {

constexpr int64_t kDay = 24 * 60 * 60;

std::string Heading(int32_t number) { return "register " + std::to_string(number); }

std::string RegisterSetting(const IniFile& file, std::string_view key, int32_t number) {
    return SettingValue(file, SettingSection::Register, *FindSetting(SettingSection::Register, key),
                        number, "");
}

struct Waiting {
    int64_t document;
    std::string storage;  // as its record names it; empty: the register's own
};

// The documents whose records wait for the operator with no confirmation after.
std::vector<Waiting> Unconfirmed(StateFile& state, int32_t number) {
    std::vector<Waiting> waiting;
    std::set<int64_t> confirmed;
    ArchiveReading read = ReadLockedArchiveLines(state.Archive(), state.Archive().Path(), [&](std::string_view line) {
        std::optional<JsonValue> record = ParseJson(line);
        if (!record) return;
        const JsonValue* kind = record->Member("kind");
        const JsonValue* confirms = record->Member("confirms");
        if (kind && kind->text == kConfirmationKind && confirms) {
            confirmed.insert(std::stoll(confirms->text));
            return;
        }
        const JsonValue* exchange = record->Member("operator");
        const JsonValue* document = record->Member("doc");
        if (!exchange || exchange->text != kWaitingForOperator || !document) return;
        const JsonValue* identity = record->Member("identity");
        const JsonValue* storage = identity ? identity->Member("FNSerialNumber") : nullptr;
        waiting.push_back({std::stoll(document->text), storage ? storage->text : ""});
    });
    if (read.status == ArchiveReading::Status::Failed)
        throw HostError(Heading(number) + ": its archive " + read.reason);
    std::erase_if(waiting, [&](const Waiting& one) { return confirmed.count(one.document) > 0; });
    return waiting;
}

// Each document's confirmation goes into the archive before the backlog is
// emptied: a failure between leaves nothing confirmed twice.
int64_t ConfirmBacklog(StateFile& state, int32_t number) {
    const IniFile& file = state.Contents();
    std::string time = RegisterTimeText(file);
    std::string operatorInn = RegisterSetting(file, "OFDCompanyINN", number);
    std::string ownStorage = RegisterSetting(file, "FNSerialNumber", number);
    V8Variant registerNumber{};
    registerNumber.vt = VTYPE_I4;
    registerNumber.lVal = number;
    int64_t confirmedCount = 0;
    for (const Waiting& one : Unconfirmed(state, number)) {
        const std::string& storage = one.storage.empty() ? ownStorage : one.storage;
        std::string members = ",\"confirms\":" + std::to_string(one.document) +
                              ",\"operatorInn\":" + JsonQuoted(operatorInn) +
                              ",\"storage\":" + JsonQuoted(storage) + ",\"operatorSign\":" +
                              JsonQuoted(OperatorSign(operatorInn, storage, one.document));
        ArchiveEntry entry{kConfirmationKind, state.ReadInteger(state_key::kShift, 0)};
        entry.members = members;
        if (!AppendToArchive(state.Archive(), ArchiveLine(entry, time, &registerNumber, {})))
            throw HostError(Heading(number) + ": the confirmation of document " +
                            std::to_string(one.document) + " cannot be kept in the archive");
        ++confirmedCount;
    }
    return confirmedCount;
}

std::string OperatorState(const StateFile& state, const HostOptions& options,
                          std::optional<int64_t> confirmed) {
    bool online = OperatorOnline(state.Contents());
    Backlog backlog = ReadBacklog(state.Contents(), state.ReadInteger(state_key::kDocument, 0),
                                  RegisterTimeText(state.Contents()));
    if (options.json) {
        std::string json = "{\"register\":" + std::to_string(options.npp) + ",\"operator\":\"" +
                           (online ? "online" : "offline") + "\",\"backlog\":{\"count\":" +
                           std::to_string(backlog.count) + ",\"firstNumber\":" +
                           std::to_string(backlog.firstNumber) + ",\"firstDateTime\":" +
                           JsonQuoted(backlog.firstTime) + "}";
        if (confirmed) json += ",\"confirmed\":" + std::to_string(*confirmed);
        return json + "}\n";
    }
    std::string out = Heading(options.npp) + ": the operator is " + (online ? "online" : "offline");
    if (confirmed) out += ", " + std::to_string(*confirmed) + " documents confirmed";
    out += "\n";
    if (backlog.count > 0)
        out += "  " + std::to_string(backlog.count) + " documents wait, the first no. " +
               std::to_string(backlog.firstNumber) + " of " + backlog.firstTime + "\n";
    return out;
}

std::string ClockState(const IniFile& file, const HostOptions& options) {
    int64_t offset = ClockOffset(file);
    std::string time = RegisterTimeText(file);
    if (options.json)
        return "{\"register\":" + std::to_string(options.npp) + ",\"clock\":\"" + time +
               "\",\"offsetSeconds\":" + std::to_string(offset) + "}\n";
    std::string out = Heading(options.npp) + ": the clock shows " + time;
    if (offset == 0) return out + ", the local time\n";
    int64_t ahead = offset < 0 ? -offset : offset;
    std::string days = std::to_string(ahead / kDay) + " days";
    if (ahead % kDay) days += " " + LocalTimeText(ahead % kDay).substr(11);
    return out + ", " + days + (offset < 0 ? " behind" : " ahead of") + " the local time\n";
}

// What clock's operand asks for: the clock set to a time, or moved by days
// from where it stands; now is the local time again.
struct ClockMove {
    std::optional<int64_t> to;  // seconds of LocalTimeSeconds
    int64_t by = 0;
};

ClockMove AskedMove(const std::string& given) {
    if (given == "now") return {LocalTimeSeconds(PlatformLocalTime()).value_or(0), 0};
    if (std::optional<int64_t> time = LocalTimeSeconds(given)) return {time, 0};
    bool days = given.size() >= 2 && given.size() <= 6 && (given[0] == '+' || given[0] == '-') &&
                given.find_first_not_of("0123456789", 1) == std::string::npos;
    if (!days)
        throw UsageError("clock takes +DAYS, -DAYS, a time YYYY-MM-DDTHH:MM:SS or now, not \"" +
                         given + "\"");
    int64_t moved = std::stoll(given.substr(1)) * kDay;
    return {std::nullopt, given[0] == '+' ? moved : -moved};
}

}  // namespace

std::string RunOperatorCommand(const HostOptions& options) {
    std::u16string path = StateFile::PathOf(options.npp);
    if (options.operands.empty())
        return OperatorState(StateFile(path, StateFile::Access::Read), options, {});
    const std::string& verb = options.operands[0];
    if (verb != "online" && verb != "offline")
        throw UsageError("operator takes online or offline, not \"" + verb + "\"");
    StateFile state(path, StateFile::Access::Update);
    std::optional<int64_t> confirmed;
    if (verb == "online") {
        confirmed = ConfirmBacklog(state, options.npp);
        EmptyBacklog(state.Contents());
    }
    SetOperatorOnline(state.Contents(), verb == "online");
    state.Save();
    return OperatorState(state, options, confirmed);
}

std::string RunClockCommand(const HostOptions& options) {
    std::u16string path = StateFile::PathOf(options.npp);
    if (options.operands.empty())
        return ClockState(StateFile(path, StateFile::Access::Read).Contents(), options);
    ClockMove move = AskedMove(options.operands[0]);
    StateFile state(path, StateFile::Access::Update);
    int64_t now = RegisterNow(state.Contents());
    SetClockOffset(state.Contents(),
                   ClockOffset(state.Contents()) + (move.to ? *move.to - now : move.by));
    state.Save();
    return ClockState(state.Contents(), options);
}
