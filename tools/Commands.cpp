// The commands and options of vestrel-host, with their help texts: a row each.
#include "ArchiveCommands.h"
#include "CommandLine.h"
#include "FaultCommands.h"
#include "HostError.h"
#include "LibraryCommands.h"
#include "OperatorCommands.h"
#include "MarkingCommands.h"
#include "RuleCommands.h"
#include "SettingCommands.h"

namespace {

// The row of fault allows 0 to 2 operands because two forms share it; this fixes the count for
// each. Arming needs exactly 2, the method and the text, and clearing takes 0 or 1. CheckOperands
// has already refused more than 2, so an unquoted text, as in fault ProcessCheck Out of paper with
// its 4 operands, does not get this far.
void CheckFault(const HostOptions& options) {
    // times is an optional, so this asks whether --times was typed, not what number it holds.
    if (options.clear && options.times) throw UsageError("--clear takes no --times");
    if (options.clear && options.operands.size() > 1)
        throw UsageError("fault --clear takes at most a method name");
    // Also catches fault typed alone, which the table's minimum of 0 lets through.
    if (!options.clear && options.operands.size() != 2)
        throw UsageError("fault needs a method name and a text; try vestrel-host fault --help");
}

// Refuses options of tape that contradict each other; the first test that applies is the one
// reported. --new --last 5 is told that --new goes with --follow, and hears about --last once
// --follow is added. --follow with --json passes, as does --html with --doc, --shift or --last.
void CheckTape(const HostOptions& options) {
    // htmlFile is empty exactly when --html was not given, because its setter refuses an empty
    // value. The next test relies on the same.
    if (options.follow && !options.htmlFile.empty())
        throw UsageError("--follow prints the tape: give it no --html");
    if (options.json && !options.htmlFile.empty())
        throw UsageError("tape writes a page or JSON: --html or --json, not both");
    // Without --follow the tape holds what is already recorded, which is just what --new leaves
    // out, so nothing would remain to print.
    if (options.newOnly && !options.follow) throw UsageError("--new goes with --follow");
    // --last counts back over records already written, and --new drops those. --doc and --shift
    // are let through, since a document still to come can match them.
    if (options.newOnly && options.last) throw UsageError("--new shows nothing recorded before: give no --last");
}

// Serves journal, tape and check; options.command, filled by ParseCommandLine, says which was
// typed. Of the runners defined here it alone sets status: the text goes into run.out by reference
// and the status comes back as the result, so check can print its findings and still end with 1.
void RunArchive(CommandRun& run) { run.status = RunArchiveCommand(run.options, run.out); }

// Serves fault and faults. run.out is assigned after the call has returned, so an exception leaves
// it as it was. status is not touched, which leaves an exception as the way to report failure; the
// runners below work alike.
void RunFaults(CommandRun& run) { run.out = RunFaultCommand(run.options); }

// Serves rules and shift-opened, told apart by options.command. The -25 of shift-opened arrives as
// an operand because ReadWords takes a dash and a digit for a number.
void RunRules(CommandRun& run) { run.out = RunRuleCommand(run.options); }

// Serves register and storage, which take the same KEY VALUE operands for different sections of
// the state file. Both rows allow 0 to 2 operands and have no check, so a KEY without its VALUE
// also reaches RunSettingCommand.
void RunSettings(CommandRun& run) { run.out = RunSettingCommand(run.options); }

// The row sets no more than the number of operands, so the word itself, online, offline or
// another, is left for RunOperatorCommand to judge.
void RunOperator(CommandRun& run) { run.out = RunOperatorCommand(run.options); }

void RunClock(CommandRun& run) { run.out = RunClockCommand(run.options); }

void RunMarking(CommandRun& run) { run.out = RunMarkingCommand(run.options); }

// Stores the number or throws, so a setter needs no test of its own. lowest is 0 for --npp, --doc
// and --shift and 1 for --times and --last: --times 0 is answered with "--times needs a whole
// number from 1 to 2147483647". An empty value, as in --npp=, is refused the same way.
void SetNumber(int32_t& field, std::string_view option, int32_t lowest, const std::string& value) {
    // field can be passed straight on because a refused text does not change it: with --npp 5
    // --npp x it still holds 5 when the error is thrown. The upper bound in the message is the
    // INT32_MAX of ParseWholeNumber; change them together.
    if (!ParseWholeNumber(value, lowest, field))
        throw UsageError(std::string(option) + " needs a whole number from " +
                         std::to_string(lowest) + " to 2147483647, not \"" + value + "\"");
}

// Keeps "not given" apart from 0: --shift 0 asks for the records of shift 0, while without --shift
// the field stays nullopt.
void SetOptional(std::optional<int32_t>& field, std::string_view option, int32_t lowest,
                 const std::string& value) {
    // ParseWholeNumber needs a plain int32_t to write to. This 0 does not reach field by itself:
    // SetNumber replaces it or throws.
    int32_t number = 0;
    SetNumber(number, option, lowest, value);
    field = number;
}

}  // namespace

// Help lists the commands in the order of these rows. usage must begin with name, followed by a
// space and the required operand if there is one, as CheckOperands cuts that operand out. summary
// starts in lower case and has no full stop, since Sentence adds both for a command's own help.
// details ends with a newline; examples needs none. SIZE_MAX as mostOperands means no limit. A new
// command must also be named in the commands field of kOptions rows that are limited to certain
// commands, or BelongsTo refuses those options for it.
const CommandSpec kCommands[] = {
    {"demo", "demo", "a working day of a register: shift, receipts, status",
     "Sets the register (SetParameter NPP, then Open), then makes the calls the\n"
     "connected-equipment subsystem makes through a day: OpenShift, three receipts,\n"
     "a correction receipt, a cash deposit, GetCurrentStatus, CloseShift and Close.\n"
     "--class TMyClass4 makes the equipment library's 4.x calls instead, with its\n"
     "XML: GetInterfaceRevision, GetDescription, EquipmentParameters,\n"
     "ConnectEquipment, GetDataKKT, GetLineLength, GetCurrentStatus, OpenShift,\n"
     "three receipts, a correction, a cash deposit, PrintXReport, CloseShift,\n"
     "SetApplicationInformation and DisconnectEquipment; --class TMyClass3 the 3.x\n"
     "ones: SetParameter, Open, GetDataKKT, GetCurrentStatus, OpenShift, three\n"
     "receipts, a correction, CloseShift and Close.\n"
     "Each call's table follows the last; each run numbers on from the register's\n"
     "state. With --json: an array of the calls; when one fails, an object with the\n"
     "error, GetLastError's code and text and the calls done before it.\n",
     "demo\n--npp 2 demo\n--json demo\ndemo --class TMyClass4",
     0, 0, true, RunDemo, nullptr},
    {"methods", "methods", "the driver's methods: number, names, parameters, return value",
     "Lists every method of the driver class (--class, default TMyClass) by number,\n"
     "English and Russian name, with its parameters by the interface's names, each\n"
     "in (the subsystem passes it), out (the driver hands it back) or in/out.\n"
     "Opens no register.\n",
     "methods\n--json methods\nmethods --class TMyClass4",
     0, 0, true, RunMethods, nullptr},
    {"call", "call METHOD [ARG...]", "one call, by English or Russian name in any letter case",
     "Makes an object of the driver class (--class, default TMyClass), sets the\n"
     "register (SetParameter NPP, then Open), then calls METHOD with the DeviceID\n"
     "that Open handed out in position 0, unless given. Shows the return value and\n"
     "the positions given or written.\n"
     "\n"
     "Arguments, in position order or by parameter name as methods lists them\n"
     "(CheckPackage=wstr:...); the parameters left out are empty:\n"
     "  int:N  str:TEXT (8-bit)  wstr:TEXT (16-bit)  bool:true|false  double:X  empty\n"
     "  8-bit text is Windows-1251 for the Windows builds, UTF-8 for the Linux one.\n"
     "  TEXT @PATH is the UTF-8 text of the file PATH, @- that of the standard\n"
     "  input; @@ begins a text that begins with @. The table cuts a long input\n"
     "  to a line with its length; --json gives it whole.\n"
     "The calls the platform makes before it opens the register (GetVersion,\n"
     "GetDescription, GetParameters, DeviceTest...) are made after SetParameter\n"
     "alone. A call that returns false shows what it wrote, and the status is 1.\n",
     "call GetDescription\n"
     "--npp 3 call ProcessCheck \"CheckPackage=str:<CheckPackage/>\"\n"
     "call ProcessCheck CheckPackage=wstr:@receipt.xml\n"
     "call ПолучитьОписание --json\n"
     "call --class TMyClass4 GetDataKKT",
     1, SIZE_MAX, true, RunCall, nullptr},
    {"script", "script FILE|- [--keep-going]", "calls from a file, one a line, on one driver object",
     "Runs the calls of FILE (- for the standard input) in one process on one driver\n"
     "object, as an application makes them: one a line, METHOD [ARG...] as call takes\n"
     "them, words parted as the shell parts them; # starts a comment. Every line is\n"
     "read before the first call. The register is set as call sets it, before the\n"
     "first call that needs it, unless the script opens it itself; GetLastError\n"
     "answers about the call before it. Stops at the first call that returns false\n"
     "unless --keep-going; the status is then 1. With --json: an array of the calls,\n"
     "each with its line, a failed one with lastError.\n",
     "script calls.txt\n--npp 2 script --keep-going calls.txt\nscript - < calls.txt",
     1, 1, true, RunScript, nullptr},
    {"journal", "journal [--clear] [--archive FILE] [--doc|--shift|--last N]...",
     "the register's archive: a row per document",
     "Reads the register's archive, Vestrel_<n>.journal, without the library: a row\n"
     "per document, with its operation and its total signed as the summaries sign\n"
     "it (paid out below zero), a refused call with its method, code and reason;\n"
     "with --json the records as stored, one array. --doc, --shift and --last show\n"
     "one document, one shift's records or the last N (of those).\n"
     "--clear empties the archive under the register's lock; its counters stay.\n",
     "journal\n--json journal\njournal --last 5\njournal --clear\njournal --archive Vestrel_1.journal",
     0, 0, true, RunArchive, nullptr},
    {"tape", "tape [--lang ru|en] [--html FILE | --follow [--new]] [--archive FILE] [--doc|--shift|--last N]...",
     "the archive as the register prints it",
     "The register's archive as a Russian register prints it, document after\n"
     "document, 48 columns wide; --lang en in English. --html FILE writes it to FILE\n"
     "(- for the standard output) as a page of paper slips, each receipt with its\n"
     "QR code. --follow prints each document as it is recorded, until interrupted;\n"
     "--new leaves out what was recorded before it started. --doc, --shift and\n"
     "--last show one document, one shift or the last N, as the whole tape shows\n"
     "them. With --json: the documents as the receipt model reads them (doc, kind,\n"
     "shift, time, operation, total, paid, change, findings), one array in the\n"
     "tape's order; with --follow, a document a line.\n",
     "tape\n--npp 2 tape --lang en\ntape --doc 5\ntape --html tape.html\ntape --follow --new\n"
     "--json tape",
     0, 0, true, RunArchive, CheckTape},
    {"check", "check [--junit FILE] [--allow-refused] [--archive FILE] [--doc|--shift|--last N]...",
     "every finding of the archive; exit status 1 when there is one",
     "Checks every document of the register's archive and prints each finding with\n"
     "its document; a call the register refused under a rule is a finding under\n"
     "the rule's name (not with --allow-refused), one an armed fault failed none.\n"
     "With --json one object: the documents with their findings (rule, position,\n"
     "text), the count of findings, and the calls the register refused with theirs.\n"
     "--junit FILE also writes a JUnit XML report: a test case per document, with\n"
     "one failure holding its findings; when the archive cannot be read, one test\n"
     "case in error. Exit status 0 when clean, 1 when there is a finding, 2 when\n"
     "the archive cannot be read, is no archive, or the report cannot be written.\n",
     "check\n--json check\ncheck --junit check.xml\ncheck --last 10\ncheck --archive Vestrel_1.journal",
     0, 0, true, RunArchive, nullptr},
    {"fault", "fault METHOD TEXT [--times K] | fault --clear [METHOD]",
     "makes METHOD fail with TEXT on the register, or removes faults",
     "Arms a fault in the register's state file: METHOD (by English or Russian\n"
     "name) then fails with TEXT, the next K calls or every call until cleared;\n"
     "GetLastError then gives TEXT. --clear removes the fault on METHOD, or every\n"
     "fault. No library is loaded.\n",
     "fault ProcessCheck \"Нет бумаги\" --times 1\n"
     "fault --clear OpenShift\n"
     "fault --clear",
     0, 2, true, RunFaults, CheckFault},
    {"faults", "faults", "the faults armed on the register",
     "Lists the faults armed on the register: the method, how many calls are left\n"
     "to fail (every: until cleared) and the text.\n",
     "faults\n--npp 2 faults",
     0, 0, true, RunFaults, nullptr},
    {"rules", "rules [on|off [RULE...]]", "the rules the register keeps, or switches them",
     "Shows each rule of the register, on or off, or switches the rules named (in\n"
     "any letter case), or all of them when none is named. The rules, kept in the\n"
     "state file's section RULES:\n"
     "  ShiftOrder     no second shift (code 3), nothing on a closed one (code 4)\n"
     "  ShiftLength    no receipt or cash on a shift over 24 hours old (code 5)\n"
     "  ReceiptCheck   no receipt with a finding of check (code 6)\n"
     "  ShiftCounters  CloseShift tells the shift's receipts and documents\n"
     "  MarkingCheck   no marking request outside a session (code 8), no receipt\n"
     "                 with a code not checked and confirmed, or found invalid (code 9)\n"
     "No library is loaded.\n",
     "rules\nrules on\nrules on ShiftOrder ShiftCounters\nrules off ShiftLength",
     0, SIZE_MAX, true, RunRules, nullptr},
    {"shift-opened", "shift-opened TIME|-HOURS", "dates the open shift's opening back",
     "Sets when the register's open shift was opened: TIME in local time\n"
     "(YYYY-MM-DDTHH:MM:SS) or HOURS ago, so that ShiftLength's 24 hours can be\n"
     "tried at once. No library is loaded.\n",
     "shift-opened -25\nshift-opened 2026-12-20T09:00:00",
     1, 1, true, RunRules, nullptr},
    {"register", "register [KEY VALUE]", "the register's data, or sets one of them",
     "Shows the register's data as TMyClass3 and TMyClass4 report it in\n"
     "TableParametersKKT (CompanyName, INN, SaleAddress, KKTNumber, FNSerialNumber,\n"
     "...), or sets KEY to VALUE in the state file's section REGISTER. A key not set\n"
     "has its default, each register's own. Numbers take digits, the Is... keys true\n"
     "or false. No library is loaded.\n",
     "register\nregister CompanyName \"ООО «Ромашка»\"\nregister INN 7707083893",
     0, 2, true, RunSettings, nullptr},
    {"storage", "storage [KEY VALUE]", "the fiscal storage's conditions, or sets one of them",
     "Shows the fiscal storage's conditions as TMyClass3 and TMyClass4 report them\n"
     "in OutputParameters, or sets KEY to VALUE in the state file's section STORAGE:\n"
     "  BacklogDocumentsCounter       documents not yet sent to the operator\n"
     "  BacklogDocumentFirstDateTime  the first one's time (YYYY-MM-DDTHH:MM:SS)\n"
     "  FNValidityDate                valid until (default: 13 months from first use)\n"
     "  FNError FNOverflow FNFail     urgent replacement, memory nearly full,\n"
     "                                resource exhausted: true or false\n"
     "No library is loaded.\n",
     "storage\nstorage BacklogDocumentsCounter 3\nstorage FNOverflow true",
     0, 2, true, RunSettings, nullptr},
    {"operator", "operator [online|offline]", "whether the register reaches the fiscal data operator",
     "Shows whether the register reaches the fiscal data operator and the documents\n"
     "that wait for its confirmation, or takes it offline or online. Online, the\n"
     "default, the 3.x and 4.x classes have each fiscal document confirmed at once.\n"
     "Offline, each joins the backlog that GetCurrentStatus reports; 30 days after\n"
     "the first, the register refuses shifts, receipts and cash (code 10). Going\n"
     "online confirms each waiting document (a record operator-confirm) and empties\n"
     "the backlog. No library is loaded.\n",
     "operator\noperator offline\noperator online",
     0, 1, true, RunOperator, nullptr},
    {"clock", "clock [+DAYS|-DAYS|TIME|now]", "the register's clock, or moves it",
     "Shows the register's clock, or moves it DAYS on or back, sets it to TIME in\n"
     "local time (YYYY-MM-DDTHH:MM:SS), or back to the local time (now). The 3.x\n"
     "and 4.x classes take every time from it: documents, shifts, the backlog's age\n"
     "and the storage's validity. No library is loaded.\n",
     "clock\nclock +31\nclock 2027-02-01T10:00:00\nclock now",
     0, 1, true, RunClock, nullptr},
    {"marking", "marking [CODE|--base64 CODE|--gtin GTIN OUTCOME | --clear [CODE]]",
     "how the register's marking-code checks answer, per code or GTIN",
     "Arms the answer of the check of a marking code (RequestKM and\n"
     "GetProcessingKMResult): CODE as printed (a group separator written as \\x1d\n"
     "or <GS>), --base64 CODE as the application sends it, or --gtin GTIN for\n"
     "every code whose GTIN (the 14 digits after 01) it is. OUTCOME is one of:\n"
     "  valid      the default: ResultCode 15\n"
     "  invalid    the code is not valid: ResultCode 5\n"
     "  status     valid, but its status forbids the sale: ResultCode 7\n"
     "  offline    the operator cannot be reached: RequestStatus 2, ResultCode 3\n"
     "  pending N  RequestStatus 1 for the first N polls, then valid\n"
     "  fail TEXT  RequestKM fails with TEXT\n"
     "Without arguments lists what is armed; --clear removes it all, or one code's.\n"
     "No library is loaded.\n",
     "marking \"0104601234567890215abcDEF<GS>93AbCd\" invalid\n"
     "marking --base64 MDEwNDYwMTIzNDU2Nzg5MDIxQUJDMTIz pending 3\n"
     "marking --gtin 04601234567890 fail \"Нет связи с ОИСМ\"\n"
     "marking\n"
     "marking --clear",
     0, 3, true, RunMarking, CheckMarkingCommand},
};
// CommandLine.h declares the array without its length, so the loops in CommandLine.cpp need this
// count. The header must be included here: without its extern declarations these const objects
// would be local to this file and the others could not link to them.
const size_t kCommandCount = std::size(kCommands);

// OptionRow holds plain function pointers, so the setters are lambdas without captures and spell
// their option's name again in messages; keep it equal to the row's name. They run in the order
// typed, before the command is looked up, so a setter can judge its own value but not how options
// go together: that belongs in a check such as CheckTape. The value field decides whether
// ReadWords takes a value at all; for a flag the setter gets an empty text.
const OptionRow kOptions[] = {
    {"--npp", 'n', "N", "", "the register to work on, 0 to 2147483647 (default 1)",
     [](HostOptions& o, const std::string& v) { SetNumber(o.npp, "--npp", 0, v); }},
    {"--json", 'j', "", "", "JSON output, for scripts",
     [](HostOptions& o, const std::string&) { o.json = true; }},
    {"--class", 0, "NAME", "demo methods call script",
     "the driver class to make: TMyClass (the default,\nrevision 2004), TMyClass3 or TMyClass4",
     [](HostOptions& o, const std::string& v) {
         // An empty value comes from --class= or a quoted empty word. Other names are not compared
         // with the known classes here: --class Foo passes the parser.
         if (v.empty()) throw UsageError("--class needs a class name");
         o.className = v;
     }},
    {"--lib", 0, "PATH", "demo methods call script -",
     "the add-in library, from the current folder\n(default: the one beside this program)",
     [](HostOptions& o, const std::string& v) {
         // An empty library already means the one beside this program, so an empty path is refused
         // and not taken for that default.
         if (v.empty()) throw UsageError("--lib needs a path");
         o.library = v;
     }},
    {"--html", 0, "FILE", "tape",
     "tape: write the tape to FILE as an HTML page (- for the standard output)",
     [](HostOptions& o, const std::string& v) {
         // An empty htmlFile means that no page was asked for; storing one would quietly print the
         // plain tape.
         if (v.empty()) throw UsageError("--html needs a file");
         // Can be "-": ReadWords takes the word after --html as its value, although a lone - is
         // otherwise an operand.
         o.htmlFile = v;
     }},
    {"--lang", 0, "LANG", "tape", "tape: ru (the default) or en",
     [](HostOptions& o, const std::string& v) {
         // Works on a copy so that the message quotes the value as typed: --lang DE is refused
         // with "DE".
         std::string lang = v;
         // In ASCII a small letter lies 32 above its capital, so RU becomes ru. Other bytes stay
         // as they are, whatever the locale.
         for (char& c : lang) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
         if (lang != "ru" && lang != "en") throw UsageError("--lang takes ru or en, not \"" + v + "\"");
         // Assigned for ru as well as en, so that a later --lang ru takes back an earlier --lang
         // en.
         o.englishTape = lang == "en";
     }},
    {"--follow", 'f', "", "tape", "tape: print each document as it is recorded",
     [](HostOptions& o, const std::string&) { o.follow = true; }},
    {"--archive", 0, "FILE", "journal tape check",
     "journal, tape, check: read FILE instead of the register's archive",
     [](HostOptions& o, const std::string& v) {
         // An empty archiveFile stands for the register's own archive. Without this test,
         // --archive "$FILE" with the variable unset would read that one and seem to have worked.
         if (v.empty()) throw UsageError("--archive needs a file");
         o.archiveFile = v;
     }},
    {"--junit", 0, "FILE", "check", "check: also write the findings to FILE as JUnit XML",
     [](HostOptions& o, const std::string& v) {
         // An empty junitFile means no report, so a script with an empty name gets an error here
         // and not a run that leaves the report out.
         if (v.empty()) throw UsageError("--junit needs a file");
         o.junitFile = v;
     }},
    {"--times", 0, "K", "fault", "fault: the fault fails the next K calls only",
     [](HostOptions& o, const std::string& v) { SetOptional(o.times, "--times", 1, v); }},
    {"--allow-refused", 0, "", "check",
     "check: calls the register refused under its rules are no findings",
     [](HostOptions& o, const std::string&) { o.allowRefused = true; }},
    {"--doc", 0, "N", "journal tape check", "journal, tape, check: only document N",
     [](HostOptions& o, const std::string& v) { SetOptional(o.document, "--doc", 0, v); }},
    {"--shift", 0, "N", "journal tape check", "journal, tape, check: only the records of shift N",
     [](HostOptions& o, const std::string& v) { SetOptional(o.shift, "--shift", 0, v); }},
    {"--last", 0, "N", "journal tape check", "journal, tape, check: only the last N records",
     [](HostOptions& o, const std::string& v) { SetOptional(o.last, "--last", 1, v); }},
    {"--new", 0, "", "tape", "tape --follow: only the documents recorded from now on",
     [](HostOptions& o, const std::string&) { o.newOnly = true; }},
    {"--keep-going", 0, "", "script", "script: go on past a call that returns false",
     [](HostOptions& o, const std::string&) { o.keepGoing = true; }},
    {"--base64", 0, "CODE", "marking", "marking: the code in Base64, as the application sends it",
     [](HostOptions& o, const std::string& v) { o.base64 = v; }},
    {"--gtin", 0, "GTIN", "marking", "marking: every code of the GTIN",
     [](HostOptions& o, const std::string& v) { o.gtin = v; }},
    {"--clear", 0, "", "fault journal marking",
     "fault, marking: remove what is armed; journal: empty the archive",
     [](HostOptions& o, const std::string&) { o.clear = true; }},
    {"--version", 'V', "", "-", "the versions of this program and of the add-in it loads",
     [](HostOptions& o, const std::string&) { o.version = true; }},
    {"--help", 'h', "", "", "the usage of the program, or of the command given",
     [](HostOptions& o, const std::string&) { o.help = true; }},
};
// The bound for the searches of LongOption and ShortOption, which stop at the first match: a
// second row with the same name or letter would be out of reach. The letters n, j, f, V and h are
// taken, and case counts, so -v is unknown.
const size_t kOptionCount = std::size(kOptions);
