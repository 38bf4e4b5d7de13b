"""vestrel-host run as a user runs it: its commands, its arguments, its JSON
output, the registers it keeps on disk and its failures.

Usage: host_cli_test.py HOST FAULTY_LIBRARY [RUNNER...]
RUNNER is what the host is started through: for a Windows build, wine and a
launcher that hands the program the test's APPDATA.
"""
import configparser
import ctypes
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from cli_support import program_path, profile_environment

HOST, FAULTY, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3:]
WINDOWS = HOST.endswith(".exe")
# The add-in beside the host, which it loads when not told otherwise.
LIBRARY = next(os.path.join(os.path.dirname(HOST), name)
               for name in ["Vestrel64.dll", "Vestrel32.dll", "libVestrel64.so"]
               if os.path.exists(os.path.join(os.path.dirname(HOST), name)))
BITS = 32 if LIBRARY.endswith("32.dll") else 64
# What a state file that the tool makes is written in.
STATE_ENCODING = "cp1251" if WINDOWS else "utf-8"


def loaded_library_path(name):
    ctypes.CDLL(name)
    with open("/proc/self/maps") as maps:
        return next(line.split()[-1] for line in maps if line.rstrip().endswith(name))


# A library that loads but is no add-in, by its full path: --lib takes no search.
NOT_AN_ADDIN = r"C:\windows\system32\kernel32.dll" if WINDOWS else loaded_library_path("libm.so.6")

# The equipment library's 4.x order, and the 3.x one.
DEMO_4 = ["GetInterfaceRevision", "GetDescription", "EquipmentParameters", "ConnectEquipment",
          "GetDataKKT", "GetLineLength", "GetCurrentStatus", "OpenShift", "ProcessCheck",
          "ProcessCheck", "ProcessCheck",
          # a marked position checked and sold, and a second code checked and left out
          "OpenSessionRegistrationKM", "RequestKM", "GetProcessingKMResult", "ConfirmKM",
          "RequestKM", "GetProcessingKMResult", "ConfirmKM", "ProcessCheck",
          "ProcessCorrectionCheck", "CashInOutcome",
          "PrintXReport", "CloseShift", "SetApplicationInformation", "DisconnectEquipment"]
DEMO_3 = ["SetParameter", "Open", "GetDataKKT", "GetCurrentStatus", "OpenShift", "ProcessCheck",
          "ProcessCheck", "ProcessCheck", "ProcessCorrectionCheck", "CloseShift", "Close"]
# What the issue names of each class beyond the methods both have.
ONLY_4 = {"GetLocalizationPattern", "SetLocalization", "EquipmentParameters", "ConnectEquipment",
          "DisconnectEquipment", "EquipmentTest", "EquipmentAutoSetup", "SetApplicationInformation"}

DEMO = ["GetVersion", "GetDescription", "GetParameters", "SetParameter", "Open",
        "GetDataKKT", "OpenShift", "ProcessCheck", "ProcessCheck", "ProcessCheck",
        "ProcessCorrectionCheck", "CashInOutcome", "GetCurrentStatus", "CloseShift",
        "GetCurrentStatus", "Close"]


def environment(profile):
    env = profile_environment(profile, WINDOWS)
    env.pop("FAULTY_ADDIN", None)
    return env


def run(*args, cwd=None, given=None, **env):
    """Status, stdout and stderr; both streams must be UTF-8. `given`: bytes
    through a pipe on stdin."""
    # Files, not pipes: a wineserver that the run starts keeps a pipe open
    # until it quits, seconds later.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        stdin = {"input": given} if given is not None else {"stdin": subprocess.DEVNULL}
        status = subprocess.run(RUNNER + [HOST, *args], stdout=out, stderr=err,
                                env={**ENV, **env}, cwd=cwd, timeout=120, **stdin).returncode
        out.seek(0)
        err.seek(0)
        return status, utf8_of(out.read(), "stdout", args, status), utf8_of(err.read(), "stderr", args, status)


def utf8_of(data, stream, args, status):
    """What a run wrote, which must be UTF-8; else the bytes around the first
    that is not, so that a failure seen once tells who wrote them."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise AssertionError(f"{args}: status {status}: {stream} is not UTF-8 at byte {error.start} "
                             f"of {len(data)}: {data[max(0, error.start - 200):error.end + 200]!r}") from None


def run_json(*args):
    status, out, err = run("--json", *args)
    if status != 0:
        raise AssertionError(f"{args}: status {status}: {err}")
    return json.loads(out)


def kinds_and_values(params):
    return [(p["kind"], p["value"]) for p in params]


def state(number, section="MAIN"):
    """A section of a register's state file, MAIN by default, or None when there is none."""
    path = os.path.join(PROFILE, "1C", "1cv8", "Vestrel", f"Vestrel_{number}.txt")
    if not os.path.isfile(path):
        return None
    parser = configparser.ConfigParser()
    parser.optionxform = str
    parser.read(path, encoding="cp1251" if WINDOWS else "utf-8")
    return dict(parser[section])


def expect_one_line_failure(test, result, status, message, json_output=False):
    """Under --json the failure is also one JSON object on stdout, with the same message."""
    code, out, err = result
    test.assertEqual(code, status, err)
    if json_output:
        test.assertEqual(json.loads(out)["error"], err.removeprefix("vestrel-host: ").rstrip("\n"))
    elif not out.startswith("Register "):  # a call that failed shows what it wrote all the same
        test.assertEqual(out, "")
    test.assertTrue(err.startswith("vestrel-host: ") and err.endswith("\n"), err)
    test.assertEqual(err.count("\n"), 1, err)
    if isinstance(message, re.Pattern):
        test.assertRegex(err, message)
    else:
        test.assertIn(message, err)


class Methods(unittest.TestCase):
    def test_table_has_a_row_per_method_and_one_per_parameter(self):
        status, out, err = run("methods")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out.splitlines()[0], "Methods of " + program_path(LIBRARY, WINDOWS))
        lines = out.splitlines()[2:]
        rows = [line.split() for line in lines if not line.startswith("      ")]
        self.assertEqual(len(rows), 23)
        self.assertEqual(rows[0], ["0", "GetVersion", "ПолучитьНомерВерсии", "0", "yes"])
        self.assertEqual(rows[14], ["14", "ProcessCheck", "СформироватьЧек", "7", "yes"])
        start = lines.index(next(line for line in lines if "ProcessCheck" in line))
        self.assertEqual([line.split() for line in lines[start + 1:start + 8]], [
            ["0", "in", "DeviceID"], ["1", "in", "Electronically"], ["2", "in", "CheckPackage"],
            ["3", "out", "CheckNumber"], ["4", "out", "SessionNumber"], ["5", "out", "FiscalSign"],
            ["6", "out", "AddressSiteInspections"]])
        self.assertEqual(len(lines), 23 + sum(int(row[3]) for row in rows))

    def test_json_gives_numbers_names_counts(self):
        methods = run_json("methods")
        self.assertEqual([m["number"] for m in methods], list(range(23)))
        self.assertTrue(all(m["returnsValue"] for m in methods))
        self.assertEqual(methods[19], {
            "number": 19, "name": "GetCurrentStatus", "localizedName": "ПолучитьТекущееСостояние",
            "params": 5, "returnsValue": True, "parameters": [
                {"name": "DeviceID", "direction": "in"},
                {"name": "CheckNumber", "direction": "out"},
                {"name": "SessionNumber", "direction": "out"},
                {"name": "SessionState", "direction": "out"},
                {"name": "StatusParameters", "direction": "out"}]})
        self.assertTrue(all(len(m["parameters"]) == m["params"] for m in methods))
        self.assertTrue(all(p["name"] for m in methods for p in m["parameters"]))


class Call(unittest.TestCase):
    def test_method_found_by_either_name_in_any_letter_case(self):
        for name in ["GetVersion", "GETVERSION", "ПолучитьНомерВерсии", "пОЛУЧИТЬномерВЕРСИИ"]:
            with self.subTest(name=name):
                call = run_json("call", name)
                self.assertEqual((call["method"], call["number"]), ("GetVersion", 0))
                self.assertEqual(call["return"], {"kind": "str", "value": "1.0"})

    def test_8_bit_texts_come_back_decoded(self):
        call = run_json("call", "GetDescription")
        self.assertEqual(call["return"], {"kind": "str", "value": "Драйвер Vestrel версии 1.0"})
        self.assertEqual(kinds_and_values(call["params"]), [
            ("str", "Драйвер Vestrel"), ("str", "Драйвер Vestrel версии 1.0"), ("str", "ККТ"),
            ("int", 2004), ("bool", False), ("bool", False), ("str", "")])
        self.assertEqual([p["name"] for p in call["params"]], [
            "Name", "Description", "EquipmentType", "InterfaceRevision", "IntegrationLibrary",
            "MainDriverInstalled", "DownloadURL"])
        self.assertTrue(all(p["written"] and p["direction"] == "out" for p in call["params"]))

    def test_arguments_of_each_kind_reach_the_call_unchanged(self):
        # These methods neither read nor write a parameter: what was passed comes
        # back, position 0 too when it is given.
        cases = [
            (["CashInOutcome", "int:-7", "str:Внесение №1", "double:1.5"],
             [("int", -7), ("str", "Внесение №1"), ("double", 1.5)]),
            (["OperationFN", "bool:true", "wstr:Смена ✓", "empty"],
             [("bool", True), ("wstr", "Смена ✓"), ("empty", None)]),
            (["OperationFN", "bool:false", "str:", "int:+2147483647"],
             [("bool", False), ("str", ""), ("int", 2147483647)]),
            (["PrintXReport", "double:-2e-3"], [("double", -0.002), ("empty", None)]),
        ]
        if not WINDOWS:
            # The Linux build's 8-bit texts are UTF-8: any character goes.
            cases.append((["PrintXReport", "str:日本"], [("str", "日本"), ("empty", None)]))
        for args, expected in cases:
            with self.subTest(args=args):
                call = run_json("call", *args)
                self.assertEqual(kinds_and_values(call["params"]), expected)
                self.assertFalse(any(p["written"] for p in call["params"]))
                self.assertEqual(call["return"], {"kind": "bool", "value": True})

    def test_setting_named_in_8_or_16_bit_text(self):
        cases = [
            (["--npp", "7", "call", "GetParameter", "str:NPP"], {"kind": "int", "value": 7}),
            (["call", "--npp=2147483647", "GetParameter", "wstr:NPP"],
             {"kind": "int", "value": 2147483647}),
            # Letter case counts: the return value stays as the host passed it.
            (["--npp", "7", "call", "GetParameter", "str:npp"], {"kind": "empty", "value": None}),
            # Every run sets the settings page's default register unless told.
            (["call", "GetParameter", "str:NPP"], {"kind": "int", "value": 1}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run_json(*args)["return"], expected)

    def test_table_shows_the_register_and_the_positions_given_or_written_by_name(self):
        status, out, err = run("--npp", "2", "call", "GetLineLength", "int:5")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([line.split() for line in out.splitlines()],
                         [["Register", "2,", program_path(LIBRARY, WINDOWS)],
                          ["GetLineLength", "(ПолучитьШиринуСтроки)"],
                          ["return", "bool", "true"], ["0", "DeviceID", "in", "int", "5"],
                          ["1", "LineLength", "out", "int", "48"]])

    def test_columns_keep_two_spaces_between_them_whatever_the_kind(self):
        run("--npp", "46", "call", "OpenShift")
        status, out, err = run("--npp", "46", "call", "CashInOutcome", "Amount=double:1500")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out.splitlines()[2:], ["  return          bool    true",
                                                "  0 DeviceID  in  wstr    46",
                                                "  2 Amount    in  double  1500"])

    def test_a_document_goes_on_under_its_value_column(self):
        status, out, _ = run("call", "GetDataKKT")
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertEqual(lines[3].split(), ["0", "DeviceID", "in", "wstr", "1"])
        self.assertEqual(lines[4].split(maxsplit=4), ["1", "TableParametersKKT", "out", "str",
                                                      '<?xml version="1.0" encoding="UTF-8"?>'])
        column = lines[4].index("<?xml")
        self.assertEqual(lines[5], " " * column + "<Parameters")
        self.assertIn(" " * column + 'OrganizationName="Моя организация"', lines)
        self.assertEqual(lines[-1], " " * column + "/>")

    def test_arguments_by_name_in_any_order_and_letter_case(self):
        call = run_json("--npp", "21", "call", "ProcessCheck", "checkpackage=wstr:<CheckPackage/>",
                        "Electronically=bool:true")
        self.assertEqual(kinds_and_values(call["params"][:3]), [
            ("wstr", "21"), ("bool", True), ("wstr", "<CheckPackage/>")])
        mixed = run_json("call", "CashInOutcome", "int:22", "Amount=double:5")
        self.assertEqual(kinds_and_values(mixed["params"]),
                         [("int", 22), ("empty", None), ("double", 5)])

    def test_library_option(self):
        methods = run_json("--lib", program_path(FAULTY, WINDOWS), "methods")
        self.assertEqual([m["name"] for m in methods],
                         ["SetParameter", "Open", "GetLastError", "Refuse", "Leak"])
        # Names come from the interface: a method it does not know has none.
        self.assertEqual(methods[3]["parameters"], [])


class Session(unittest.TestCase):
    """Every command works on one register: SetParameter NPP, Open, then the call."""

    def test_the_register_of_npp_unless_position_0_names_another(self):
        cases = [
            (["--npp", "3", "call", "ProcessCheck"], 3, ("wstr", "3")),
            (["--npp", "32", "call", "ProcessCheck", "int:33"], 33, ("int", 33)),
            (["--npp", "34", "call", "ProcessCheck", "DeviceID=wstr:35"], 35, ("wstr", "35")),
            # Given as empty, position 0 stays empty: register 0.
            (["--npp", "36", "call", "ProcessCheck", "empty"], 0, ("empty", None)),
        ]
        for args, register, passed in cases:
            with self.subTest(args=args):
                before = int((state(register) or {}).get("CurrentCheck", 0))
                call = run_json(*args)
                self.assertEqual(kinds_and_values(call["params"][:1]), [passed])
                self.assertEqual(call["params"][3]["value"], before + 1)
                self.assertEqual(state(register)["CurrentCheck"], str(before + 1))
                # The register of --npp is opened all the same.
                self.assertIsNotNone(state(int(args[1])))

    def test_the_default_register_is_1(self):
        call = run_json("call", "ProcessCheck")
        self.assertEqual(kinds_and_values(call["params"][:1]), [("wstr", "1")])
        self.assertEqual(state(1)["CurrentCheck"], str(call["params"][3]["value"]))


class Failures(unittest.TestCase):
    def test_each_failure_is_one_line_on_stderr_and_a_status(self):
        missing = program_path(os.path.join(tempfile.gettempdir(), "no-such-dir", "Vestrel.dll"), WINDOWS)
        faulty = program_path(FAULTY, WINDOWS)
        cases = [
            (["call", "NoSuchMethod"], 2, "no method NoSuchMethod; nearest: "),
            (["--json", "call", "ProcesCheck"], 2,
             "no method ProcesCheck; nearest: ProcessCheck, "),
            (["call", "сформироватьчеккор"], 2, "nearest: СформироватьЧекКоррекции"),
            (["call", "NoSuchMethod"], 2, "vestrel-host methods lists them all"),
            (["--lib", missing, "methods"], 1, "there is no file " + missing),
            (["--lib", faulty, "call", "Refuse"], 1,
             "Refuse returned false: refused on purpose (GetLastError code 7)"),
            (["--json", "--lib", faulty, "call", "Leak"], 1, "host memory: 1 block(s) still live"),
            # A method the tool needs and the library lacks is the library's failure.
            (["--json", "--lib", faulty, "demo"], 1, "the library has no GetVersion method"),
            (["--lib", faulty, "methods"], 1, faulty + " makes no TMyClass object",
             {"FAULTY_ADDIN": "no-object"}),
            (["--lib", faulty, "methods"], 1, "the TMyClass object refused to start",
             {"FAULTY_ADDIN": "no-start"}),
            (["--lib", NOT_AN_ADDIN, "methods"], 1, "lacks one of the four add-in exports"),
            (["call", "SetParameter", "int:12x"], 2, 'malformed argument "int:12x"'),
            (["call", "SetParameter", "int:2147483648"], 2, 'malformed argument "int:2147483648"'),
            (["call", "SetParameter", "bool:yes"], 2, 'malformed argument "bool:yes"'),
            (["call", "SetParameter", "double:inf"], 2, 'malformed argument "double:inf"'),
            (["call", "SetParameter", "NPP"], 2, 'malformed argument "NPP"'),
            (["call", "SetParameter", "text:NPP"], 2, 'unknown kind "text"'),
            (["call", "GetVersion", "int:1"], 2, "GetVersion takes 0 parameter(s), 1 given"),
            (["call", "ProcessCheck", "Check=str:x"], 2,
             "ProcessCheck has no parameter Check; it has DeviceID, Electronically, CheckPackage,"),
            (["call", "ProcessCheck", "int:1", "DeviceID=int:2"], 2, "parameter 0 given twice"),
            (["--lib", faulty, "call", "Refuse", "X=int:1"], 2, "Refuse has no parameter names"),
            (["call"], 2, "call needs METHOD"),
            ([], 2, "no command"),
            (["frobnicate"], 2, 'unknown command "frobnicate"'),
            (["methods", "GetVersion"], 2, "methods takes no operands"),
            (["--verbose", "methods"], 2, "unknown option --verbose"),
            (["chek"], 2, 'unknown command "chek"; nearest: check, '),
            (["check", "--jsn"], 2, "unknown option --jsn; nearest: --json, "),
            (["call", "ProcessCheck", "CheckPackage=str:@"], 2, "@ needs a file"),
            (["call", "ProcessCheck", "CheckPackage=str:@no-such.xml"], 1,
             "cannot read no-such.xml: it does not exist"),
            (["--npp", "one", "demo"], 2, '--npp needs a whole number from 0 to 2147483647, not "one"'),
            (["methods", "--lib"], 2, "--lib needs a value"),
            (["--lib", "", "methods"], 2, "--lib needs a path"),
            # --json shapes the message wherever it stands.
            (["--npp", "-1", "--json", "demo"], 2, '--npp needs a whole number'),
            (["--bogus", "--json", "demo"], 2, "unknown option --bogus"),
            (["-n", "x", "-j", "demo"], 2, '--npp needs a whole number from 0 to 2147483647, not "x"'),
            (["-xj", "demo"], 2, "unknown option -x"),
            (["demo", "--json=1"], 2, "--json takes no value"),
        ]
        if WINDOWS:
            cases.append((["call", "SetParameter", "str:日本"], 2, "Windows-1251 lacks"))
        for args, expected_status, message, *env in cases:
            with self.subTest(args=args, env=env):
                expect_one_line_failure(self, run(*args, **(env[0] if env else {})),
                                        expected_status, message,
                                        bool({"--json", "-j", "-xj", "--json=1"} & set(args)))

    def test_help(self):
        status, out, err = run("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: vestrel-host"))

    def test_version_of_the_tool_and_of_the_library_it_loads(self):
        status, out, err = run("--version")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^vestrel-host 1\.0\nadd-in 1\.0: .*Vestrel(64|32)\.(dll|so)\n$")
        # A library that fails to load leaves the tool's own version shown.
        status, out, err = run("--version", "--lib", NOT_AN_ADDIN)
        self.assertEqual((status, out), (1, "vestrel-host 1.0\n"))
        self.assertIn("lacks one of the four add-in exports", err)


def sale_package(positions):
    """A clean sale of so many positions, one rouble each."""
    lines = "".join(f'<FiscalString Name="Товар № {i}" Quantity="1" PriceWithDiscount="1" '
                    f'AmountWithDiscount="1" VATRate="none"/>\n' for i in range(positions))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<CheckPackage><Parameters CashierName="Иванова" '
            f'OperationType="1" TaxVariant="0"/><Positions>\n{lines}</Positions>'
            f'<Payments Cash="{positions}"/></CheckPackage>\n')


class Workbench(unittest.TestCase):
    """What a tester does with the tool: packages from files, failures looked
    into, the calls that need no register."""

    def test_a_package_from_a_file_or_the_standard_input(self):
        package = sale_package(92000)  # ten megabytes and more
        self.assertGreater(len(package.encode()), 10 << 20)
        path = os.path.join(PROFILE, "чек.xml")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write("\ufeff" + package)  # an editor's byte order mark is no text
        run_json("--npp", "45", "call", "OpenShift")
        at = "@" + program_path(path, WINDOWS)
        status, out, err = run("--npp", "45", "call", "ProcessCheck", "CheckPackage=wstr:" + at)
        self.assertEqual((status, err), (0, ""))
        # The table cuts it to a line with its length.
        row = next(line for line in out.splitlines() if "CheckPackage" in line)
        self.assertTrue(row.endswith(f'<?xml version="1.0" encoding="UTF-8"?>… ({len(package)} characters)'),
                        row)
        self.assertLess(len(out), 2000)
        # JSON gives it whole, as the library got it, in 8-bit text and from a pipe too.
        for args, given in ((["CheckPackage=str:" + at], None),
                            (["CheckPackage=str:@-"], package.encode())):
            call = run_json_given(given, "--npp", "45", "call", "ProcessCheck", *args)
            self.assertEqual(call["params"][2]["value"], package)
        # Each is numbered and kept; a receipt this large is beyond what check reads.
        status, out, _ = run("--json", "--npp", "45", "check")
        self.assertEqual(status, 2)
        documents = json.loads(out)["documents"][1:]
        self.assertEqual([[f["rule"] for f in d["findings"]] for d in documents], [["range"]] * 3)
        # @@ is a text that begins with @.
        self.assertEqual(run_json("call", "PrintXReport", "str:@@home")["params"][0]["value"], "@home")

    def test_a_failed_call_shows_what_it_wrote(self):
        run("--npp", "47", "fault", "DeviceTest", "Нет связи с ФН")
        status, out, err = run("--npp", "47", "call", "DeviceTest")
        self.assertEqual(status, 1)
        self.assertEqual([line.split() for line in out.splitlines()[1:]],
                         [["DeviceTest", "(ТестУстройства)"], ["return", "bool", "false"],
                          ["0", "Description", "out", "str", "Нет", "связи", "с", "ФН"]])
        self.assertEqual(err, "vestrel-host: DeviceTest returned false: Нет связи с ФН "
                              "(GetLastError code 1)\n")
        status, out, _ = run("--json", "--npp", "47", "call", "DeviceTest")
        answer = json.loads(out)
        self.assertEqual((status, answer["call"]["params"][0]["value"]), (1, "Нет связи с ФН"))

    def test_what_the_platform_calls_before_open_needs_no_register(self):
        run("--npp", "48", "fault", "Open", "Нет связи")
        for method in ("GetVersion", "GetDescription", "GetParameters", "GetLineLength"):
            with self.subTest(method=method):
                self.assertEqual(run("--npp", "48", "call", method)[0], 0)
        expect_one_line_failure(self, run("--npp", "48", "call", "GetCurrentStatus"), 1,
                                "cannot open register 48: Open returned false: Нет связи")


def run_json_given(given, *args):
    status, out, err = run("--json", *args, given=given)
    if status != 0:
        raise AssertionError(f"{args}: status {status}: {err}")
    return json.loads(out)


class Script(unittest.TestCase):
    """script: an application's calls in order, on one driver object."""

    SALE = ('ProcessCheck Electronically=bool:false \'CheckPackage=str:<CheckPackage><Parameters '
            'OperationType="1"/><Positions><FiscalString Name="Хлеб" Quantity="1" '
            'PriceWithDiscount="45" AmountWithDiscount="45" VATRate="none"/></Positions>'
            '<Payments Cash="45"/></CheckPackage>\'')

    def script(self, text):
        path = os.path.join(PROFILE, f"script-{self.id().rsplit('.', 1)[-1]}.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return program_path(path, WINDOWS)

    def test_get_last_error_answers_about_the_call_before_it(self):
        run("--npp", "49", "rules", "on", "ShiftOrder")
        day = self.script("# a day, and a second shift the register refuses\n"
                          "OpenShift\n\n" + self.SALE + "\n"
                          "  OpenShift   # one is open\n"
                          "GetLastError\n")
        status, out, err = run("--npp", "49", "script", day)
        self.assertEqual(status, 1)
        self.assertEqual(err, f"vestrel-host: {day} line 5: OpenShift returned false: Смена уже открыта "
                              "(GetLastError code 3)\n")
        self.assertEqual([line for line in out.splitlines() if re.match(r"[A-Za-z]+ \(", line)],
                         ["OpenShift (ОткрытьСмену)", "ProcessCheck (СформироватьЧек)",
                          "OpenShift (ОткрытьСмену)"])
        calls = json.loads(run("--json", "--keep-going", "--npp", "49", "script", day)[1])
        self.assertEqual([(c["line"], c["method"]) for c in calls],
                         [(2, "OpenShift"), (4, "ProcessCheck"), (5, "OpenShift"), (6, "GetLastError")])
        self.assertEqual(calls[0]["lastError"], {"code": 3, "text": "Смена уже открыта"})
        self.assertEqual(calls[2]["lastError"], {"code": 3, "text": "Смена уже открыта"})
        self.assertEqual((calls[3]["return"]["value"], calls[3]["params"][0]["value"]),
                         (3, "Смена уже открыта"))
        self.assertNotIn("lastError", calls[1])
        # One object: the receipt was numbered on from the first run's.
        self.assertEqual(calls[1]["params"][3]["value"], 3)

    def test_a_script_from_the_standard_input_opens_as_call_does(self):
        given = b"GetVersion\nGetCurrentStatus\nClose\n"
        status, out, err = run("--npp", "50", "script", "-", given=given)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([line for line in out.splitlines() if line.startswith("- line")],
                         ["- line 1", "- line 2", "- line 3"])
        # GetCurrentStatus had the DeviceID that the tool's Open handed out.
        calls = json.loads(run("--json", "--npp", "50", "script", "-", given=given)[1])
        self.assertEqual(calls[1]["params"][0], {"position": 0, "name": "DeviceID", "direction": "in",
                                                 "kind": "wstr", "value": "50", "written": False})

    def test_a_bad_line_fails_before_any_call(self):
        cases = [("GetVersion\nProcesCheck int:1\n", f"line 2: no method ProcesCheck; nearest: ProcessCheck"),
                 ("OpenShift 'InputParameters=str:x\n", "line 1: a ' left open"),
                 ("GetVersion int:1\n", "line 1: GetVersion takes 0 parameter(s), 1 given")]
        for text, message in cases:
            with self.subTest(text=text):
                status, out, err = run("--npp", "51", "script", self.script(text))
                self.assertEqual((status, out), (2, ""))
                self.assertIn(message, err)
        self.assertIsNone(state(51))


def listed_commands():
    """The commands --help lists, by the first word of each row."""
    _, out, _ = run("--help")
    section = out.split("\nCommands:\n", 1)[1].split("\n\n", 1)[0]
    return [line.split()[0] for line in section.splitlines() if line.startswith("  ") and
            not line.startswith("   ") and line.split()[0] != "help"]


class CommandLine(unittest.TestCase):
    """Options in the usual forms and places, help per command, --json everywhere."""

    def test_every_form_and_position_of_an_option_reads_alike(self):
        npp = ["GetParameter", "str:NPP"]
        forms = [
            ["--npp", "4", "--json", "call", *npp],
            ["--npp=4", "call", "--json", *npp],
            ["-n", "4", "-j", "call", *npp],
            ["-n4", "call", *npp, "-j"],
            ["call", "GetParameter", "-jn4", "str:NPP"],
            ["call", *npp, "--json", "--npp", "4"],
            ["-j", "--npp=4", "call", "--", *npp],
        ]
        for args in forms:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(json.loads(out)["return"], {"kind": "int", "value": 4})
        self.assertEqual(run("-V"), run("--version"))
        self.assertEqual(run("-h"), run("--help"))
        self.assertEqual(run("help"), run("--help"))

    def test_npp_takes_a_whole_number_from_0_to_2147483647(self):
        for value in ["0", "2147483647"]:
            with self.subTest(value=value):
                self.assertEqual(run_json("--npp", value, "call", "GetParameter", "str:NPP")["return"],
                                 {"kind": "int", "value": int(value)})
        for args in [["--npp", "-1"], ["--npp", "2147483648"], ["--npp", "1x"], ["--npp", ""],
                     ["--npp="], ["-n", "+1"], ["-n", " 1"]]:
            with self.subTest(args=args):
                value = args[-1] if len(args) == 2 else ""
                expect_one_line_failure(
                    self, run(*args, "demo"), 2,
                    f'needs a whole number from 0 to 2147483647, not "{value}"')
        self.assertIsNone(state(-1))

    def test_each_command_has_its_help(self):
        commands = listed_commands()
        self.assertTrue({"demo", "methods", "call", "journal", "tape", "check", "fault",
                         "faults"} <= set(commands), commands)
        for command in commands:
            with self.subTest(command=command):
                status, out, err = run(command, "--help")
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith("Usage: vestrel-host [OPTION...] " + command), out)
                for section in ["\nOptions:\n", "\nExamples:\n  vestrel-host ", "\nExit status:"]:
                    self.assertIn(section, out)
                self.assertEqual(run("help", command), (0, out, ""))
                self.assertEqual(run("-h", command, "--npp", "3"), (0, out, ""))
        expect_one_line_failure(self, run("help", "frobnicate"), 2, 'unknown command "frobnicate"')

    def test_general_help_ends_with_the_environment_and_the_files(self):
        _, out, _ = run("--help")
        environment = out.index("\nENVIRONMENT\n")
        files = out.index("\nFILES\n")
        self.assertLess(environment, files)
        self.assertIn("APPDATA", out[environment:files])
        if not WINDOWS:
            self.assertIn("XDG_DATA_HOME", out[environment:files])
        self.assertIn("Vestrel_<n>.txt", out[files:])
        self.assertIn("Vestrel_<n>.journal", out[files:])

    def test_every_command_prints_json_under_json_whatever_happens(self):
        # Without its operands a command fails, and says so in JSON too.
        for command in listed_commands():
            with self.subTest(command=command):
                status, out, err = run("--npp", "41", "--json", command)
                self.assertIn(status, (0, 1, 2), err)
                answer = json.loads(out)
                if status:
                    self.assertEqual(answer["error"], err.removeprefix("vestrel-host: ").rstrip())
                    # The calls before and GetLastError go with the commands that call.
                    calls = command in ("demo", "call", "script")
                    self.assertEqual(answer.get("steps"), [] if calls else None)

    def test_each_command_under_json(self):
        run_json("--npp", "42", "demo")
        run("--npp", "42", "fault", "ProcessCheck", "Нет бумаги", "--times", "2")
        cases = [
            (["methods"], lambda a: a[0]["name"] == "GetVersion"),
            (["call", "GetVersion"], lambda a: a["return"] == {"kind": "str", "value": "1.0"}),
            (["--version"], lambda a: a["tool"] == "1.0" and a["addin"] == "1.0"),
            (["journal"], lambda a: [r["kind"] for r in a][:2] == ["shift-open", "receipt"]),
            (["tape"], lambda a: [(r["kind"], r["operation"], r["total"]) for r in a][1]
             == ("receipt", "sale", 45.0)),
            (["check"], lambda a: isinstance(a, dict)),
            (["faults"], lambda a: a["faults"] == [{"method": "ProcessCheck", "calls": 2,
                                                    "text": "Нет бумаги"}]),
            (["fault", "Open", "x"], lambda a: a["armed"] == {"method": "Open", "calls": None,
                                                            "text": "x"}),
            (["fault", "--clear"], lambda a: [f["method"] for f in a["removed"]]
             == ["Open", "ProcessCheck"]),
            (["journal", "--clear"], lambda a: a["cleared"] is True),
        ]
        for args, holds in cases:
            with self.subTest(args=args):
                self.assertTrue(holds(run_json("--npp", "42", *args)))

    def test_a_failure_under_json_gives_the_error_and_the_steps_before_it(self):
        run("--npp", "43", "fault", "ProcessCheck", "Нет бумаги", "--times", "1")
        cases = [
            (["demo"], 1, "ProcessCheck returned false: Нет бумаги (GetLastError code 1)",
             {"code": 1, "text": "Нет бумаги"}, DEMO[:7]),
            (["call", "ProcessCheck"], 0, None, None, None),  # the fault is spent
            (["call", "Nonexistent"], 2, "no method Nonexistent", None, []),
            (["tape", "--html", "x.html"], 2, "--html or --json, not both", None, None),
        ]
        for args, status, error, last_error, steps in cases:
            with self.subTest(args=args):
                code, out, err = run("--json", "--npp", "43", *args)
                self.assertEqual(code, status, err)
                answer = json.loads(out)
                if error is None:
                    continue
                self.assertIn(error, answer["error"])
                self.assertEqual(answer["error"], err.removeprefix("vestrel-host: ").rstrip())
                self.assertEqual(answer.get("lastError"), last_error)
                self.assertEqual(None if steps is None else [s["method"] for s in answer["steps"]],
                                 steps)
        # Where the register cannot be opened, SetParameter is the step before Open.
        os.makedirs(state_file(44))
        code, out, _ = run("--json", "--npp", "44", "call", "GetCurrentStatus")
        answer = json.loads(out)
        self.assertEqual((code, answer["lastError"]["code"]), (1, 2))
        self.assertEqual([step["method"] for step in answer["steps"]], ["SetParameter"])

    def test_a_missing_profile_folder_is_named_as_missing(self):
        missing = os.path.join(PROFILE, "no-such-folder")
        env = ({"VESTREL_TEST_APPDATA": program_path(missing, WINDOWS)} if WINDOWS
               else {"APPDATA": missing})
        said = "the folder that APPDATA names does not exist: " + program_path(missing, WINDOWS)
        cases = [(["call", "GetCurrentStatus"], 1,
                  f"cannot open register 1: Open returned false: {said} (GetLastError code 2)"),
                 (["faults"], 1, said), (["journal"], 1, said)]
        for args, status, message in cases:
            with self.subTest(args=args):
                expect_one_line_failure(self, run(*args, **env), status, message)
        self.assertFalse(os.path.exists(missing))


def state_file(number):
    return os.path.join(PROFILE, "1C", "1cv8", "Vestrel", f"Vestrel_{number}.txt")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def elf_header(bits, machine):
    return b"\x7fELF" + bytes([1 if bits == 32 else 2, 1, 1]) + bytes(9) + \
        struct.pack("<HH", 3, machine) + bytes(44)


def pe_header(machine):
    return b"MZ" + bytes(0x3a) + struct.pack("<I", 0x40) + b"PE\0\0" + \
        struct.pack("<H", machine) + bytes(18)


class LibraryOption(unittest.TestCase):
    """--lib names a file from the current folder, and the tool says why it is not this build's."""

    def setUp(self):
        # A name no 8-bit code page has whole: the path must go through as UTF-16.
        self.folder = tempfile.mkdtemp(prefix="касса ✓ ", dir=PROFILE)

    def full(self, name):
        return program_path(os.path.join(self.folder, name), WINDOWS)

    def test_a_bare_name_is_the_file_in_the_current_folder(self):
        name = os.path.basename(LIBRARY)
        shutil.copy(LIBRARY, self.folder)
        status, out, err = run("--lib", name, "call", "GetVersion", cwd=self.folder)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out.splitlines()[0], "Register 1, " + self.full(name))
        status, out, _ = run("--lib", name, "demo", cwd=self.folder)
        self.assertEqual(status, 0)
        self.assertTrue(out.splitlines()[0].endswith(", " + self.full(name)), out)

    def test_each_file_that_is_no_library_of_this_build_has_its_sentence(self):
        this = f"this vestrel-host is the {'Windows' if WINDOWS else 'Linux'} {BITS}-bit build"
        other_width = 96 - BITS
        fixtures = {
            "other-width": pe_header(0x14c if BITS == 64 else 0x8664) if WINDOWS
                           else elf_header(32, 3),
            "other-system": elf_header(64, 62) if WINDOWS else pe_header(0x8664),
            "other-processor": elf_header(64, 183) if not WINDOWS else pe_header(0xaa64),
            "text.txt": b"not a library\n",
            # This build's kind, but cut short: the system's loader says why.
            "broken": (pe_header(0x8664 if BITS == 64 else 0x14c) if WINDOWS
                       else elf_header(64, 62)) + bytes(300),
        }
        for name, content in fixtures.items():
            with open(os.path.join(self.folder, name), "wb") as file:
                file.write(content)
        library_name = os.path.basename(LIBRARY)
        cases = [
            ("missing", "there is no file " + self.full("missing")),
            (".", program_path(self.folder, WINDOWS) + " is a folder; the library in it would be " +
             self.full(library_name)),
            ("other-width", f"{self.full('other-width')} is a {other_width}-bit library and "
             f"{this}: load it with the {other_width}-bit build's vestrel-host"),
            ("other-system", f"{self.full('other-system')} is a "
             f"{'Linux' if WINDOWS else 'Windows'} library and {this}"),
            ("other-processor", f"{self.full('other-processor')} is a library for another "
             f"processor and {this}"),
            ("text.txt", f"{self.full('text.txt')} is not a library"),
            # A sentence, never a bare code.
            ("broken", re.compile(f"cannot load {re.escape(self.full('broken'))}: "
                                  r"[^(\s][^(]*\w[^(]*( \(error \d+\))?\n$")),
        ]
        # The other builds' own libraries, where the presets put them and they are built.
        builds = os.path.join(os.path.dirname(HOST), "..", "..")
        others = [("win32", "Vestrel32.dll", "is a 32-bit library and " if WINDOWS
                   else "is a Windows library and "),
                  ("win64", "Vestrel64.dll", "is a 64-bit library and " if WINDOWS
                   else "is a Windows library and "),
                  ("linux64", "libVestrel64.so", "is a Linux library and ")]
        for preset, name, sentence in others:
            built = os.path.realpath(os.path.join(builds, preset, "bin", name))
            # A Linux build loads the other Linux build's library: no case.
            if os.path.isfile(built) and (WINDOWS or preset != "linux64") and \
                    built != os.path.realpath(LIBRARY):
                cases.append((program_path(built, WINDOWS), program_path(built, WINDOWS) + " " + sentence + this))
        for typed, message in cases:
            with self.subTest(typed=typed):
                result = run("--lib", typed, "methods", cwd=self.folder)
                expect_one_line_failure(self, result, 1, message)


class Registers(unittest.TestCase):
    """Counters live in the user's folder and go on from run to run."""

    def test_each_run_goes_on_from_the_file(self):
        shift = run_json("--npp", "4", "call", "OpenShift")["params"]
        self.assertEqual((shift[3]["value"], shift[4]["value"]), (1, 1))
        documents = [run_json("call", "ProcessCheck", "int:4", "bool:false")["params"][3]["value"]
                     for _ in range(2)]
        self.assertEqual(documents, [2, 3])
        self.assertEqual(state(4), {"CurrentSmena": "1", "CurrentCheck": "3", "Status": "2"})

    def test_a_second_demo_numbers_on_from_the_first(self):
        first, second = run_json("--npp", "6", "demo"), run_json("--npp", "6", "demo")
        opened, closed = first[DEMO.index("OpenShift")], first[DEMO.index("CloseShift")]
        reopened = second[DEMO.index("OpenShift")]
        self.assertEqual((opened["params"][3]["value"], opened["params"][4]["value"]), (1, 1))
        self.assertEqual(closed["params"][4]["value"], 6)
        self.assertEqual((reopened["params"][3]["value"], reopened["params"][4]["value"]), (2, 7))

    @unittest.skipIf(WINDOWS, "Windows always sets APPDATA")
    def test_without_appdata_the_user_data_folder_made_when_missing(self):
        cases = [({"XDG_DATA_HOME": os.path.join(PROFILE, "xdg")}, "xdg"),
                 ({"XDG_DATA_HOME": "", "HOME": os.path.join(PROFILE, "home")},
                  os.path.join("home", ".local", "share"))]
        for env, folder in cases:
            with self.subTest(folder=folder):
                status, _, err = run("call", "Open", APPDATA="", **env)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(os.path.isfile(
                    os.path.join(PROFILE, folder, "1C", "1cv8", "Vestrel", "Vestrel_1.txt")))

    def test_a_file_that_cannot_be_written_fails_the_call_with_its_reason(self):
        # A folder where the file should be: no system lets it be replaced.
        os.makedirs(state_file(13))
        reason = r": Unable to write to .+Vestrel_13\.txt \(GetLastError code 2\)\n$"
        cases = [(["call", "OpenShift", "int:13"], "^vestrel-host: OpenShift returned false"),
                 (["--npp", "13", "call", "GetCurrentStatus"],
                  "^vestrel-host: cannot open register 13: Open returned false")]
        for args, failure in cases:
            with self.subTest(args=args):
                expect_one_line_failure(self, run(*args), 1, re.compile(failure + reason))


class Faults(unittest.TestCase):
    """fault and faults arm, list and clear the faults of a register."""

    def ok(self, *args):
        status, out, err = run(*args)
        self.assertEqual((status, err), (0, ""), args)
        return out

    def test_a_sale_fails_once_then_succeeds(self):
        self.assertEqual(self.ok("--npp", "3", "fault", "ProcessCheck", "Нет бумаги", "--times", "1"),
                         'register 3: ProcessCheck fails the next call with "Нет бумаги"\n')
        self.assertEqual(self.ok("faults", "--npp", "3").splitlines(),
                         ["register 3:", "  ProcessCheck  1  Нет бумаги"])
        expect_one_line_failure(self, run("--npp", "3", "call", "ProcessCheck"), 1,
                                "ProcessCheck returned false: Нет бумаги (GetLastError code 1)")
        # The key is gone, the section stays, and the receipt takes the first number.
        self.assertEqual(read_bytes(state_file(3)), b"[FAULTS]\r\n")
        self.assertEqual(self.ok("--npp", "3", "faults"), "register 3: no faults\n")
        retried = run_json("--npp", "3", "call", "ProcessCheck")
        self.assertEqual(retried["return"], {"kind": "bool", "value": True})
        self.assertEqual(retried["params"][3]["value"], 1)

    def test_every_call_fails_until_cleared(self):
        # By the Russian name in any letter case; register 1 when none is given.
        self.assertEqual(self.ok("fault", "открытьСМЕНУ", "Смена превысила 24 часа"),
                         'register 1: OpenShift fails every call with "Смена превысила 24 часа"\n')
        self.ok("fault", "PrintXReport", "Ошибка", "--times", "20")
        for _ in range(2):
            expect_one_line_failure(self, run("call", "OpenShift"), 1,
                                    "OpenShift returned false: Смена превысила 24 часа")
        # The file keeps the fault in the encoding it has: for a new one
        # Windows-1251 on Windows, UTF-8 on Linux.
        self.assertIn("OpenShift=Смена превысила 24 часа\r\n".encode(STATE_ENCODING),
                      read_bytes(state_file(1)))
        self.assertEqual(self.ok("fault", "--clear", "openshift"),
                         "register 1: removed\n  OpenShift  every  Смена превысила 24 часа\n")
        self.assertEqual(self.ok("fault", "--clear", "openshift"),
                         "register 1: there was no fault on OpenShift\n")
        self.assertEqual(self.ok("faults").splitlines(),
                         ["register 1:", "  PrintXReport  20  Ошибка"])
        self.assertEqual(run_json("call", "OpenShift")["return"]["value"], True)
        self.assertEqual(self.ok("fault", "--clear"), "register 1: removed\n  PrintXReport  20  Ошибка\n")
        self.assertEqual(self.ok("fault", "--clear"), "register 1: there were no faults\n")
        self.assertEqual(self.ok("faults"), "register 1: no faults\n")

    def test_clearing_or_listing_a_register_without_a_file_makes_none(self):
        self.assertEqual(self.ok("--npp", "77", "fault", "--clear"),
                         "register 77: there were no faults\n")
        self.assertEqual(self.ok("--npp", "77", "faults"), "register 77: no faults\n")
        self.assertFalse(os.path.exists(state_file(77)))

    def test_each_error_is_one_line_and_a_status(self):
        os.makedirs(state_file(14))
        armable = ("Open, DeviceTest, GetDataKKT, OperationFN, OpenShift, CloseShift, "
                   "ProcessCheck, ProcessCorrectionCheck, PrintTextDocument, CashInOutcome, "
                   "PrintXReport, GetCurrentStatus, ReportCurrentStatusOfSettlements, "
                   "OpenCashDrawer")
        cases = [
            (["fault", "NoSuchMethod", "x"], 2,
             '"NoSuchMethod" is not a method a fault can be armed on; nearest: '),
            (["fault", "ProcesChek", "x"], 2, "nearest: ProcessCheck, "),
            (["fault", "NoSuchMethod", "x"], 2, "; those are: " + armable),
            (["fault", "GetVersion", "x"], 2, "those are: " + armable),
            (["fault", "--clear", "ПолучитьНомерВерсии"], 2, "those are: " + armable),
            (["fault", "ProcessCheck"], 2, "fault needs a method name and a text"),
            (["fault", "ProcessCheck", ""], 2, "the text of a fault cannot be empty"),
            (["fault", "ProcessCheck", "two\nlines"], 2, "the text of a fault must be one line"),
            (["fault", "ProcessCheck", "5;x"], 2, '"5;x" would read as a count and a text'),
            (["fault", "ProcessCheck", "x", "--times", "0"], 2, "--times needs a whole number from 1 to"),
            (["fault", "ProcessCheck", "x", "--times"], 2, "--times needs a value"),
            (["fault", "--clear", "--times", "2"], 2, "--clear takes no --times"),
            (["fault", "--clear", "Open", "Close"], 2, "fault --clear takes at most a method"),
            (["faults", "Open"], 2, "faults takes no operands"),
            (["call", "GetVersion", "--times", "1"], 2, "--times is not an option of call"),
            (["--npp", "14", "fault", "Open", "x"], 1, "Unable to write to "),
        ]
        if WINDOWS:
            cases.append((["fault", "ProcessCheck", "日本"], 2,
                          "has a character the state file's encoding lacks"))
        for args, expected_status, message in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual(status, expected_status, err)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("vestrel-host: ") and err.endswith("\n"), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(message, err)


class Marking(unittest.TestCase):
    """marking arms the answers of a register's marking-code checks in its state file."""

    CODE = "0104601234567890215abcDEF\x1d93AbCd"

    def test_arming_listing_and_clearing(self):
        def ok(*args):
            status, out, err = run("--npp", "91", "marking", *args)
            self.assertEqual((status, err), (0, ""), args)
            return out

        self.assertEqual(ok(), "register 91: every code valid\n")
        self.assertFalse(os.path.exists(state_file(91)))
        shown = "0104601234567890215abcDEF<GS>93AbCd"
        # The raw code with its separator written either way, or in Base64: one key.
        self.assertEqual(ok("0104601234567890215abcDEF\\x1d93AbCd", "invalid"),
                         f"register 91: code {shown} answers invalid\n")
        base64 = __import__("base64").b64encode(self.CODE.encode()).decode()
        ok("--base64", base64, "pending", "3")
        ok("--gtin", "04601234567890", "fail", "Нет связи с ОИСМ")
        width = len("code " + shown) + 2
        self.assertEqual(ok(), f"register 91:\n  {'code ' + shown:{width}}pending 3\n"
                               f"  {'GTIN 04601234567890':{width}}fail Нет связи с ОИСМ\n")
        self.assertEqual(state(91, "MARKING"), {
            "CODE-" + self.CODE.encode().hex().upper(): "pending 3",
            "GTIN-04601234567890": "fail Нет связи с ОИСМ"})
        self.assertEqual(run_json("--npp", "91", "marking")["marking"][1],
                         {"key": "GTIN-04601234567890", "code": None, "gtin": "04601234567890",
                          "outcome": "fail Нет связи с ОИСМ"})
        self.assertEqual(ok("--clear", shown), f"register 91: removed\n  code {shown}  pending 3\n")
        self.assertEqual(ok("--clear"), "register 91: removed\n"
                                        "  GTIN 04601234567890  fail Нет связи с ОИСМ\n")
        self.assertEqual(ok("--clear"), "register 91: nothing was armed\n")

    def test_a_code_requested_in_one_process_is_confirmed_in_another(self):
        def call(cls, *args):
            return run_json("--npp", "93", "--class", cls, "call", *args)

        code = __import__("base64").b64encode(self.CODE.encode()).decode()
        call("TMyClass4", "OpenShift")
        call("TMyClass4", "OpenSessionRegistrationKM")
        request = call("TMyClass4", "RequestKM",
                       f'RequestKM=wstr:<RequestKM GUID="g-93" MarkingCode="{code}" PlannedStatus="1"/>')
        self.assertIn('CheckingResult="true"', request["params"][2]["value"])
        # Another process, another class: one session on the register.
        result = call("TMyClass3", "GetProcessingKMResult")
        self.assertIn('GUID="g-93" Result="true" ResultCode="15"', result["params"][1]["value"])
        self.assertEqual(result["params"][2]["value"], 0)
        self.assertTrue(call("TMyClass3", "ConfirmKM", "GUID=wstr:g-93", "ConfirmationType=int:0")["return"]["value"])
        sale = ('CheckPackage=wstr:<CheckPackage><Parameters OperationType="1"/><Positions>'
                '<FiscalString Name="Молоко" Quantity="1" PriceWithDiscount="90" AmountWithDiscount="90" '
                f'VATRate="none" MarkingCode="{code}"/></Positions><Payments Cash="90"/></CheckPackage>')
        call("TMyClass4", "ProcessCheck", sale)
        self.assertEqual(run("--npp", "93", "check")[:2], (0, ""))
        shown = self.CODE.replace("\x1d", "<GS>")
        self.assertEqual(run_json("--npp", "93", "tape")[-1]["positions"][0]["marking"],
                         {"markingCode": code, "code": shown, "check": "valid", "confirmed": True})
        # The receipt ended the session: the same code again was never checked in it.
        call("TMyClass4", "ProcessCheck", sale)
        status, out, _ = run("--npp", "93", "check")
        self.assertEqual((status, out), (1, 'document 3: position 1 "Молоко": marking code not checked\n'))

    def test_what_it_refuses(self):
        for args, message in [
            (["X"], "marking needs a code and an outcome"),
            (["X", "sold"], '"sold" is not an outcome; the outcomes are: valid, invalid, status, '
                            "offline, pending N or fail TEXT"),
            (["X", "pending", "many"], '"pending many" is not an outcome'),
            (["--gtin", "4601234567890", "valid"], "--gtin needs the 14 digits of a GTIN"),
            (["--base64", "not base64!", "valid"], "--base64 needs a code in Base64"),
            (["--base64", "YWI=", "--gtin", "04601234567890", "valid"], "not both"),
            (["--gtin", "04601234567890"], "marking needs an outcome"),
        ]:
            with self.subTest(args=args):
                expect_one_line_failure(self, run("--npp", "92", "marking", *args), 2, message)
        self.assertFalse(os.path.exists(state_file(92)))


class Rules(unittest.TestCase):
    """rules and shift-opened switch a register's rules and date its shift."""

    def ok(self, *args):
        status, out, err = run(*args)
        self.assertEqual((status, err), (0, ""), args)
        return out

    def table(self, *states):
        names = ["ShiftOrder", "ShiftLength", "ReceiptCheck", "ShiftCounters", "CashDrawer",
                 "MarkingCheck"]
        return "".join(f"  {name:16}{state}\n" for name, state in zip(names, states))

    def test_switching_rules_and_listing_them(self):
        self.assertEqual(self.ok("--npp", "61", "rules"), "register 61:\n" + self.table(*["off"] * 6))
        self.assertFalse(os.path.exists(state_file(61)))
        self.assertEqual(self.ok("--npp", "61", "rules", "on", "shiftorder", "ShiftCounters"),
                         "register 61:\n" + self.table("on", "off", "off", "on", "off", "off"))
        self.assertEqual(read_bytes(state_file(61)), b"[RULES]\r\nShiftOrder=1\r\nShiftCounters=1\r\n")
        self.assertEqual(run_json("--npp", "61", "rules"), {"register": 61, "rules": {
            "ShiftOrder": True, "ShiftLength": False, "ReceiptCheck": False, "ShiftCounters": True,
            "CashDrawer": False, "MarkingCheck": False}})
        self.assertEqual(self.ok("--npp", "61", "rules", "on"), "register 61:\n" + self.table(*["on"] * 6))
        self.assertEqual(self.ok("--npp", "61", "rules", "off", "SHIFTLENGTH"),
                         "register 61:\n" + self.table("on", "off", "on", "on", "on", "on"))
        self.assertEqual(self.ok("--npp", "61", "rules", "off"), "register 61:\n" + self.table(*["off"] * 6))

    def test_a_shift_under_the_rules(self):
        self.ok("--npp", "62", "rules", "on", "ShiftOrder", "ShiftLength", "ShiftCounters")
        expect_one_line_failure(self, run("call", "ProcessCheck", "int:62"), 1,
                                "ProcessCheck returned false: Смена не открыта (GetLastError code 4)")
        self.assertEqual(run_json("call", "OpenShift", "int:62")["params"][4]["value"], 1)
        self.assertEqual(self.ok("--npp", "62", "shift-opened", "-25"),
                         "register 62: the open shift opened at " + state(62)["ShiftOpened"] + "\n")
        before = read_bytes(state_file(62))
        expect_one_line_failure(self, run("call", "ProcessCheck", "int:62"), 1,
                                "ProcessCheck returned false: Смена превысила 24 часа (GetLastError code 5)")
        self.assertEqual(read_bytes(state_file(62)), before)
        self.assertEqual(run_json("--npp", "62", "shift-opened", "2026-01-01T09:30:00"),
                         {"register": 62, "shiftOpened": "2026-01-01T09:30:00"})
        self.ok("--npp", "62", "shift-opened", "-1")
        self.ok("--npp", "62", "rules", "on", "ReceiptCheck")
        sale = ('CheckPackage=wstr:<CheckPackage><Parameters OperationType="1"/><Positions>'
                '<FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="50" '
                'AmountWithDiscount="50" VATRate="none"/></Positions><Payments Cash="%s"/>'
                '</CheckPackage>')
        expect_one_line_failure(self, run("call", "ProcessCheck", "int:62", sale % "40"), 1,
                                "ProcessCheck returned false: Чек не принят: оплата 40.00 меньше "
                                "итога 50.00 (GetLastError code 6)")
        self.assertEqual(run_json("call", "ProcessCheck", "int:62", sale % "50")["params"][3]["value"], 2)
        # A fault the tester armed fails a call too, but is no finding.
        self.ok("--npp", "62", "fault", "ProcessCheck", "Нет бумаги", "--times", "1")
        self.assertEqual(run("call", "ProcessCheck", "int:62", sale % "50")[0], 1)
        # Each refusal by a rule is a finding under the rule's name, apart from the documents.
        status, out, _ = run("--json", "--npp", "62", "check")
        report = json.loads(out)
        self.assertEqual((status, report["findings"]), (1, 3))
        self.assertEqual([(r["method"], r["code"], [f["rule"] for f in r["findings"]])
                          for r in report["refused"]],
                         [("ProcessCheck", 4, ["ShiftOrder"]), ("ProcessCheck", 5, ["ShiftLength"]),
                          ("ProcessCheck", 6, ["ReceiptCheck"]), ("ProcessCheck", 1, [])])
        status, out, _ = run("--npp", "62", "check")
        self.assertEqual([line.split(" refused under ")[1].split(":")[0] for line in out.splitlines()],
                         ["ShiftOrder", "ShiftLength", "ReceiptCheck"])
        self.assertEqual(run("--npp", "62", "check", "--allow-refused"), (0, "", ""))
        # The journal shows each refused call's method, code and reason.
        refused = [line.split(None, 2)[2] for line in run("--npp", "62", "journal")[1].splitlines()
                   if line.split()[1:2] == ["refused"]]
        self.assertEqual([" ".join(r.split()) for r in refused], [
            "0 ProcessCheck 1 code 4: Смена не открыта", "1 ProcessCheck 1 code 5: Смена превысила 24 часа",
            "1 ProcessCheck 1 code 6: Чек не принят: оплата 40.00 меньше итога 50.00",
            "1 ProcessCheck 0 code 1: Нет бумаги"])
        closed = run_json("call", "CloseShift", "int:62")["params"][2]["value"]
        self.assertIn('NumberOfChecks="1" NumberOfDocuments="3"', closed)
        # No shift open: nothing to date.
        expect_one_line_failure(self, run("--npp", "62", "shift-opened", "-25"), 1,
                                "register 62 has no open shift")

    def test_cash_drawer_switched_on_in_a_shift_starts_from_its_archive(self):
        self.assertEqual(run_json("call", "OpenShift", "int:64")["params"][4]["value"], 1)
        self.ok("call", "CashInOutcome", "int:64", "Amount=double:100")
        self.ok("--npp", "64", "rules", "on", "CashDrawer")
        self.assertEqual(state(64)["ShiftCash"], "10000")
        before = read_bytes(state_file(64))
        short = "returned false: Недостаточно наличных в кассе (GetLastError code 7)"
        expect_one_line_failure(self, run("call", "CashInOutcome", "int:64", "Amount=double:-100.01"),
                                1, "CashInOutcome " + short)
        refund = ('CheckPackage=wstr:<CheckPackage><Parameters OperationType="2"/><Positions>'
                  '<FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="150" '
                  'AmountWithDiscount="150" VATRate="none"/></Positions><Payments Cash="150"/>'
                  '</CheckPackage>')
        expect_one_line_failure(self, run("call", "ProcessCheck", "int:64", refund), 1,
                                "ProcessCheck " + short)
        self.assertEqual(read_bytes(state_file(64)), before)
        self.ok("call", "CashInOutcome", "int:64", "Amount=double:-100")
        # Off, the drawer is no longer kept: the same return is made, and found.
        self.ok("--npp", "64", "rules", "off", "CashDrawer")
        self.assertNotIn("ShiftCash", state(64))
        self.assertEqual(run_json("call", "ProcessCheck", "int:64", refund)["params"][3]["value"], 2)
        status, out, _ = run("--json", "--npp", "64", "check")
        self.assertEqual(status, 1)
        report = json.loads(out)
        self.assertEqual([(d["kind"], [f["rule"] for f in d["findings"]]) for d in report["documents"]],
                         [("shift-open", []), ("cash", []), ("cash", []), ("receipt", ["cash-drawer"])])
        self.assertEqual([r["code"] for r in report["refused"]], [7, 7])

    def test_each_error_is_one_line_and_a_status(self):
        os.makedirs(state_file(63))
        rules = "the rules are: ShiftOrder, ShiftLength, ReceiptCheck, ShiftCounters, CashDrawer"
        time = "shift-opened needs a time YYYY-MM-DDTHH:MM:SS or -HOURS"
        cases = [
            (["rules", "on", "ShiftOrder", "Nope"], 2, '"Nope" is not a rule; nearest: '),
            (["rules", "on", "ShiftOrdr"], 2, '"ShiftOrdr" is not a rule; nearest: ShiftOrder, '),
            (["rules", "on", "ShiftOrder", "Nope"], 2, rules),
            # A time to come would switch ShiftLength off unseen.
            (["shift-opened", "2999-01-01T00:00:00"], 2, "shift-opened takes a time before now"),
            (["rules", "maybe"], 2, 'rules takes on or off and the rules to switch, not "maybe"'),
            (["shift-opened"], 2, "shift-opened needs TIME|-HOURS"),
            (["shift-opened", "-1", "-2"], 2, 'shift-opened takes at most 1 operand(s), got "-2"'),
            (["shift-opened", "yesterday"], 2, time + ', not "yesterday"'),
            (["shift-opened", "2026-02-29T10:00:00"], 2, time),
            (["shift-opened", "-1.5"], 2, time),
            (["--npp", "63", "rules", "on"], 1, "Unable to write to "),
        ]
        for args, expected_status, message in cases:
            with self.subTest(args=args):
                expect_one_line_failure(self, run(*args), expected_status, message)


class Settings(unittest.TestCase):
    """register and storage show and set a register's data and its storage's conditions."""

    def test_defaults_are_each_registers_own_and_a_key_set_is_kept(self):
        first, second = run_json("--npp", "71", "register")["register"], run_json("--npp", "72", "register")["register"]
        for key in ("INN", "KKTNumber", "FNSerialNumber", "KKTSerialNumber"):
            self.assertNotEqual(first[key], second[key], key)
        self.assertEqual((len(first["FNSerialNumber"]), len(first["KKTNumber"]), len(first["INN"])), (16, 16, 10))
        self.assertFalse(os.path.exists(state_file(71)), "showing makes no file")
        out = run("--npp", "71", "register", "CompanyName", "ООО «Ромашка»")[1]
        self.assertIn("  CompanyName                   ООО «Ромашка»\n", out)
        self.assertEqual(run_json("--npp", "71", "register")["register"]["CompanyName"], "ООО «Ромашка»")
        storage = run_json("--npp", "71", "storage", "BacklogDocumentsCounter", "3")["storage"]
        self.assertEqual(storage["BacklogDocumentsCounter"], "3")
        self.assertEqual(storage["FNError"], "false")
        run("--npp", "71", "storage", "FNValidityDate", "2027-06-30T00:00:00")
        self.assertEqual(run_json("--npp", "71", "storage")["storage"]["FNValidityDate"], "2027-06-30T00:00:00")

    def test_each_error_is_one_line_and_a_status(self):
        cases = [
            (["register", "Nope", "1"], 2, '"Nope" is not a key of register; the keys are: KKTNumber, '),
            (["storage", "Nope", "1"], 2, "the keys are: BacklogDocumentsCounter, BacklogDocumentFirstDateTime"),
            (["register", "INN"], 2, "register takes a key and its value"),
            (["register", "INN", "77O7"], 2, 'INN takes a number of digits, not "77O7"'),
            (["storage", "FNFail", "yes"], 2, 'FNFail takes true or false, not "yes"'),
            (["storage", "FNValidityDate", "2027-02-30T00:00:00"], 2, "FNValidityDate takes a time"),
        ]
        for args, expected_status, message in cases:
            with self.subTest(args=args):
                expect_one_line_failure(self, run("--npp", "73", *args), expected_status, message)
        self.assertFalse(os.path.exists(state_file(73)))


class Operator(unittest.TestCase):
    """operator and clock: a register that has not reached the operator for 31 days, lived through."""

    SALE = ('CheckPackage=wstr:<CheckPackage><Parameters OperationType="1"/><Positions>'
            '<FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="50" '
            'AmountWithDiscount="50" VATRate="none"/></Positions><Payments Cash="50"/></CheckPackage>')

    def ok(self, *args, npp="92"):
        status, out, err = run("--npp", npp, *args)
        self.assertEqual((status, err), (0, ""), args)
        return out

    def test_offline_for_31_days_then_online(self):
        self.assertEqual(self.ok("operator"), "register 92: the operator is online\n")
        self.ok("call", "--class", "TMyClass4", "OpenShift")
        self.assertEqual(self.ok("operator", "offline"), "register 92: the operator is offline\n")
        first = run_json("--npp", "92", "call", "--class", "TMyClass4", "ProcessCheck", self.SALE)
        self.ok("call", "--class", "TMyClass4", "ProcessCheck", self.SALE)
        made = ElementTree.fromstring(first["params"][3]["value"])[0].attrib
        shown = run_json("--npp", "92", "operator")
        self.assertEqual(shown["backlog"], {"count": 2, "firstNumber": int(made["CheckNumber"]),
                                            "firstDateTime": made["DateTime"]})
        self.assertIn("31 days ahead of the local time", self.ok("clock", "+31"))
        expect_one_line_failure(self, run("--npp", "92", "call", "--class", "TMyClass4", "ProcessCheck",
                                          self.SALE), 1,
                                "ProcessCheck returned false: ФН заблокирован: нет подтверждения ОФД 30 "
                                "дней (GetLastError code 10)")
        self.assertEqual(run_json("--npp", "92", "operator", "online")["confirmed"], 2)
        # The page: each document that waited, and its confirmation leading back to it.
        page = self.ok("tape", "--html", "-")
        self.assertEqual(page.count("ОЖИДАЕТ ПОДТВЕРЖДЕНИЯ ОФД"), 2)
        self.assertEqual(page.count("ПОДТВЕРЖДЕНИЕ ОФД\n"), 2)
        self.assertIn(f'<a href="#document-{made["CheckNumber"]}">', page)
        self.assertEqual(run_json("--npp", "92", "check")["unconfirmed"], 0)
        self.ok("call", "--class", "TMyClass4", "ProcessCheck", self.SALE)
        self.assertEqual(run_json("--npp", "92", "clock", "now")["offsetSeconds"], 0)

    def test_the_clock_set_and_moved(self):
        self.assertEqual(run_json("--npp", "93", "clock", "2030-01-01T00:00:00")["clock"][:16], "2030-01-01T00:00")
        moved = run_json("--npp", "93", "clock", "-1")
        self.assertEqual(moved["clock"][:10], "2029-12-31")
        self.assertTrue(self.ok("clock", "now", npp="93").endswith(", the local time\n"))

    def test_each_error_is_one_line_and_a_status(self):
        clock = "clock takes +DAYS, -DAYS, a time YYYY-MM-DDTHH:MM:SS or now"
        cases = [
            (["operator", "maybe"], 2, 'operator takes online or offline, not "maybe"'),
            (["operator", "online", "now"], 2, 'operator takes at most 1 operand(s), got "now"'),
            (["clock", "tomorrow"], 2, clock + ', not "tomorrow"'),
            (["clock", "+1.5"], 2, clock),
            (["clock", "2027-02-30T00:00:00"], 2, clock),
            (["clock", "9999-01-01T00:00:00"], 2, "clock moves at most 400 years from the local time"),
        ]
        for args, expected_status, message in cases:
            with self.subTest(args=args):
                expect_one_line_failure(self, run("--npp", "94", *args), expected_status, message)
        self.assertFalse(os.path.exists(state_file(94)))


class Demo(unittest.TestCase):
    def test_session_runs_in_order(self):
        status, out, err = run("demo")
        self.assertEqual((status, err), (0, ""))
        headings = [line.split()[0] for line in out.splitlines()[1:] if line[:1].isalpha()]
        self.assertEqual(headings, DEMO)
        self.assertIn("Драйвер Vestrel версии 1.0", out)

    def test_json_and_the_register_number(self):
        calls = run_json("--npp", "5", "demo")
        self.assertEqual([c["method"] for c in calls], DEMO)
        self.assertEqual(kinds_and_values(calls[3]["params"]), [("str", "NPP"), ("int", 5)])
        self.assertEqual(calls[4]["params"][0], {"position": 0, "name": "DeviceID",
                                                 "direction": "out", "kind": "str", "value": "5",
                                                 "written": True})
        # The subsystem passes Open's DeviceID back as a string of its own.
        for call in calls[5:]:
            self.assertEqual(call["params"][0], {"position": 0, "name": "DeviceID",
                                                 "direction": "in", "kind": "wstr", "value": "5",
                                                 "written": False}, call["method"])


class Classes(unittest.TestCase):
    """--class: the objects of revisions 3.x and 4.x through methods, call and demo."""

    def test_methods_name_every_parameter_of_each_class(self):
        listed = {}
        for name in ("TMyClass3", "TMyClass4"):
            with self.subTest(name=name):
                methods = run_json("methods", "--class", name)
                listed[name] = {m["name"]: m for m in methods}
                unnamed = [m["name"] for m in methods
                           if len(m["parameters"]) != m["params"] or
                           not all(p["name"] for p in m["parameters"])]
                self.assertEqual(unnamed, [])
                self.assertTrue(all(m["localizedName"] for m in methods))
        self.assertEqual(set(listed["TMyClass4"]) - set(listed["TMyClass3"]), ONLY_4)
        shapes = {name: [(p["name"], p["direction"]) for p in m["parameters"]]
                  for name, m in listed["TMyClass4"].items()}
        self.assertEqual(shapes["ConnectEquipment"], [
            ("DeviceID", "in/out"), ("EquipmentTypeName", "in"), ("XMLParameters", "in")])
        self.assertEqual(shapes["ProcessCorrectionCheck"], [
            ("DeviceID", "in"), ("Electronically", "in"), ("CheckPackage", "in"),
            ("DocumentOutputParameters", "out")])
        self.assertEqual(
            [p["name"] for p in listed["TMyClass3"]["ProcessCorrectionCheck"]["parameters"]],
            ["DeviceID", "CheckPackage", "DocumentOutputParameters"])
        status, out, err = run("methods", "--class", "TMyClass4")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out.splitlines()[0],
                         "Methods of TMyClass4 in " + program_path(LIBRARY, WINDOWS))
        self.assertRegex(out, r"\n      0 in/out DeviceID\n      1 in     EquipmentTypeName\n")

    def test_call_on_each_class_by_either_name(self):
        for name, revision in (("TMyClass3", 3004), ("TMyClass4", 4005)):
            with self.subTest(name=name):
                call = run_json("call", "--class", name, "ПолучитьРевизиюИнтерфейса")
                self.assertEqual((call["method"], call["return"]),
                                 ("GetInterfaceRevision", {"kind": "int", "value": revision}))
                call = run_json("--npp", "31", "call", "--class", name, "GetDataKKT")
                table = call["params"][1]
                self.assertEqual((table["name"], table["kind"]), ("TableParametersKKT", "wstr"))
                root = ElementTree.fromstring(table["value"])
                self.assertEqual(root.tag, "TableParametersKKT")
                self.assertEqual(len(root.get("FNSerialNumber")), 16)
        status, out, err = run("--npp", "31", "call", "--class", "TMyClass3", "GetLineLength")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Register 31, TMyClass3 in "), out)
        self.assertIn("1 LineLength  out  int   48", out)

    def test_an_unknown_class_names_those_the_library_offers(self):
        offered = "the library offers TMyClass, TMyClass3, TMyClass4"
        for args, message in [
                (["methods", "--class", "MyClass4"], "no class MyClass4; nearest: TMyClass4; " + offered),
                (["demo", "--class", "tmyclass3"], "no class tmyclass3; nearest: TMyClass3; " + offered),
                (["call", "GetVersion", "--class="], "--class needs a class name"),
                (["journal", "--class", "TMyClass4"], "--class is not an option of journal")]:
            with self.subTest(args=args):
                expect_one_line_failure(self, run(*args), 2, message)
        expect_one_line_failure(self, run("--json", "call", "--class", "X", "GetVersion"), 2,
                                "no class X; ", json_output=True)

    def demo(self, name, npp, **env):
        status, out, err = run("--json", "--npp", str(npp), "demo", "--class", name, **env)
        self.assertEqual((status, err), (0, ""))
        return json.loads(out)

    def check_outputs(self, calls):
        """Every text written is XML that parses, or none; the DeviceID handed out goes on."""
        for call in calls:
            for p in call["params"]:
                if p["written"] and p["kind"] == "wstr" and p["value"].startswith("<"):
                    ElementTree.fromstring(p["value"])
        handed = next(c for c in calls if c["method"] in ("Open", "ConnectEquipment"))
        device = handed["params"][0]["value"]
        later = calls[calls.index(handed) + 1:]
        self.assertTrue(all(c["params"][0]["value"] == device for c in later
                            if c["params"] and c["params"][0]["name"] == "DeviceID"))

    def test_demos_of_4x_and_3x_number_on_one_register(self):
        fours = self.demo("TMyClass4", 32)
        self.assertEqual([c["method"] for c in fours], DEMO_4)
        self.check_outputs(fours)
        threes = self.demo("TMyClass3", 32)
        self.assertEqual([c["method"] for c in threes], DEMO_3)
        self.check_outputs(threes)

        def documents(calls):
            outputs = [ElementTree.fromstring(c["params"][-1]["value"]).find("Parameters")
                       for c in calls if c["method"] in ("ProcessCheck", "ProcessCorrectionCheck")]
            return [(int(o.get("CheckNumber")), o.get("FiscalSign")) for o in outputs]

        numbers = [number for number, _ in documents(fours) + documents(threes)]
        self.assertEqual(numbers, sorted(set(numbers)))
        signs = [sign for _, sign in documents(fours) + documents(threes)]
        self.assertEqual(len(set(signs)), len(signs))
        self.assertTrue(all(len(sign) == 10 and sign.isdigit() for sign in signs), signs)
        journal = os.path.join(PROFILE, "1C", "1cv8", "Vestrel", "Vestrel_32.journal")
        with open(journal, encoding="utf-8") as f:
            revisions = [json.loads(line).get("revision") for line in f]
        self.assertEqual(set(revisions), {3004, 4005})

    @unittest.skipUnless(WINDOWS, "the ANSI code page is Windows'")
    def test_4x_outputs_do_not_depend_on_the_code_page(self):
        outputs = []
        for npp, locale in ((33, "ru_RU.UTF-8"), (34, "C.UTF-8")):
            calls = self.demo("TMyClass4", npp, LC_ALL=locale)
            table = next(c for c in calls if c["method"] == "GetDataKKT")["params"][1]
            outputs.append(ElementTree.fromstring(table["value"]).get("CompanyName"))
        self.assertEqual(outputs[0], outputs[1])
        self.assertRegex(outputs[0], "[А-Яа-я]")


class Archive(unittest.TestCase):
    """The register's archive as the library keeps it, and journal --clear."""

    def archive(self, number):
        path = os.path.join(PROFILE, "1C", "1cv8", "Vestrel", f"Vestrel_{number}.journal")
        with open(path, "rb") as f:
            return [json.loads(line) for line in f.read().decode("utf-8").splitlines()]

    def test_demo_leaves_a_record_per_document(self):
        run_json("--npp", "21", "demo")
        records = self.archive(21)
        self.assertEqual([(r["kind"], r.get("doc")) for r in records],
                         [("shift-open", 1), ("receipt", 2), ("receipt", 3), ("receipt", 4),
                          ("correction", 5), ("cash", None), ("shift-close", 6)])
        self.assertEqual(list(records[1]),
                         ["kind", "register", "time", "shift", "doc", "fiscalSign", "input"])
        self.assertTrue(all(r["register"] == 21 and r["shift"] == 1 for r in records))
        # The demo's documents are 8-bit texts.
        self.assertIn('CashierName="Иванова А. П."', records[0]["input"]["InputParameters"])
        self.assertEqual(records[3]["input"]["Electronically"], True)
        self.assertEqual(records[5]["input"]["Amount"], 1500)

    def test_16_bit_texts_and_reports(self):
        run_json("call", "PrintTextDocument", "int:22", "wstr:Итого\t«5»")
        run_json("call", "OperationFN", "int:22", "int:1", "wstr:")
        self.assertEqual([(r["kind"], r["input"]) for r in self.archive(22)],
                         [("text", {"DocumentPackage": "Итого\t«5»"}),
                          ("fn-operation", {"OperationType": 1, "ParametersFiscal": ""})])

    def test_clear_empties_the_register_named_only(self):
        for number in ("23", "24"):
            run_json("call", "ProcessCheck", "int:" + number)
        status, out, err = run("--npp", "23", "journal", "--clear")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Archive of register 23 emptied: "), out)
        self.assertTrue(out.endswith(" (1 record removed)\n"), out)
        self.assertEqual(self.archive(23), [])
        self.assertEqual([r["doc"] for r in self.archive(24)], [1])
        # The counters stay: the next receipt numbers on.
        run_json("call", "ProcessCheck", "int:23")
        self.assertEqual([r["doc"] for r in self.archive(23)], [2])
        # A register with no archive has nothing to clear.
        self.assertEqual(run_json("--npp", "25", "journal", "--clear")["records"], 0)
        self.assertEqual(run("journal", "--clear", "now")[0], 2)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="vestrel-host-test-") as PROFILE:
        ENV = environment(PROFILE)
        unittest.main(argv=sys.argv[:1], verbosity=2)
