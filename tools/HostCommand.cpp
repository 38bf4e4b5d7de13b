#include "HostCommand.h"

#include <cstdio>

#include "ArchiveCommands.h"
#include "CommandLine.h"
#include "Demo.h"
#include "DriverSession.h"
#include "HostError.h"
#include "Report.h"
#include "Terminal.h"

namespace {

constexpr int32_t kDemoRegister = 1;

void SetRegister(DriverSession& session, int32_t npp) {
    session.Call(session.Find("SetParameter"), {AnsiText{"NPP"}, npp});
}

CallRecord CallTyped(DriverSession& session, const std::string& method,
                     const std::vector<std::string>& typedArgs) {
    std::vector<Argument> args;
    for (const std::string& typed : typedArgs) args.push_back(ParseArgument(typed));
    return session.Call(session.Find(method), args);
}

void Call(DriverSession& session, const HostOptions& options, std::string& out) {
    if (options.npp) SetRegister(session, *options.npp);
    std::vector<std::string> args(options.operands.begin() + 1, options.operands.end());
    CallRecord call = CallTyped(session, options.operands.front(), args);
    out += options.json ? CallJson(call) + "\n" : CallText(call);
}

void Demo(DriverSession& session, const HostOptions& options, const std::string& library,
          std::string& out) {
    int32_t number = options.npp.value_or(kDemoRegister);
    if (options.json) {
        std::string calls;
        for (const DemoStep& step : DemoSteps(number))
            calls += (calls.empty() ? "" : ",") + CallJson(CallTyped(session, step.method, step.args));
        out += "[" + calls + "]\n";
        return;
    }
    out += "Vestrel demo session, register " + std::to_string(number) + ", " + library + "\n";
    for (const DemoStep& step : DemoSteps(number))
        out += "\n" + CallText(CallTyped(session, step.method, step.args));
}

void AddinVersion(DriverSession& session, const std::string& library, std::string& out) {
    CallRecord call = session.Call(session.Find("GetVersion"), {});
    out += "add-in " + call.result.text + ": " + library + "\n";
}

int Fail(const char* message, int status) {
    WriteText(stderr, "vestrel-host: " + std::string(message) + "\n");
    return status;
}

}  // namespace

int RunHost(const std::vector<std::string>& args) {
    std::string out;
    bool json = false;
    try {
        HostOptions options = ParseCommandLine(args);
        json = options.json;
        if (options.help) {
            WriteText(stdout, kUsage);
            return 0;
        }
        if (!options.version && IsArchiveCommand(options.command)) {
            int status = RunArchiveCommand(options, out);
            WriteText(stdout, out);
            return status;
        }
        if (options.version) out = "vestrel-host " VESTREL_VERSION "\n";
        std::string library = options.library.empty() ? DefaultLibraryPath() : options.library;
        DriverSession session(library);
        if (options.version)
            AddinVersion(session, library, out);
        else if (options.command == "methods")
            out = json ? MethodsJson(session.Methods()) : MethodsText(session.Methods());
        else if (options.command == "call")
            Call(session, options, out);
        else
            Demo(session, options, library, out);
        session.Finish();
        WriteText(stdout, out);
        return 0;
    } catch (const UsageError& error) {
        return Fail(error.what(), 2);
    } catch (const std::exception& error) {
        // What was done before the failure still shows, unless it is half a JSON document.
        if (!json) WriteText(stdout, out);
        return Fail(error.what(), 1);
    } catch (...) {
        return Fail("unexpected error", 1);
    }
}
