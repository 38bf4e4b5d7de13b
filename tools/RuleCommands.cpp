/*
 * Shows and switches a register's rules, and moves the opening time of its open shift. Operands
 * are checked before the state file is opened for update, so a mistyped rule or time leaves it as
 * it was. Switching also keeps the stored drawer cash in step with the CashDrawer rule, taking the
 * amount from the archive when the rule comes on in the middle of a shift. The printed result is
 * read from the changed contents.
 */
#include "RuleCommands.h"

#include <vector>

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "Archive.h"
#include "ArchiveSnapshot.h"
#include "DocumentArchive.h"
#include "HostError.h"
#include "LocalTime.h"
#include "NearestNames.h"
#include "Rules.h"
#include "StateStore.h"

namespace {

std::string RuleList() {
    std::string names;
    for (std::string_view name : kRuleNames) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

std::string Heading(int32_t number) { return "register " + std::to_string(number); }

std::string States(const IniFile& file, const HostOptions& options) {
    RuleSet rules(file);
    std::string out;
    // The index serves as the Rule value too, so kRuleNames must stay in the order of the
    // enumeration.
    for (size_t i = 0; i < std::size(kRuleNames); ++i) {
        bool on = rules.On(static_cast<Rule>(i));
        std::string name(kRuleNames[i]);
        if (options.json)
            out += std::string(out.empty() ? "" : ",") + "\"" + name + "\":" + (on ? "true" : "false");
        else
            out += "  " + name + std::string(16 - name.size(), ' ') + (on ? "on" : "off") + "\n";
    }
    if (options.json)
        return "{\"register\":" + std::to_string(options.npp) + ",\"rules\":{" + out + "}}\n";
    return Heading(options.npp) + ":\n" + out;
}

// The drawer's cash of the shift the archive ends in, while that shift is open.
class OpenShiftDrawer : public ArchiveVisitor {
public:
    // Each record overwrites the amount, so the last one read counts. A closed shift puts it back
    // to 0, which leaves a value just when the archive ends inside an open shift.
    void Record(const ArchiveRecord&, std::string_view, const Shift& shift) override {
        drawer = shift.summary.drawer;
    }
    void ShiftEnds(const Shift& shift) override {
        if (shift.closed) drawer = 0;
    }
    int64_t drawer = 0;
};

// CashDrawer switched on starts from the open shift's drawer as its archive
// has it; switched off, the drawer is no longer kept.
void KeepDrawerOf(StateFile& state, bool wasOn, const HostOptions& options) {
    bool on = RuleSet(state.Contents()).On(Rule::CashDrawer);
    if (!on) {
        state.Remove(state_key::kShiftCash);
        return;
    }
    // With no shift open, OpenShift starts the drawer.
    if (wasOn || !state.ShiftOpen()) return;
    OpenShiftDrawer found;
    ArchiveReader reader(found);
    ReadLockedArchiveLines(state.Archive(), ArchivePath(options.npp),
                           [&](std::string_view line) { reader.Read(line); });
    // The reading is finished before the drawer is taken, so the amount stands for the whole
    // archive.
    reader.Finish();
    state.WriteText(state_key::kShiftCash, std::to_string(found.drawer));
}

std::string Rules(const std::u16string& path, const HostOptions& options) {
    if (options.operands.empty())
        return States(StateFile(path, StateFile::Access::Read).Contents(), options);
    const std::string& verb = options.operands[0];
    if (verb != "on" && verb != "off")
        throw UsageError("rules takes on or off and the rules to switch, not \"" + verb + "\"");
    // All names are resolved before anything is switched: one unknown name among several stops the
    // command with none of them applied.
    std::vector<Rule> named;
    for (size_t i = 1; i < options.operands.size(); ++i) {
        std::optional<Rule> rule = RuleNamed(options.operands[i]);
        if (!rule)
            throw UsageError("\"" + options.operands[i] + "\" is not a rule" +
                             NearestOf(options.operands[i],
                                       std::vector<std::string>(std::begin(kRuleNames), std::end(kRuleNames))) +
                             "; the rules are: " + RuleList());
        named.push_back(*rule);
    }
    // A bare "rules on" or "rules off" applies to the whole list.
    if (named.empty())
        for (size_t i = 0; i < std::size(kRuleNames); ++i) named.push_back(static_cast<Rule>(i));

    StateFile state(path, StateFile::Access::Update);
    // A copy to compare with after the switching. When the bytes come out the same, as when a rule
    // that is on is switched on again, the file is not written.
    const std::string before = state.Contents().Bytes();
    bool drawerWasOn = RuleSet(state.Contents()).On(Rule::CashDrawer);
    for (Rule rule : named) SwitchRule(state.Contents(), rule, verb == "on");
    KeepDrawerOf(state, drawerWasOn, options);
    if (state.Contents().Bytes() != before) state.Save();
    return States(state.Contents(), options);
}

// TIME as it is, or -HOURS back from now.
std::string OpeningTime(const std::string& given) {
    std::optional<int64_t> now = LocalTimeSeconds(PlatformLocalTime());
    if (std::optional<int64_t> at = LocalTimeSeconds(given)) {
        // A shift opened later than now would never be over 24 hours old.
        if (now && *at > *now)
            throw UsageError("shift-opened takes a time before now, not \"" + given + "\"");
        return given;
    }
    // A minus and one to six digits. The limit keeps stoll in range, and 999999 hours are
    // 3599996400 seconds, which fit in 64 bits but not in 32.
    bool hours = given.size() >= 2 && given.size() <= 7 && given[0] == '-' &&
                 given.find_first_not_of("0123456789", 1) == std::string::npos;
    if (hours && now) return LocalTimeText(*now - std::stoll(given.substr(1)) * 3600);
    throw UsageError("shift-opened needs a time YYYY-MM-DDTHH:MM:SS or -HOURS, not \"" + given +
                     "\"");
}

// Reads the first operand without a check, so the caller must have made sure that there is one.
std::string ShiftOpened(const std::u16string& path, const HostOptions& options) {
    std::string opened = OpeningTime(options.operands[0]);
    StateFile state(path, StateFile::Access::Update);
    // Checked on the file opened for update, before the write, so no opening time is stored for a
    // register without an open shift.
    if (!state.ShiftOpen())
        throw HostError(Heading(options.npp) + " has no open shift: open one with OpenShift first");
    state.WriteText(state_key::kShiftOpened, opened);
    state.Save();
    if (options.json)
        return "{\"register\":" + std::to_string(options.npp) + ",\"shiftOpened\":\"" + opened +
               "\"}\n";
    std::string out = Heading(options.npp) + ": the open shift opened at " + opened + "\n";
    // The new time is stored whether the rule is on or not; the hint appears in the text output
    // alone.
    if (!RuleSet(state.Contents()).On(Rule::ShiftLength))
        out += "  ShiftLength is off: turn it on with rules on ShiftLength\n";
    return out;
}

}  // namespace

std::string RunRuleCommand(const HostOptions& options) {
    std::u16string path = StateFile::PathOf(options.npp);
    // Any command other than rules is taken as the shift's opening time, so the caller must pass
    // just these two here.
    return options.command == "rules" ? Rules(path, options) : ShiftOpened(path, options);
}
