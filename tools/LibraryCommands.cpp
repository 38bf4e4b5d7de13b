/*
 * Runs the commands that load the add-in and turns their calls into text or JSON. The library path
 * is settled and checked first, then a RegisterSession is opened on it, the calls go through that
 * session, and Finish follows once they are done. Output gathers in run.out, which RunHost prints,
 * except that a script writes its text tables as it goes. When a command throws, RunHost shows
 * what run.out or run.steps holds by then, so the moment at which they are filled matters.
 */
#include "LibraryCommands.h"

#include "JsonText.h"
#include "Demo.h"
#include "HostError.h"
#include "LibraryFile.h"
#include "RegisterSession.h"
#include "ScriptFile.h"
#include "Terminal.h"
#include "Report.h"

namespace {

// The library --lib names, or the one beside the program; throws HostError
// with the reason when it cannot be this build's add-in.
std::string Library(const HostOptions& options) {
    // An empty option means the default library; a typed path is made full first, so that the
    // messages name the exact file.
    std::string path =
        options.library.empty() ? DefaultLibraryPath() : FullLibraryPath(options.library);
    std::string why = WhyNotThisBuildsLibrary(path);
    if (!why.empty()) throw HostError(why);
    return path;
}

// Under --json every call that succeeds is a step, shown if a later one fails.
void RecordSteps(RegisterSession& session, CommandRun& run) {
    // The callback keeps a reference to run, so run must outlive the session's calls.
    if (run.options.json)
        session.OnCall([&run](const CallRecord& call) { run.steps.push_back(CallJson(call)); });
}

// The library, and the class when it is not the default one, for a heading.
std::string Source(const HostOptions& options, const std::string& library) {
    return options.className == kDefaultClass ? library : options.className + " in " + library;
}

// Joins values that are JSON already, without quoting them; no values give [].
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
    // The first operand is the method and the rest are its arguments, so at least one operand must
    // be present.
    std::vector<std::string> args(run.options.operands.begin() + 1, run.options.operands.end());
    // A mistyped call fails before the register is touched.
    PlannedCall planned = session.Plan(run.options.operands.front(), args);
    session.Ready(run.options.npp, planned.method);
    // The heading is stored before the call because RunHost prints run.out ahead of the failed
    // call's table when CallFailed arrives.
    if (!run.options.json)
        run.out = "Register " + std::to_string(run.options.npp) + ", " + Source(run.options, library) + "\n";
    CallRecord call = session.Call(planned);
    session.Finish();
    run.out = run.options.json ? CallJson(call) + "\n" : run.out + CallText(call);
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
        if (!run.options.json) run.out += "\n";
        // A step that throws ends the demo here; under text output the heading and the earlier
        // tables are already in run.out.
        CallRecord call = session.CallOwn(step.method, step.args);
        if (!run.options.json) run.out += CallText(call);
    }
    session.Finish();
    // The steps were collected by the callback that RecordSteps set, one for each call that
    // succeeded.
    if (run.options.json) run.out = JsonArray(run.steps) + "\n";
}

void RunScript(CommandRun& run) {
    const std::string& file = run.options.operands.front();
    // Read before the library is looked at, so a script that cannot be read is reported first.
    std::vector<ScriptLine> lines = ReadScript(file);
    const std::string library = Library(run.options);
    RegisterSession session(library, run.options.className);
    // Every line looked up and its arguments read before the first call.
    std::vector<PlannedCall> planned;
    for (const ScriptLine& line : lines) {
        // Rethrown as the same kind of error with the file and line put in front, because the kind
        // decides the exit status: 2 for UsageError, 1 for HostError.
        try {
            planned.push_back(session.Plan(
                line.words.front(), std::vector<std::string>(line.words.begin() + 1, line.words.end())));
        } catch (const HostError& error) {
            throw HostError(file + " line " + std::to_string(line.number) + ": " + error.what());
        } catch (const UsageError& error) {
            throw UsageError(file + " line " + std::to_string(line.number) + ": " + error.what());
        }
    }
    // The tables are written as the calls are made, each failure after its own.
    const bool json = run.options.json;
    // Written straight to stdout and not kept in run.out, or RunHost would print it a second time
    // at the end.
    if (!json)
        WriteText(stdout, "Register " + std::to_string(run.options.npp) + ", " +
                              Source(run.options, library) + "\n");
    for (size_t i = 0; i < planned.size(); ++i) {
        std::string at = file + " line " + std::to_string(lines[i].number);
        session.Ready(run.options.npp, planned[i].method);
        std::string lastError, failure;
        CallRecord call;
        // A failed call is caught here, so it becomes a row of its own and the loop can go on. The
        // status of 1 stays even if later calls succeed.
        try {
            call = session.Call(planned[i]);
        } catch (const CallFailed& failed) {
            call = failed.call;
            run.status = 1;
            failure = "vestrel-host: " + at + ": " + failed.what() + "\n";
            lastError = ",\"lastError\":" + LastErrorJson(*failed.lastError);
        }
        if (json) {
            std::string shown = CallJson(call);
            // Splices the line number into the call's object by dropping its outer braces: {"a":1}
            // has 7 characters, substr(1, 5) leaves "a":1, and the step becomes {"line":3,"a":1}.
            // CallJson must therefore return an object with no trailing newline.
            run.steps.push_back("{\"line\":" + std::to_string(lines[i].number) + "," +
                                shown.substr(1, shown.size() - 2) + lastError + "}");
        } else {
            WriteText(stdout, "\n" + at + "\n" + CallText(call));
        }
        WriteText(stderr, failure);
        // Leaves the loop and not the function, so Finish still runs and the JSON array still
        // includes the failed call.
        if (call.failed && !run.options.keepGoing) break;
    }
    session.Finish();
    if (json) run.out = JsonArray(run.steps) + "\n";
}

// The tool's version, then the one of the library it loads.
void RunVersion(CommandRun& run) {
    // Set before the library is checked, so in text mode the tool's own version is printed even
    // when the add-in cannot be used. VESTREL_VERSION must be a string literal to be joined this
    // way.
    run.out = "vestrel-host " VESTREL_VERSION "\n";
    const std::string library = Library(run.options);
    // The default class is used whatever class the options name.
    RegisterSession session(library, std::string(kDefaultClass));
    CallRecord call = session.CallOwn("GetVersion", {});
    session.Finish();
    if (run.options.json)
        run.out = "{\"tool\":" + JsonQuoted(VESTREL_VERSION) + ",\"addin\":" +
                  JsonQuoted(call.result.text) + ",\"library\":" + JsonQuoted(library) + "}\n";
    else
        run.out += "add-in " + call.result.text + ": " + library + "\n";
}
