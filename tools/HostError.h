// The two ways a run of vestrel-host fails, told apart by the exit status.
#pragma once

#include <stdexcept>

// The command line asks for something that cannot be done: exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The library, the driver object or a call failed: exit status 1.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
