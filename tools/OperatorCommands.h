// vestrel-host's operator and clock: whether the register reaches the fiscal
// data operator, and the register's own clock, kept in its state file and
// changed there under the register's lock. Going online confirms the backlog:
// a record operator-confirm for each document that waits. No library is loaded.
#pragma once

#include <string>

#include "CommandLine.h"

// What the command prints, in text or under --json. Throws UsageError for an
// operand that does not fit, and the driver's StateRefused when the state file
// cannot be written.
std::string RunOperatorCommand(const HostOptions& options);
std::string RunClockCommand(const HostOptions& options);
