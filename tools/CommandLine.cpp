#include "CommandLine.h"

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
    "\n"
    "Arguments of call, one per parameter; the parameters left out are empty:\n"
    "  int:N  str:TEXT (8-bit)  wstr:TEXT (16-bit)  bool:true|false  double:X  empty\n"
    "  8-bit text is Windows-1251 for the Windows builds, UTF-8 for the Linux one.\n"
    "\n"
    "Options:\n"
    "  --lib PATH  the add-in library (default: the one beside this program)\n"
    "  --npp N     the register's ordinal number, set with SetParameter first\n"
    "              (demo: the register it works on, 1 if not given)\n"
    "              (journal, tape, check: the register to read, 1 if not given)\n"
    "  --json      JSON output, for scripts\n"
    "  --version   the versions of this program and of the add-in it loads\n"
    "  --html FILE tape: write the tape to FILE as an HTML page\n"
    "  --help      this text\n"
    "\n"
    "Exit status: 0 done, 1 the library or a call failed, 2 a bad command line.\n";

namespace {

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
        } else if (arg == "--clear") {
            options.clear = true;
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
    if (options.command == "call") {
        if (options.operands.empty()) throw UsageError("call needs a method name");
    } else if (options.command == "demo" || options.command == "methods" ||
               options.command == "journal" || options.command == "tape" ||
               options.command == "check") {
        if (!options.operands.empty())
            throw UsageError(options.command + " takes no operands, got \"" +
                             options.operands.front() + "\"");
    } else {
        throw UsageError("unknown command \"" + options.command + "\"; try --help");
    }
    if (!options.htmlFile.empty() && options.command != "tape")
        throw UsageError("--html is an option of tape");
    if (options.clear && options.command != "journal")
        throw UsageError("--clear is an option of journal");
    return options;
}
