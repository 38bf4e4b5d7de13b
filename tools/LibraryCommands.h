// The commands that load the add-in: methods, call, demo, and --version.
#pragma once

#include "CommandLine.h"

// Each throws HostError when the library cannot be used or a call fails, with
// the calls done until then in run.steps under --json.
void RunMethods(CommandRun& run);
void RunCall(CommandRun& run);
void RunDemo(CommandRun& run);
// The calls of a script, one object for all; a call that returns false is
// status 1, and ends the run unless --keep-going.
void RunScript(CommandRun& run);
void RunVersion(CommandRun& run);
