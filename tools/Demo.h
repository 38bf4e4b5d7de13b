// The session that `vestrel-host demo` runs: the calls the connected-equipment
// subsystem makes of a fiscal register through a working day.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DemoStep {
    std::string method;
    std::vector<std::string> args;  // typed as on the command line; the rest are empty
};

std::vector<DemoStep> DemoSteps(int32_t registerNumber);
