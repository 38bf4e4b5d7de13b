// vestrel-host from its arguments to its exit status: never a crash, and every
// failure one line on stderr.
#pragma once

#include <string>
#include <vector>

// The arguments after the program name, in UTF-8.
int RunHost(const std::vector<std::string>& args);
