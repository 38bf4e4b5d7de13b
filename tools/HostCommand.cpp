#include "HostCommand.h"

#include <cstdio>

#include "JsonText.h"
#include "Argument.h"
#include "CommandLine.h"
#include "HostError.h"
#include "LibraryCommands.h"
#include "Report.h"
#include "Terminal.h"

namespace {

// A failure of the tool itself: check keeps 1 for its findings, so its own
// failures are 2.
int ToolFailureStatus(const CommandRun& run) { return run.options.command == "check" ? 2 : 1; }

int Fail(const std::string& message, int status) {
    WriteText(stderr, "vestrel-host: " + message + "\n");
    return status;
}

// A failure under --json: one object on stdout, so that a script's parser
// reads it, and the same line on stderr as without --json. What GetLastError
// said and the calls before go with the commands that make calls.
void WriteJsonFailure(const CommandRun& run, const std::string& message,
                      const std::optional<LastError>& lastError, const CallRecord* failed = nullptr) {
    const std::string& command = run.options.command;
    if (command != "demo" && command != "call" && command != "script") {
        WriteText(stdout, "{\"error\":" + JsonQuoted(message) + "}\n");
        return;
    }
    std::string last = lastError ? LastErrorJson(*lastError) : "null";
    std::string steps;
    for (const std::string& step : run.steps) steps += (steps.empty() ? "" : ",") + step;
    // The call that failed, with what it wrote all the same.
    std::string call = failed ? ",\"call\":" + CallJson(*failed) : "";
    WriteText(stdout, "{\"error\":" + JsonQuoted(message) + ",\"lastError\":" + last +
                          ",\"steps\":[" + steps + "]" + call + "}\n");
}

int Run(CommandRun& run, const std::vector<std::string>& args) {
    ParseCommandLine(args, run.options);
    if (run.options.help) {
        const CommandSpec* command = FindCommand(run.options.command);
        WriteText(stdout, command ? CommandHelpText(*command) : HelpText());
        return 0;
    }
    if (run.options.version)
        RunVersion(run);
    else
        FindCommand(run.options.command)->run(run);
    WriteText(stdout, run.out);
    return run.status;
}

}  // namespace

int RunHost(const std::vector<std::string>& args) {
    CommandRun run;
    try {
        return Run(run, args);
    } catch (const UsageError& error) {
        if (run.options.json) WriteJsonFailure(run, error.what(), std::nullopt);
        return Fail(error.what(), 2);
    } catch (const CallFailed& failed) {
        if (run.options.json)
            WriteJsonFailure(run, failed.what(), failed.lastError, &failed.call);
        else
            WriteText(stdout, run.out + CallText(failed.call));
        return Fail(failed.what(), 1);
    } catch (const HostError& error) {
        if (run.options.json)
            WriteJsonFailure(run, error.what(), error.lastError);
        else
            WriteText(stdout, run.out);  // what was done before the failure
        const auto* withStatus = dynamic_cast<const StatusError*>(&error);
        return Fail(error.what(), withStatus ? withStatus->status : ToolFailureStatus(run));
    } catch (const std::exception& error) {
        if (run.options.json)
            WriteJsonFailure(run, error.what(), std::nullopt);
        else
            WriteText(stdout, run.out);
        return Fail(error.what(), ToolFailureStatus(run));
    } catch (...) {
        return Fail("unexpected error", ToolFailureStatus(run));
    }
}
