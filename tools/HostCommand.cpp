#include "HostCommand.h"

#include <cstdio>
#include <string_view>

#include "ArchiveCommands.h"
#include "CommandLine.h"
#include "Demo.h"
#include "FaultCommands.h"
#include "HostError.h"
#include "LibraryFile.h"
#include "RegisterSession.h"
#include "Report.h"
#include "RuleCommands.h"
#include "Terminal.h"
#include "V8Host.h"

namespace {

// What a command is given, and where its output gathers until the run ends well.
struct CommandRun {
    HostOptions options;
    std::string out;
    int status = 0;  // of a command that succeeds: check's findings make it 1

    // The library --lib names, or the one beside the program; throws HostError
    // with the reason when it cannot be this build's add-in.
    std::string Library() const {
        std::string path = options.library.empty() ? DefaultLibraryPath()
                                                   : FullLibraryPath(options.library);
        std::string why = WhyNotThisBuildsLibrary(path);
        if (!why.empty()) throw HostError(why);
        return path;
    }
};

void Methods(CommandRun& run) {
    const std::string library = run.Library();
    RegisterSession session(library);
    std::vector<MethodInfo> methods = session.Methods();
    session.Finish();
    run.out = run.options.json ? MethodsJson(methods)
                               : "Methods of " + library + "\n" + MethodsText(methods);
}

void Call(CommandRun& run) {
    const std::string library = run.Library();
    RegisterSession session(library);
    std::vector<std::string> args(run.options.operands.begin() + 1, run.options.operands.end());
    // A mistyped call fails before the register is touched.
    PlannedCall planned = session.Plan(run.options.operands.front(), args);
    session.Connect(run.options.npp);
    CallRecord call = session.Call(planned);
    session.Finish();
    run.out = run.options.json ? CallJson(call) + "\n"
                               : "Register " + std::to_string(run.options.npp) + ", " + library +
                                     "\n" + CallText(call);
}

void Demo(CommandRun& run) {
    const std::string library = run.Library();
    RegisterSession session(library);
    const int32_t number = run.options.npp;
    if (run.options.json) {
        std::string calls;
        for (const DemoStep& step : DemoSteps(number)) {
            if (!calls.empty()) calls += ",";
            calls += CallJson(session.CallOwn(step.method, step.args));
        }
        session.Finish();
        run.out = "[" + calls + "]\n";
        return;
    }
    run.out = "Vestrel demo session, register " + std::to_string(number) + ", " + library + "\n";
    for (const DemoStep& step : DemoSteps(number))
        run.out += "\n" + CallText(session.CallOwn(step.method, step.args));
    session.Finish();
}

// The tool's version, then the one of the library it loads.
void Version(CommandRun& run) {
    run.out = "vestrel-host " VESTREL_VERSION "\n";
    const std::string library = run.Library();
    RegisterSession session(library);
    CallRecord call = session.CallOwn("GetVersion", {});
    session.Finish();
    run.out += "add-in " + call.result.text + ": " + library + "\n";
}

void Archive(CommandRun& run) { run.status = RunArchiveCommand(run.options, run.out); }

void Faults(CommandRun& run) { run.out = RunFaultCommand(run.options); }

void Rules(CommandRun& run) { run.out = RunRuleCommand(run.options); }

const struct {
    std::string_view name;
    void (*run)(CommandRun&);
} kCommands[] = {
    {"demo", Demo},       {"methods", Methods}, {"call", Call},     {"journal", Archive},
    {"tape", Archive},    {"check", Archive},   {"fault", Faults},  {"faults", Faults},
    {"rules", Rules},     {"shift-opened", Rules},
};

int Fail(const char* message, int status) {
    WriteText(stderr, "vestrel-host: " + std::string(message) + "\n");
    return status;
}

}  // namespace

int RunHost(const std::vector<std::string>& args) {
    CommandRun run;
    try {
        run.options = ParseCommandLine(args);
        if (run.options.help) {
            WriteText(stdout, kUsage);
            return 0;
        }
        if (run.options.version) {
            Version(run);
            WriteText(stdout, run.out);
            return 0;
        }
        for (const auto& command : kCommands) {
            if (command.name != run.options.command) continue;
            command.run(run);
            WriteText(stdout, run.out);
            return run.status;
        }
        throw UsageError("unknown command \"" + run.options.command + "\"");
    } catch (const UsageError& error) {
        return Fail(error.what(), 2);
    } catch (const std::exception& error) {
        // What was done before the failure still shows, unless it is half a JSON document.
        if (!run.options.json) WriteText(stdout, run.out);
        return Fail(error.what(), 1);
    } catch (...) {
        return Fail("unexpected error", 1);
    }
}
