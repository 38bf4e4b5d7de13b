// The sessions that `vestrel-host demo` runs: the calls the connected-equipment
// subsystem makes of a fiscal register through a working day, in the order of
// the interface revision the class speaks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DemoStep {
    std::string method;
    // Typed as on the command line; the DeviceID is the one handed out by
    // Open or ConnectEquipment.
    std::vector<std::string> args;
};

// TMyClass4: the 4.x order, connected by ConnectEquipment; TMyClass3: the 3.x
// order; any other class TMyClass's 2004 one.
std::vector<DemoStep> DemoSteps(std::string_view className, int32_t registerNumber);

// What the demo of the class needs in the register's state file before its
// calls: for TMyClass4 its second marking code armed invalid.
void PrepareDemo(std::string_view className, int32_t registerNumber);
