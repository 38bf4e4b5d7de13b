// The two ways a run of vestrel-host fails, told apart by the exit status.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// The command line asks for something that cannot be done: exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What GetLastError answered after a failed call.
struct LastError {
    std::string code;  // the number as the call's table shows it
    std::string text;
};

// The library, the driver object, a call or a file failed: exit status 1.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
    HostError(const std::string& message, std::optional<LastError> lastError)
        : std::runtime_error(message), lastError(std::move(lastError)) {}

    std::optional<LastError> lastError;
};

// A failure with a status of its own: check's archive that cannot be read is 2.
struct StatusError : HostError {
    StatusError(const std::string& message, int exitStatus) : HostError(message), status(exitStatus) {}
    int status;
};
