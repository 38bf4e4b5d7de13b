/*
 * Turns the typed words into a filled HostOptions and writes the help texts, both driven by the
 * tables kCommands and kOptions. Parsing has two stages: ReadWords splits the line into options
 * and operands and keeps the first fault without throwing, then ParseCommandLine runs the options'
 * setters and judges the command, its options and its operands. A bad line leaves as a UsageError,
 * with the options set so far still in the caller's object. The help functions lay out the same
 * rows through Columns.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "HostError.h"
#include "NearestNames.h"

namespace {

// The whole name must match: --js is unknown, not short for --json. The pointer goes into the
// static table, so it stays good for the whole run.
const OptionRow* LongOption(std::string_view name) {
    for (size_t i = 0; i < kOptionCount; ++i)
        if (kOptions[i].name == name) return &kOptions[i];
    return nullptr;
}

const OptionRow* ShortOption(char letter) {
    for (size_t i = 0; i < kOptionCount; ++i)
        if (kOptions[i].letter == letter) return &kOptions[i];
    return nullptr;
}

// An option of every command, or of the listed ones, where "-" stands for the
// program run without a command (--version).
bool BelongsTo(const OptionRow& option, std::string_view command) {
    if (option.commands.empty()) return true;
    // --lib lists "demo methods call script -" and so goes with --version alone, while --class has
    // no "-" and is refused there.
    std::string_view wanted = command.empty() ? "-" : command;
    for (size_t start = 0; start < option.commands.size();) {
        size_t end = option.commands.find(' ', start);
        if (end == std::string_view::npos) end = option.commands.size();
        // Compares whole words, because one command's name can be part of another's: a plain text
        // search would let fault take an option listed for faults.
        if (option.commands.substr(start, end - start) == wanted) return true;
        start = end + 1;
    }
    return false;
}

// How the option was typed, for the messages.
std::string Spelled(const OptionRow& option, bool asLetter) {
    return asLetter ? std::string("-") + option.letter : std::string(option.name);
}

void CheckOperands(const CommandSpec& command, const std::vector<std::string>& operands) {
    std::string name(command.name);
    // A row that requires an operand must have a usage of its name, a space and that operand:
    // "call METHOD [ARG...]" gives "METHOD". A usage that stops after the name, like demo's, needs
    // fewestOperands 0, or substr would start past the end and throw std::out_of_range.
    if (operands.size() < command.fewestOperands) {
        // The first operand as the usage names it.
        std::string_view wanted = command.usage.substr(name.size() + 1);
        throw UsageError(name + " needs " + std::string(wanted.substr(0, wanted.find(' '))) +
                         "; try vestrel-host " + name + " --help");
    }
    if (operands.size() > command.mostOperands) {
        std::string most = command.mostOperands == 0
                               ? "no operands"
                               : "at most " + std::to_string(command.mostOperands) + " operand(s)";
        // The limit is also the index of the first operand too many: with a limit of 2,
        // operands[2] is the third.
        throw UsageError(name + " takes " + most + ", got \"" + operands[command.mostOperands] +
                         "\"");
    }
}

std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (size_t i = 0; i < kOptionCount; ++i) names.emplace_back(kOptions[i].name);
    return names;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names{"help"};
    for (size_t i = 0; i < kCommandCount; ++i) names.emplace_back(kCommands[i].name);
    return names;
}

// An option as given, with the value it was given and how it was spelled.
struct GivenOption {
    const OptionRow* known;
    std::string value;
    bool asLetter;
};

}  // namespace

bool ParseWholeNumber(std::string_view text, int32_t lowest, int32_t& value) {
    // Ten characters are the length of 2147483647 and keep the sum within 9999999999, which
    // int64_t holds, so the range test sees the true number. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number < lowest || number > INT32_MAX) return false;
    // The one place that writes value: after a false return the caller's number is unchanged,
    // which SetNumber relies on.
    value = static_cast<int32_t>(number);
    return true;
}

const CommandSpec* FindCommand(std::string_view name) {
    for (size_t i = 0; i < kCommandCount; ++i)
        if (kCommands[i].name == name) return &kCommands[i];
    return nullptr;
}

namespace {

// The words of the line as options and operands, nothing judged yet: the
// first fault is kept and the rest still read, so that a --json anywhere on
// the line shapes even the message about an option before it.
struct ReadLine {
    std::vector<GivenOption> given;
    std::vector<std::string> positional;
    std::optional<std::string> fault;
    size_t faultAt = 0;  // the options read before it
};

ReadLine ReadWords(const std::vector<std::string>& args) {
    ReadLine line;
    // faultAt is taken before the faulty option is added to given, so its setter is not run on a
    // missing value. With --npp 2 --html and nothing after it, faultAt is 1: --npp is set, --html
    // is not.
    auto fail = [&line](std::string message) {
        if (line.fault) return;
        line.fault = std::move(message);
        line.faultAt = line.given.size();
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A negative number is an operand: shift-opened -25.
        bool negative = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
        // Must come before the option branches: a lone - is an operand (script's standard input),
        // and after -- every word is one, even a second --.
        if (optionsEnded || arg == "-" || !arg.starts_with("-") || negative) {
            line.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg.starts_with("--")) {
            size_t equals = arg.find('=');
            const OptionRow* known = LongOption(std::string_view(arg).substr(0, equals));
            if (!known) {
                fail("unknown option " + arg.substr(0, equals) +
                     NearestOf(arg.substr(0, equals), OptionNames()) + "; try --help");
                continue;
            }
            GivenOption option{known, {}, false};
            if (known->value.empty()) {
                // The option is still added below, so --json=1 sets options.json before its own
                // fault is thrown.
                if (equals != std::string::npos) fail(arg.substr(0, equals) + " takes no value");
            } else if (equals != std::string::npos) {
                option.value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next word is taken as it stands, dash or not: --npp --json gives --npp the
                // text "--json", which SetNumber refuses.
                option.value = args[++i];
            } else {
                fail(arg + " needs a value (" + std::string(known->value) + ")");
            }
            line.given.push_back(option);
            continue;
        }
        // Letters: flags may go together (-jh); one that takes a value takes the
        // rest of the word (-n5) or the next word (-n 5).
        for (size_t at = 1; at < arg.size(); ++at) {
            const OptionRow* known = ShortOption(arg[at]);
            if (!known) {
                // Reading goes on with the next letter, so -xj still sets options.json before the
                // fault about x is thrown.
                fail(std::string("unknown option -") + arg[at] + "; try --help");
                continue;
            }
            GivenOption option{known, {}, true};
            if (!known->value.empty()) {
                if (at + 1 < arg.size()) {
                    // No = is cut off in this form: -n5 gives "5", but -n=5 gives "=5", which is
                    // no number.
                    option.value = arg.substr(at + 1);
                } else if (i + 1 < args.size()) {
                    option.value = args[++i];
                } else {
                    fail(Spelled(*known, true) + " needs a value (" + std::string(known->value) + ")");
                }
                line.given.push_back(option);
                break;
            }
            line.given.push_back(option);
        }
    }
    return line;
}

}  // namespace

void ParseCommandLine(const std::vector<std::string>& args, HostOptions& options) {
    ReadLine line = ReadWords(args);
    // Done ahead of the other setters because those can throw: in --npp x --json the bad number
    // ends the loop below, yet options.json is already true.
    for (const GivenOption& option : line.given)
        if (option.known->name == "--json") option.known->set(options, option.value);
    // Judged in the order typed, up to the first word that could not be read.
    size_t readable = line.fault ? line.faultAt : line.given.size();
    // A value refused here is reported instead of the kept fault, as it stands earlier on the
    // line. An option given twice ends with its last value.
    for (size_t i = 0; i < readable; ++i) line.given[i].known->set(options, line.given[i].value);
    if (line.fault) throw UsageError(*line.fault);
    std::vector<GivenOption>& given = line.given;
    std::vector<std::string>& positional = line.positional;

    // `help COMMAND` is `COMMAND --help`.
    if (!positional.empty() && positional.front() == "help") {
        positional.erase(positional.begin());
        options.help = true;
        if (positional.size() > 1) throw UsageError("help takes at most a command");
    }
    if (!positional.empty()) {
        options.command = positional.front();
        options.operands.assign(positional.begin() + 1, positional.end());
    }
    const CommandSpec* command = options.command.empty() ? nullptr : FindCommand(options.command);
    if (!options.command.empty() && !command)
        throw UsageError("unknown command \"" + options.command + "\"" +
                         NearestOf(options.command, CommandNames()) + "; try --help");
    // Returns before options and operands are checked, so call --help works without the METHOD
    // that call requires. command is null here for the general help.
    if (options.help) {
        if (options.json) throw UsageError("help has no JSON output; leave out --json");
        return;
    }
    if (!options.version && !command) throw UsageError("no command; try --help");
    for (const GivenOption& option : given)
        if (!BelongsTo(*option.known, options.command))
            throw UsageError(Spelled(*option.known, option.asLetter) +
                             (command ? " is not an option of " + options.command
                                      : " goes with a command"));
    // The loop above refuses --version together with a command, and a line with neither has
    // thrown, so past this return command is not null and is used without a test.
    if (options.version) return;
    if (options.json && !command->json)
        throw UsageError(options.command + " has no JSON output; leave out --json");
    CheckOperands(*command, options.operands);
    // Runs last, so a row's check can count on operands within the table's limits.
    if (command->check) command->check(options);
}

namespace {

// Four spaces take the place of "-n, ", which keeps the long names in one column whether or not a
// row has a letter.
std::string OptionLabel(const OptionRow& option) {
    std::string label = option.letter ? std::string("-") + option.letter + ", " : "    ";
    label += option.name;
    if (!option.value.empty()) label += " " + std::string(option.value);
    return label;
}

// Rows of two columns, the second starting after the widest first one; a
// first column wider than kWidest has its text on the lines below.
std::string Columns(const std::vector<std::pair<std::string, std::string_view>>& rows) {
    constexpr size_t kWidest = 24;
    size_t width = 0;
    // Labels over kWidest are left out, so one long usage, such as tape's, does not push all the
    // texts to the right. Such a label is then longer than width too, which the test below uses to
    // give it its own line.
    for (const auto& row : rows)
        if (row.first.size() <= kWidest) width = std::max(width, row.first.size());
    // Two spaces before the label and two after the widest make width + 4. In the full options
    // list "    --allow-refused" is widest with 19 characters, so texts start after 23: "-n, --npp
    // N" has 11 and is padded with 10.
    const std::string indent(width + 4, ' ');
    std::string out;
    for (const auto& [label, text] : rows) {
        std::string lead = label.size() > width
                               ? "  " + label + "\n" + indent
                               : "  " + label + std::string(width - label.size() + 2, ' ');
        // A text of several lines goes on under its first.
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            // The <= in the loop gives an empty text one pass, so its label is still printed.
            out += (start == 0 ? lead : indent) + std::string(text.substr(start, end - start)) + "\n";
            start = end + 1;
        }
    }
    return out;
}

// The summary as a sentence.
std::string Sentence(std::string_view summary) {
    std::string out(summary);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out + ".";
}

std::string OptionsOf(std::string_view command) {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (size_t i = 0; i < kOptionCount; ++i) {
        const OptionRow& option = kOptions[i];
        // The empty test must come first: here no command means all options, but to BelongsTo it
        // means the program run without one.
        if (command.empty() || BelongsTo(option, command)) rows.emplace_back(OptionLabel(option), option.help);
    }
    return Columns(rows);
}

const char kExitStatus[] =
    "Exit status: 0 done, 1 the library, a call or a file failed (check: a finding),\n"
    "2 a bad command line, or a file that is no archive (check: also an archive it\n"
    "cannot read, a report it cannot write, or any failure of its own).\n";

#if defined(_WIN32)
const char kEnvironmentAndFiles[] =
    "ENVIRONMENT\n"
    "  APPDATA        the folder the registers' files are in, under 1C\\1cv8\\Vestrel;\n"
    "                 it must exist and be a full path\n"
    "\n"
    "FILES\n"
    "  %APPDATA%\\1C\\1cv8\\Vestrel\\Vestrel_<n>.txt      register <n>'s state:\n"
    "                                                 settings, counters, faults, rules\n"
    "  %APPDATA%\\1C\\1cv8\\Vestrel\\Vestrel_<n>.journal  register <n>'s archive of documents\n"
    "  Vestrel64.dll, Vestrel32.dll                   the add-in, beside this program\n";
#else
const char kEnvironmentAndFiles[] =
    "ENVIRONMENT\n"
    "  APPDATA        when set to a full path, the folder the registers' files are\n"
    "                 in, under 1C/1cv8/Vestrel; it must exist\n"
    "  XDG_DATA_HOME  the same when APPDATA is not set; made when missing\n"
    "  HOME           $HOME/.local/share when neither is set\n"
    "\n"
    "FILES\n"
    "  $XDG_DATA_HOME/1C/1cv8/Vestrel/Vestrel_<n>.txt      register <n>'s state:\n"
    "                                                      settings, counters, faults, rules\n"
    "  $XDG_DATA_HOME/1C/1cv8/Vestrel/Vestrel_<n>.journal  register <n>'s archive of\n"
    "                                                      documents\n"
    "  libVestrel64.so                                     the add-in, beside this program\n";
#endif

}  // namespace

std::string HelpText() {
    std::vector<std::pair<std::string, std::string_view>> commands;
    for (size_t i = 0; i < kCommandCount; ++i)
        commands.emplace_back(std::string(kCommands[i].usage), kCommands[i].summary);
    commands.emplace_back("help [COMMAND]", "this text, or the usage of a command");
    return "Usage: vestrel-host [OPTION...] COMMAND [ARG...]\n"
           "Runs the Vestrel add-in through a host of its own, as the platform does.\n"
           "Options go before or after the command.\n"
           "\nCommands:\n" +
           Columns(commands) + "\nOptions:\n" + OptionsOf({}) +
           "\nvestrel-host COMMAND --help (or vestrel-host help COMMAND) tells the\n"
           "arguments, options and examples of one command.\n\n" +
           kExitStatus + "\n" + kEnvironmentAndFiles;
}

std::string CommandHelpText(const CommandSpec& command) {
    std::string out = "Usage: vestrel-host [OPTION...] " + std::string(command.usage) + "\n" +
                      Sentence(command.summary) + "\n";
    // details has to end with its own newline, or the blank line before "Options:" is lost.
    if (!command.details.empty()) out += "\n" + std::string(command.details);
    out += "\nOptions:\n" + OptionsOf(command.name);
    if (!command.json) out += "  (no --json: " + std::string(command.name) + " has no JSON output)\n";
    if (!command.examples.empty()) {
        out += "\nExamples:\n";
        std::string_view examples = command.examples;
        // With < instead of the <= in Columns, a newline at the end of the examples adds no empty
        // row.
        for (size_t start = 0; start < examples.size();) {
            size_t end = examples.find('\n', start);
            if (end == std::string_view::npos) end = examples.size();
            out += "  vestrel-host " + std::string(examples.substr(start, end - start)) + "\n";
            start = end + 1;
        }
    }
    return out + "\n" + kExitStatus;
}
