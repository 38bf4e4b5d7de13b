#include "FaultCommands.h"

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "Faults.h"
#include "HostError.h"
#include "StateStore.h"
#include "Vestrel.h"

namespace {

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// By either name, in any letter case, as the platform finds methods.
std::string_view ArmableMethod(const std::string& given) {
    std::u16string wanted = Utf8ToUtf16(given);
    std::string known;
    for (const DriverMethodName& method : ArmableMethods()) {
        if (PlatformSameTextIgnoreCase(wanted, Ascii(method.name)) ||
            PlatformSameTextIgnoreCase(wanted, method.localized))
            return method.name;
        known += (known.empty() ? "" : ", ") + std::string(method.name);
    }
    throw UsageError("\"" + given + "\" is not a method a fault can be armed on; those are: " +
                     known);
}

std::string Calls(const Fault& fault) {
    if (!fault.calls) return "every call";
    if (*fault.calls == 1) return "the next call";
    return "the next " + std::to_string(*fault.calls) + " calls";
}

std::string Arm(IniFile& file, std::string_view method, const HostOptions& options) {
    const std::string& text = options.operands[1];
    if (text.empty()) throw UsageError("the text of a fault cannot be empty");
    Fault fault{options.times, Utf8ToUtf16(text)};
    switch (ArmFault(file, method, fault)) {
        case Arming::Done: break;
        case Arming::NotOneLine: throw UsageError("the text of a fault must be one line");
        case Arming::ReadsAsCount:
            throw UsageError("\"" + text + "\" would read as a count and a text: give --times");
        case Arming::NotInEncoding:
            throw UsageError("\"" + text + "\" has a character the state file's encoding lacks");
    }
    return std::string(method) + " fails " + Calls(fault) + " with \"" + text + "\"\n";
}

std::string List(const IniFile& file) {
    std::string rows;
    for (const DriverMethodName& method : ArmableMethods()) {
        std::optional<Fault> fault = ArmedFault(file, method.name);
        if (!fault) continue;
        std::string name(method.name);
        std::string calls = fault->calls ? std::to_string(*fault->calls) : "every";
        rows += "  " + name + std::string(34 - name.size(), ' ') + calls +
                std::string(calls.size() < 7 ? 7 - calls.size() : 1, ' ') +
                Utf16ToUtf8(fault->text) + "\n";
    }
    return rows.empty() ? " no faults\n" : "\n" + rows;
}

}  // namespace

std::string RunFaultCommand(const HostOptions& options) {
    int32_t number = options.npp;
    std::u16string path = StateFile::PathOf(number);
    std::string heading = "register " + std::to_string(number) + ":";
    if (options.command == "faults")
        return heading + List(StateFile(path, StateFile::Access::Read).Contents());

    std::optional<std::string_view> method;
    if (!options.operands.empty()) method = ArmableMethod(options.operands[0]);
    StateFile state(path, StateFile::Access::Update);
    IniFile& file = state.Contents();
    const std::string before = file.Bytes();
    std::string done = " ";
    if (!options.clear) {
        done += Arm(file, *method, options);
    } else if (method) {
        DisarmFault(file, *method);
        done += "no fault on " + std::string(*method) + "\n";
    } else {
        for (const DriverMethodName& armable : ArmableMethods()) DisarmFault(file, armable.name);
        done += "no faults\n";
    }
    // Nothing to change leaves the file, or its absence, as it was.
    if (file.Bytes() != before) state.Save();
    return heading + done;
}
