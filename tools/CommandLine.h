// The command line of vestrel-host: options anywhere, then a command and its operands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
    std::string library;           // empty: the library beside the program
    std::optional<int32_t> npp;    // set with SetParameter before the call
    bool json = false;
    bool help = false;
    bool version = false;          // the tool's and the library's version
    bool clear = false;            // of journal: empty the archive
    std::string htmlFile;          // of tape: the page to write
    std::string command;           // demo, methods, call, journal, tape or check
    std::vector<std::string> operands;  // of call: the method, then its arguments
};

// Throws UsageError for an unknown option or command or a missing operand.
HostOptions ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];
