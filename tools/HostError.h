// The two ways a run of vestrel-host fails, told apart by the exit status.
#pragma once

#include <stdexcept>
#include <string>

// The command line asks for something that cannot be done: exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The library, the driver object or a call failed: exit status 1.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failure with a status of its own: check's archive that cannot be read is 2.
struct StatusError : HostError {
    StatusError(const std::string& message, int exitStatus) : HostError(message), status(exitStatus) {}
    int status;
};
