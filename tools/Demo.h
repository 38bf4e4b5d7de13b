// The session that `vestrel-host demo` runs: the calls the connected-equipment
// subsystem makes of a fiscal register through a working day.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DemoStep {
    std::string method;
    // Typed as on the command line; the DeviceID is the one Open hands out.
    std::vector<std::string> args;
};

std::vector<DemoStep> DemoSteps(int32_t registerNumber);
