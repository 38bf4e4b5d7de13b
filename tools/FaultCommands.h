// vestrel-host's fault and faults: the faults armed on a register, kept in its
// state file and changed there under the register's lock, as the library
// itself reads and counts them down. No library is loaded for them.
#pragma once

#include <string>

#include "CommandLine.h"

// What the command prints, in text or under --json. Throws UsageError for a method that cannot be
// armed or a text that cannot be stored, and the driver's StateRefused when
// the state file cannot be written.
std::string RunFaultCommand(const HostOptions& options);
