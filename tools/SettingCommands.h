// vestrel-host's register and storage: the register's data and its fiscal
// storage's conditions, sections REGISTER and STORAGE of its state file, shown
// or set one key at a time under the register's lock through the driver's own
// keys, defaults and checks. No library is loaded for them.
#pragma once

#include <string>

#include "CommandLine.h"

// What the command prints: every key with its value. Throws UsageError for an
// unknown key (listing the keys), a value the key does not take or one the
// state file's encoding cannot hold, and the driver's StateRefused when the
// state file cannot be written.
std::string RunSettingCommand(const HostOptions& options);
