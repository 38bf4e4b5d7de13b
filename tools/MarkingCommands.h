// vestrel-host's marking: the outcomes on demand of a register's marking-code
// checks, per code or per GTIN, kept in its state file and changed there
// under the register's lock, as the library reads them. No library is loaded.
#pragma once

#include <string>

#include "CommandLine.h"

// What the command prints. Throws UsageError for a code, GTIN or outcome that
// is none, and the driver's StateRefused when the state file cannot be written.
std::string RunMarkingCommand(const HostOptions& options);

// Checks the command line's forms; throws UsageError.
void CheckMarkingCommand(const HostOptions& options);
