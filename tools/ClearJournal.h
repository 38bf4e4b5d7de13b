// vestrel-host journal --clear: empties a register's archive.
#pragma once

#include <cstdint>
#include <string>

// What the command says, in text or JSON; throws HostError when the archive
// cannot be emptied.
std::string ClearJournal(int32_t registerNumber, bool json);
