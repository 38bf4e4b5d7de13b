/*
 * Reports or changes two pieces of a register's state: its link to the operator and its clock.
 * Without an operand a command opens the state file for reading and prints what it finds. With
 * one, it checks the operand's form, opens the file for update, changes the contents in memory,
 * saves them and prints from those same contents, so the answer shows what was stored. An
 * exception before Save skips the saving.
 */
#include "OperatorCommands.h"

#include "../platform/platform.h"
#include "HostError.h"
#include "JsonText.h"
#include "LocalTime.h"
#include "OperatorConfirmations.h"
#include "OperatorExchange.h"
#include "RegisterClock.h"
#include "StateStore.h"

namespace {

constexpr int64_t kDay = 24 * 60 * 60;

std::string Heading(int32_t number) { return "register " + std::to_string(number); }

// The backlog is read from the contents as they stand now, so after going online it shows what is
// left. A confirmed count is given by the online verb alone; without it, both the JSON key and the
// phrase are left out.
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
    // The size of the offset is split into whole days and a rest, and the sign picks the closing
    // word. An offset of -90000 seconds is 1 day and 3600 seconds, shown as "1 days 01:00:00
    // behind the local time".
    int64_t ahead = offset < 0 ? -offset : offset;
    std::string days = std::to_string(ahead / kDay) + " days";
    // The rest is under a day, so it can be formatted as a time; substr(11) drops the date and the
    // T before HH:MM:SS.
    if (ahead % kDay) days += " " + LocalTimeText(ahead % kDay).substr(11);
    return out + ", " + days + (offset < 0 ? " behind" : " ahead of") + " the local time\n";
}

// What clock's operand asks for: the clock set to a time, or moved by days
// from where it stands; now is the local time again.
struct ClockMove {
    std::optional<int64_t> to;  // seconds of LocalTimeSeconds
    int64_t by = 0;
};

// Tries now, then a full time, then a count of days. With a time, to is set and by is ignored;
// with days, to stays empty and by carries the signed seconds, so -2 gives -172800.
ClockMove AskedMove(const std::string& given) {
    if (given == "now") return {LocalTimeSeconds(PlatformLocalTime()).value_or(0), 0};
    if (std::optional<int64_t> time = LocalTimeSeconds(given)) return {time, 0};
    // A sign and one to five digits. The length limit keeps stoll in range, and 99999 days make
    // 8639913600 seconds, which needs the 64-bit type.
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
    // Checked before the file is opened for update, so a wrong word changes nothing.
    if (verb != "online" && verb != "offline")
        throw UsageError("operator takes online or offline, not \"" + verb + "\"");
    StateFile state(path, StateFile::Access::Update);
    std::optional<int64_t> confirmed;
    if (verb == "online") confirmed = GoOnline(state, options.npp);
    else SetOperatorOnline(state.Contents(), false);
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
    // The offset is counted from the local time, but a given time is compared with the register's
    // clock, so the difference is added to the offset already there. With the clock 3600 seconds
    // ahead and a target 1800 seconds beyond what it shows, the new offset is 5400.
    if (!SetClockOffset(state.Contents(),
                        ClockOffset(state.Contents()) + (move.to ? *move.to - now : move.by)))
        throw UsageError("clock moves at most 400 years from the local time");
    state.Save();
    return ClockState(state.Contents(), options);
}
