// vestrel-host's rules and shift-opened: the rules a register keeps and its
// open shift's opening time, in its state file, changed there under the
// register's lock through the driver's own codec, as fault does. No library
// is loaded for them.
#pragma once

#include <string>

#include "CommandLine.h"

// What the command prints. Throws UsageError for an unknown rule or a time
// that is none, HostError when no shift is open, and the driver's
// StateRefused when the state file cannot be written.
std::string RunRuleCommand(const HostOptions& options);
