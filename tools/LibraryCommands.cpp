#include "LibraryCommands.h"

#include "JsonText.h"
#include "Demo.h"
#include "HostError.h"
#include "LibraryFile.h"
#include "RegisterSession.h"
#include "Report.h"

namespace {

// The library --lib names, or the one beside the program; throws HostError
// with the reason when it cannot be this build's add-in.
std::string Library(const HostOptions& options) {
    std::string path =
        options.library.empty() ? DefaultLibraryPath() : FullLibraryPath(options.library);
    std::string why = WhyNotThisBuildsLibrary(path);
    if (!why.empty()) throw HostError(why);
    return path;
}

// Under --json every call that succeeds is a step, shown if a later one fails.
void RecordSteps(RegisterSession& session, CommandRun& run) {
    if (run.options.json)
        session.OnCall([&run](const CallRecord& call) { run.steps.push_back(CallJson(call)); });
}

// The library, and the class when it is not the default one, for a heading.
std::string Source(const HostOptions& options, const std::string& library) {
    return options.className == kDefaultClass ? library : options.className + " in " + library;
}

std::string JsonArray(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& value : values) out += (out.empty() ? "" : ",") + value;
    return "[" + out + "]";
}

}  // namespace

void RunMethods(CommandRun& run) {
    const std::string library = Library(run.options);
    RegisterSession session(library, run.options.className);
    std::vector<MethodInfo> methods = session.Methods();
    session.Finish();
    run.out = run.options.json ? MethodsJson(methods)
                               : "Methods of " + Source(run.options, library) + "\n" +
                                     MethodsText(methods);
}

void RunCall(CommandRun& run) {
    const std::string library = Library(run.options);
    RegisterSession session(library, run.options.className);
    RecordSteps(session, run);
    std::vector<std::string> args(run.options.operands.begin() + 1, run.options.operands.end());
    // A mistyped call fails before the register is touched.
    PlannedCall planned = session.Plan(run.options.operands.front(), args);
    session.Connect(run.options.npp);
    CallRecord call = session.Call(planned);
    session.Finish();
    run.out = run.options.json ? CallJson(call) + "\n"
                               : "Register " + std::to_string(run.options.npp) + ", " +
                                     Source(run.options, library) + "\n" + CallText(call);
}

void RunDemo(CommandRun& run) {
    const std::string library = Library(run.options);
    RegisterSession session(library, run.options.className);
    RecordSteps(session, run);
    const int32_t number = run.options.npp;
    PrepareDemo(run.options.className, number);
    if (!run.options.json)
        run.out = "Vestrel demo session, register " + std::to_string(number) + ", " +
                  Source(run.options, library) + "\n";
    for (const DemoStep& step : DemoSteps(run.options.className, number)) {
        CallRecord call = session.CallOwn(step.method, step.args);
        if (!run.options.json) run.out += "\n" + CallText(call);
    }
    session.Finish();
    if (run.options.json) run.out = JsonArray(run.steps) + "\n";
}

// The tool's version, then the one of the library it loads.
void RunVersion(CommandRun& run) {
    run.out = "vestrel-host " VESTREL_VERSION "\n";
    const std::string library = Library(run.options);
    RegisterSession session(library, std::string(kDefaultClass));
    CallRecord call = session.CallOwn("GetVersion", {});
    session.Finish();
    if (run.options.json)
        run.out = "{\"tool\":" + JsonQuoted(VESTREL_VERSION) + ",\"addin\":" +
                  JsonQuoted(call.result.text) + ",\"library\":" + JsonQuoted(library) + "}\n";
    else
        run.out += "add-in " + call.result.text + ": " + library + "\n";
}
