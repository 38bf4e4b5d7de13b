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
    "\n"
    "Every command but methods first sets the register (SetParameter NPP, then\n"
    "Open) and passes the DeviceID that Open hands out as the calls' DeviceID.\n"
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
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--lib") {
            options.library = ValueOf(args, i);
            if (options.library.empty()) throw UsageError("--lib needs a path");
        } else if (arg == "--npp") {
            int32_t npp = 0;
            if (!ParseInt32(ValueOf(args, i), npp))
                throw UsageError("--npp needs a 32-bit integer, not \"" + args[i] + "\"");
            options.npp = npp;
        } else if (arg.starts_with("--")) {
            throw UsageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (options.help) return options;
    if (positional.empty()) throw UsageError("no command; try --help");

    options.command = positional.front();
    options.operands.assign(positional.begin() + 1, positional.end());
    CheckOperands(options);
    return options;
}
