// The command line of vestrel-host: options anywhere, then a command and its operands.
#pragma once

#include <cstdint>
#include <optional>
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
    bool version = false;          // the tool's and the library's version
    std::string htmlFile;          // of tape: the page to write
    std::string archiveFile;       // journal, tape, check: the archive to read instead of the register's
    std::string junitFile;         // of check: the JUnit XML report to write
    std::optional<int32_t> times;  // fault: how many calls fail
    bool clear = false;            // fault: remove instead of arming; journal: empty it
    std::string command;           // one of the commands of kUsage
    std::vector<std::string> operands;  // of call: the method, then its arguments
};

// Throws UsageError for an unknown option or command or a missing operand.
HostOptions ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];
