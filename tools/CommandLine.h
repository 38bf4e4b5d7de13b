// The command line of vestrel-host: options anywhere, then a command and its operands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The register every command works on unless --npp names another: the
// settings page's default.
constexpr int32_t kDefaultRegister = 1;

struct HostOptions {
    std::string library;           // as typed; empty: the library beside the program
    int32_t npp = kDefaultRegister;
    bool json = false;
    bool help = false;
    std::string command;           // one of the commands of kUsage
    std::vector<std::string> operands;  // of call: the method, then its arguments
};

// Throws UsageError for an unknown option or command or a missing operand.
HostOptions ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];
