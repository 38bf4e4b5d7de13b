// The commands that read a register's archive from its folder, without the
// library: journal, tape and check.
#pragma once

#include <string>

#include "CommandLine.h"

// Leaves what goes to the standard output in `out`; gives the exit status.
// Throws HostError when the archive cannot be read.
int RunArchiveCommand(const HostOptions& options, std::string& out);
