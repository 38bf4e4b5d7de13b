// The command line of vestrel-host: one table of commands, one of options, and
// the parser over them. A new command is a row of kCommands (Commands.cpp); a
// new option a field of HostOptions and a row of kOptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The register every command works on unless --npp names another: the
// settings page's default.
constexpr int32_t kDefaultRegister = 1;

// The driver class the library commands make unless --class names another:
// the one of revision 2004.
constexpr std::string_view kDefaultClass = "TMyClass";

struct HostOptions {
    std::string library;           // as typed; empty: the library beside the program
    int32_t npp = kDefaultRegister;
    std::string className{kDefaultClass};  // demo, methods, call: the class of the driver object
    bool json = false;
    bool help = false;
    bool version = false;          // the tool's and the library's version
    std::string htmlFile;          // of tape: the page to write; "-" the standard output
    bool englishTape = false;      // tape --lang en
    bool follow = false;           // tape: on as documents are recorded
    std::string archiveFile;       // journal, tape, check: the archive to read instead of the register's
    std::string junitFile;         // of check: the JUnit XML report to write
    bool allowRefused = false;     // of check: calls the register refused are no findings
    // journal, tape, check: one document, one shift, the last N records.
    std::optional<int32_t> document, shift, last;
    bool newOnly = false;          // tape --follow: only what is recorded from now on
    bool keepGoing = false;        // script: on past a call that returns false
    std::optional<int32_t> times;  // fault: how many calls fail
    bool clear = false;            // fault, marking: remove instead of arming; journal: empty it
    std::optional<std::string> base64, gtin;  // marking: the code as sent, or every code of a GTIN
    std::string command;           // the name of a row of kCommands; empty with --help or --version
    std::vector<std::string> operands;  // after the command's name
};

// What a command leaves for the run's end: its output, its exit status, and
// under --json the steps it has done, shown when a later one fails.
struct CommandRun {
    HostOptions options;
    std::string out;
    int status = 0;  // of a command that succeeds: check's findings make it 1
    std::vector<std::string> steps;  // JSON values
};

struct CommandSpec {
    std::string_view name;
    std::string_view usage;     // after the program's name and the options
    std::string_view summary;   // one line, in the general help
    std::string_view details;   // the arguments and what the command does
    std::string_view examples;  // command lines, one a line, after "vestrel-host "
    size_t fewestOperands;
    size_t mostOperands;
    bool json;                  // false: --json is refused
    void (*run)(CommandRun&);
    // Checks what the table cannot say (options that exclude each other);
    // throws UsageError. May be null.
    void (*check)(const HostOptions&);
};

struct OptionRow {
    std::string_view name;      // "--npp"
    char letter;                // 'n' for -n, 0 for none
    std::string_view value;     // "N"; empty for a flag
    std::string_view commands;  // the commands it belongs to, space-separated; empty: any
    std::string_view help;
    // Reads the value (empty for a flag) into the options; throws UsageError.
    void (*set)(HostOptions&, const std::string& value);
};

extern const CommandSpec kCommands[];
extern const size_t kCommandCount;
extern const OptionRow kOptions[];
extern const size_t kOptionCount;

// Options in the forms --name VALUE, --name=VALUE, -x VALUE, -xVALUE, before or
// after the command; `--` ends them. `help [COMMAND]` is --help. Throws
// UsageError for an unknown option or command, a value that does not fit, an
// option of another command, or operands the command does not take; what was
// read until then stays in `options` (--json among it).
void ParseCommandLine(const std::vector<std::string>& args, HostOptions& options);

// The row of a command, or null.
const CommandSpec* FindCommand(std::string_view name);

// The general help, or the help of one command.
std::string HelpText();
std::string CommandHelpText(const CommandSpec& command);

// A whole number of decimal digits, no sign, within [lowest, INT32_MAX].
bool ParseWholeNumber(std::string_view text, int32_t lowest, int32_t& value);
