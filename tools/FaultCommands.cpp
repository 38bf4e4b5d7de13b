/*
 * Lists, arms and removes the faults kept in a register's state file, and reports as text or JSON.
 * RunFaultCommand reads the file for a listing; for a change it opens the file for update, alters
 * the contents in memory and saves them if their bytes differ. Bad input is thrown as UsageError
 * before that save. ArmableMethods sets both which methods are accepted and the order in which
 * faults are listed.
 */
#include "FaultCommands.h"

#include <algorithm>
#include <vector>

#include "JsonText.h"
#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "Faults.h"
#include "HostError.h"
#include "NearestNames.h"
#include "StateStore.h"
#include "Vestrel.h"

namespace {

// Widens char by char, which is right for ASCII alone; other text needs Utf8ToUtf16.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// By either name, in any letter case, as the platform finds methods.
std::string_view ArmableMethod(const std::string& given) {
    // The result is the table's own spelling, not the user's, which lets Armed compare names with
    // plain equality. `known` and `names` are gathered on the way for the error: the first lists
    // the main names, the second holds the localized ones too, so a near miss in either language
    // gets a suggestion.
    std::u16string wanted = Utf8ToUtf16(given);
    std::string known;
    std::vector<std::string> names;
    for (const DriverMethodName& method : ArmableMethods()) {
        if (PlatformSameTextIgnoreCase(wanted, Ascii(method.name)) ||
            PlatformSameTextIgnoreCase(wanted, method.localized))
            return method.name;
        known += (known.empty() ? "" : ", ") + std::string(method.name);
        names.emplace_back(method.name);
        names.push_back(Utf16ToUtf8(method.localized));
    }
    throw UsageError("\"" + given + "\" is not a method a fault can be armed on" +
                     NearestOf(given, names) + "; those are: " + known);
}

// An unset count means the fault stays for every call; JSON shows the same case as null and the
// table as "every".
std::string Calls(const Fault& fault) {
    if (!fault.calls) return "every call";
    if (*fault.calls == 1) return "the next call";
    return "the next " + std::to_string(*fault.calls) + " calls";
}

std::string FaultJson(std::string_view method, const Fault& fault) {
    return "{\"method\":\"" + std::string(method) + "\",\"calls\":" +
           (fault.calls ? std::to_string(*fault.calls) : "null") +
           ",\"text\":" + JsonQuoted(Utf16ToUtf8(fault.text)) + "}";
}

struct ArmedOne {
    std::string_view method;
    Fault fault;
};

// The faults the file arms, in the order of ArmableMethods, or of one method.
std::vector<ArmedOne> Armed(const IniFile& file, std::optional<std::string_view> only) {
    std::vector<ArmedOne> armed;
    for (const DriverMethodName& method : ArmableMethods()) {
        if (only && *only != method.name) continue;
        if (std::optional<Fault> fault = ArmedFault(file, method.name))
            armed.push_back({method.name, *fault});
    }
    return armed;
}

Fault Arm(IniFile& file, std::string_view method, const HostOptions& options) {
    // The caller must have made sure of two operands, the method and the text, since neither is
    // checked here.
    const std::string& text = options.operands[1];
    if (text.empty()) throw UsageError("the text of a fault cannot be empty");
    Fault fault{options.times, Utf8ToUtf16(text)};
    // Any result but Done throws, so the caller never reaches its save with a fault that was
    // refused.
    switch (ArmFault(file, method, fault)) {
        case Arming::Done: break;
        case Arming::NotOneLine: throw UsageError("the text of a fault must be one line");
        case Arming::ReadsAsCount:
            throw UsageError("\"" + text + "\" would read as a count and a text: give --times");
        case Arming::NotInEncoding:
            throw UsageError("\"" + text + "\" has a character the state file's encoding lacks");
    }
    return fault;
}

// With no faults the list is still written, as in {"register":1,"faults":[]}.
std::string JsonList(int32_t number, std::string_view key, const std::vector<ArmedOne>& faults) {
    std::string items;
    for (const ArmedOne& one : faults)
        items += (items.empty() ? "" : ",") + FaultJson(one.method, one.fault);
    return "{\"register\":" + std::to_string(number) + ",\"" + std::string(key) + "\":[" + items +
           "]}\n";
}

std::string CallsLeft(const Fault& fault) {
    return fault.calls ? std::to_string(*fault.calls) : "every";
}

// A row per fault: the method, the calls left to fail, the text.
std::string Table(const std::vector<ArmedOne>& faults) {
    // The first pass finds the widest method and count, the second pads each cell to that width
    // plus two spaces. With names of 4 and 9 letters, the shorter gets 9 + 2 - 4 = 7 spaces. The
    // text comes last and needs no padding.
    size_t methodWidth = 0, callsWidth = 0;
    for (const ArmedOne& one : faults) {
        methodWidth = std::max(methodWidth, one.method.size());
        callsWidth = std::max(callsWidth, CallsLeft(one.fault).size());
    }
    std::string rows;
    for (const ArmedOne& one : faults) {
        std::string calls = CallsLeft(one.fault);
        rows += "  " + std::string(one.method) + std::string(methodWidth + 2 - one.method.size(), ' ') +
                calls + std::string(callsWidth + 2 - calls.size(), ' ') +
                Utf16ToUtf8(one.fault.text) + "\n";
    }
    return rows;
}

}  // namespace

std::string RunFaultCommand(const HostOptions& options) {
    int32_t number = options.npp;
    std::u16string path = StateFile::PathOf(number);
    std::string heading = "register " + std::to_string(number) + ":";
    // A listing returns from here, before the file is opened for update.
    if (options.command == "faults") {
        std::vector<ArmedOne> armed =
            Armed(StateFile(path, StateFile::Access::Read).Contents(), std::nullopt);
        if (options.json) return JsonList(number, "faults", armed);
        return heading + (armed.empty() ? " no faults\n" : "\n" + Table(armed));
    }

    // Stays unset when no method was named, which for --clear means all of them. Arming
    // dereferences it, so there the operands must be present.
    std::optional<std::string_view> method;
    if (!options.operands.empty()) method = ArmableMethod(options.operands[0]);
    StateFile state(path, StateFile::Access::Update);
    IniFile& file = state.Contents();
    // Copied before any change, to be compared with the contents at the end.
    const std::string before = file.Bytes();
    std::string out;
    if (!options.clear) {
        Fault fault = Arm(file, *method, options);
        out = options.json ? "{\"register\":" + std::to_string(number) +
                                 ",\"armed\":" + FaultJson(*method, fault) + "}\n"
                           : heading + " " + std::string(*method) + " fails " + Calls(fault) +
                                 " with \"" + Utf16ToUtf8(fault.text) + "\"\n";
    } else {
        // The faults are collected before they are disarmed, because the report still shows their
        // counts and texts. One that was never armed is not in the list, and an empty list gets
        // its own message.
        std::vector<ArmedOne> removed = Armed(file, method);
        for (const ArmedOne& one : removed) DisarmFault(file, one.method);
        if (options.json)
            out = JsonList(number, "removed", removed);
        else if (removed.empty())
            out = heading + (method ? " there was no fault on " + std::string(*method) + "\n"
                                    : " there were no faults\n");
        else
            out = heading + " removed\n" + Table(removed);
    }
    // Nothing to change leaves the file, or its absence, as it was.
    if (file.Bytes() != before) state.Save();
    return out;
}
