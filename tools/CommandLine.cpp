#include "CommandLine.h"

#include <cstddef>
#include <string_view>

#include "Argument.h"
#include "HostError.h"

const char kUsage[] =
    "Usage: vestrel-host [OPTION...] COMMAND\n"
    "Runs the Vestrel add-in through a host of its own, as the platform does.\n"
    "\n"
    "Commands:\n"
    "  demo                  a working day of a register: shift, receipts, status\n"
    "  methods               the driver's methods: number, names, parameters, return value\n"
    "  call METHOD [ARG...]  one call, by English or Russian name in any letter case\n"
    "  journal               the register's archive: a row per document (--json: as stored)\n"
    "  journal --clear       empties the register's archive; its counters stay\n"
    "  tape                  the archive as the register prints it (--html FILE: as a page)\n"
    "  check                 every finding of the archive; exit status 1 when there is one\n"
    "  fault METHOD TEXT [--times K]\n"
    "                        makes METHOD fail with TEXT on the register: the next K\n"
    "                        calls, or every call until cleared\n"
    "  fault --clear [METHOD]\n"
    "                        removes the fault on METHOD, or every fault\n"
    "  faults                the faults armed on the register\n"
    "  rules                 the rules the register keeps: ShiftOrder, ShiftLength,\n"
    "                        ReceiptCheck, ShiftCounters, each on or off\n"
    "  rules on|off [RULE...]\n"
    "                        switches the rules named, or all of them\n"
    "  shift-opened TIME|-HOURS\n"
    "                        dates the open shift's opening to TIME\n"
    "                        (YYYY-MM-DDTHH:MM:SS, local) or HOURS ago\n"
    "\n"
    "demo and call first set the register (SetParameter NPP, then Open) and pass\n"
    "the DeviceID that Open hands out as the calls' DeviceID. journal, tape, check,\n"
    "fault, faults, rules and shift-opened read or change the register's files\n"
    "without the library.\n"
    "\n"
    "Arguments of call, in position order or by parameter name as methods lists\n"
    "them (CheckPackage=wstr:...); the parameters left out are empty:\n"
    "  int:N  str:TEXT (8-bit)  wstr:TEXT (16-bit)  bool:true|false  double:X  empty\n"
    "  8-bit text is Windows-1251 for the Windows builds, UTF-8 for the Linux one.\n"
    "\n"
    "Options:\n"
    "  --lib PATH  the add-in library, from the current folder (default: the one\n"
    "              beside this program)\n"
    "  --npp N     the register to work on (default 1)\n"
    "  --json      JSON output, for scripts\n"
    "  --version   the versions of this program and of the add-in it loads\n"
    "  --html FILE tape: write the tape to FILE as an HTML page\n"
    "  --help      this text\n"
    "\n"
    "Exit status: 0 done, 1 the library or a call failed, 2 a bad command line.\n";

namespace {

// What each command takes after its name.
struct CommandShape {
    std::string_view name;
    size_t fewestOperands;
    size_t mostOperands;
    const char* firstOperand;  // named when missing
};

const CommandShape kCommands[] = {
    {"demo", 0, 0, nullptr},
    {"methods", 0, 0, nullptr},
    {"call", 1, SIZE_MAX, "a method name"},
    {"journal", 0, 0, nullptr},
    {"tape", 0, 0, nullptr},
    {"check", 0, 0, nullptr},
    {"fault", 0, 2, nullptr},
    {"faults", 0, 0, nullptr},
    {"rules", 0, SIZE_MAX, nullptr},
    {"shift-opened", 1, 1, "a time YYYY-MM-DDTHH:MM:SS or -HOURS"},
};

void CheckOperands(const HostOptions& options) {
    for (const CommandShape& shape : kCommands) {
        if (shape.name != options.command) continue;
        if (options.operands.size() < shape.fewestOperands)
            throw UsageError(options.command + " needs " + shape.firstOperand);
        if (options.operands.size() > shape.mostOperands) {
            std::string most = shape.mostOperands == 0
                                   ? "no operands"
                                   : "at most " + std::to_string(shape.mostOperands) + " operand(s)";
            throw UsageError(options.command + " takes " + most + ", got \"" +
                             options.operands[shape.mostOperands] + "\"");
        }
        return;
    }
    throw UsageError("unknown command \"" + options.command + "\"; try --help");
}

const std::string& ValueOf(const std::vector<std::string>& args, size_t& i) {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
}

}  // namespace

HostOptions ParseCommandLine(const std::vector<std::string>& args) {
    HostOptions options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--lib") {
            options.library = ValueOf(args, i);
            if (options.library.empty()) throw UsageError("--lib needs a path");
        } else if (arg == "--html") {
            options.htmlFile = ValueOf(args, i);
            if (options.htmlFile.empty()) throw UsageError("--html needs a file");
        } else if (arg == "--npp") {
            int32_t npp = 0;
            if (!ParseInt32(ValueOf(args, i), npp))
                throw UsageError("--npp needs a 32-bit integer, not \"" + args[i] + "\"");
            options.npp = npp;
        } else if (arg == "--times") {
            int32_t times = 0;
            if (!ParseInt32(ValueOf(args, i), times) || times < 1)
                throw UsageError("--times needs a positive 32-bit integer, not \"" + args[i] + "\"");
            options.times = times;
        } else if (arg == "--clear") {
            options.clear = true;
        } else if (arg.starts_with("--")) {
            throw UsageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (options.help || options.version) return options;
    if (positional.empty()) throw UsageError("no command; try --help");

    options.command = positional.front();
    options.operands.assign(positional.begin() + 1, positional.end());
    CheckOperands(options);
    if ((options.times || options.clear) && options.command != "fault" &&
        !(options.clear && options.command == "journal"))
        throw UsageError(std::string(options.times ? "--times" : "--clear") +
                         " belongs to the fault command");
    if (options.command == "fault") {
        if (options.clear && options.times) throw UsageError("--clear takes no --times");
        if (options.clear && options.operands.size() > 1)
            throw UsageError("fault --clear takes at most a method name");
        if (!options.clear && options.operands.size() != 2)
            throw UsageError("fault needs a method name and a text");
    }
    if (!options.htmlFile.empty() && options.command != "tape")
        throw UsageError("--html is an option of tape");
    return options;
}
