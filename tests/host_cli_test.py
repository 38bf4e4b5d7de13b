"""vestrel-host run as a user runs it: its commands, its arguments, its JSON
output, the registers it keeps on disk and its failures.

Usage: host_cli_test.py HOST FAULTY_LIBRARY [RUNNER...]
RUNNER is what the host is started through: for a Windows build, wine and a
launcher that hands the program the test's APPDATA.
"""
import configparser
import json
import os
import subprocess
import sys
import tempfile
import unittest

HOST, FAULTY, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3:]
WINDOWS = HOST.endswith(".exe")
# A library that loads but is no add-in.
NOT_AN_ADDIN = "kernel32.dll" if WINDOWS else "libm.so.6"

DEMO = ["GetVersion", "GetDescription", "GetParameters", "SetParameter", "Open",
        "GetDataKKT", "OpenShift", "ProcessCheck", "ProcessCheck", "ProcessCheck",
        "ProcessCorrectionCheck", "CashInOutcome", "GetCurrentStatus", "CloseShift",
        "GetCurrentStatus", "Close"]


def program_path(path):
    # Wine maps drive Z: to the Unix root.
    return "Z:" + path.replace("/", "\\") if WINDOWS else path


def environment(profile):
    env = dict(os.environ)
    env.pop("FAULTY_ADDIN", None)
    if WINDOWS:
        # Wine takes the ANSI code page from the Unix locale: a Russian Windows.
        env.update(LC_ALL="ru_RU.UTF-8", VESTREL_TEST_APPDATA=program_path(profile))
    else:
        env.update(APPDATA=profile, HOME=profile, XDG_DATA_HOME=profile)
    return env


def run(*args, **env):
    """Status, stdout and stderr; both streams must be UTF-8."""
    # Files, not pipes: a wineserver that the run starts keeps a pipe open
    # until it quits, seconds later.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(RUNNER + [HOST, *args], stdout=out, stderr=err,
                                env={**ENV, **env}, stdin=subprocess.DEVNULL,
                                timeout=120).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read().decode("utf-8"), err.read().decode("utf-8")


def run_json(*args):
    status, out, err = run("--json", *args)
    if status != 0:
        raise AssertionError(f"{args}: status {status}: {err}")
    return json.loads(out)


def kinds_and_values(params):
    return [(p["kind"], p["value"]) for p in params]


class Methods(unittest.TestCase):
    def test_table_has_a_row_per_method(self):
        status, out, err = run("methods")
        self.assertEqual((status, err), (0, ""))
        rows = [line.split() for line in out.splitlines()[1:]]
        self.assertEqual(len(rows), 23)
        self.assertEqual(rows[0], ["0", "GetVersion", "ПолучитьНомерВерсии", "0", "yes"])
        self.assertEqual(rows[14], ["14", "ProcessCheck", "СформироватьЧек", "7", "yes"])

    def test_json_gives_numbers_names_counts(self):
        methods = run_json("methods")
        self.assertEqual([m["number"] for m in methods], list(range(23)))
        self.assertTrue(all(m["returnsValue"] for m in methods))
        self.assertEqual(methods[19], {"number": 19, "name": "GetCurrentStatus",
                                       "localizedName": "ПолучитьТекущееСостояние",
                                       "params": 5, "returnsValue": True})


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
        self.assertTrue(all(p["written"] for p in call["params"]))

    def test_arguments_of_each_kind_reach_the_call_unchanged(self):
        # These methods neither read nor write a parameter: what was passed comes back.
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
            (["call", "--npp", "-3", "GetParameter", "wstr:NPP"], {"kind": "int", "value": -3}),
            # Letter case counts: the return value stays as the host passed it.
            (["--npp", "7", "call", "GetParameter", "str:npp"], {"kind": "empty", "value": None}),
            # Every run is a new driver object.
            (["call", "GetParameter", "str:NPP"], {"kind": "int", "value": 0}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run_json(*args)["return"], expected)

    def test_table_shows_the_return_and_the_written_positions(self):
        status, out, err = run("call", "GetLineLength", "int:5")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([line.split() for line in out.splitlines()],
                         [["GetLineLength", "(ПолучитьШиринуСтроки)"],
                          ["return", "bool", "true"], ["1", "int", "48"]])

    def test_a_document_goes_on_under_its_value_column(self):
        status, out, _ = run("call", "GetDataKKT")
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertEqual(lines[2].split(maxsplit=2),
                         ["1", "str", '<?xml version="1.0" encoding="UTF-8"?>'])
        column = lines[2].index("<?xml")
        self.assertEqual(lines[3], " " * column + "<Parameters")
        self.assertIn(" " * column + 'OrganizationName="Моя организация"', lines)
        self.assertEqual(lines[-1], " " * column + "/>")

    def test_library_option(self):
        methods = run_json("--lib", program_path(FAULTY), "methods")
        self.assertEqual([m["name"] for m in methods], ["Refuse", "Leak"])


class Failures(unittest.TestCase):
    def test_each_failure_is_one_line_on_stderr_and_a_status(self):
        missing = program_path(os.path.join(tempfile.gettempdir(), "no-such-dir", "Vestrel.dll"))
        faulty = program_path(FAULTY)
        cases = [
            (["call", "NoSuchMethod"], 1, "no method NoSuchMethod"),
            (["--json", "call", "NoSuchMethod"], 1, "no method NoSuchMethod"),
            (["--lib", missing, "methods"], 1, "cannot load " + missing),
            (["--lib", faulty, "call", "Refuse"], 1, "Refuse returned false"),
            (["--json", "--lib", faulty, "call", "Leak"], 1, "host memory: 1 block(s) still live"),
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
            (["call"], 2, "call needs a method name"),
            ([], 2, "no command"),
            (["frobnicate"], 2, 'unknown command "frobnicate"'),
            (["methods", "GetVersion"], 2, "methods takes no operands"),
            (["--verbose", "methods"], 2, "unknown option --verbose"),
            (["--npp", "one", "demo"], 2, '--npp needs a 32-bit integer, not "one"'),
            (["methods", "--lib"], 2, "--lib needs a value"),
            (["--lib", "", "methods"], 2, "--lib needs a path"),
        ]
        if WINDOWS:
            cases.append((["call", "SetParameter", "str:日本"], 2, "Windows-1251 lacks"))
        for args, expected_status, message, *env in cases:
            with self.subTest(args=args, env=env):
                status, out, err = run(*args, **(env[0] if env else {}))
                self.assertEqual(status, expected_status, err)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("vestrel-host: ") and err.endswith("\n"), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(message, err)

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


class Registers(unittest.TestCase):
    """Counters live in the user's folder and go on from run to run."""

    def state_file(self, number):
        return os.path.join(PROFILE, "1C", "1cv8", "Vestrel", f"Vestrel_{number}.txt")

    def test_each_run_goes_on_from_the_file(self):
        shift = run_json("call", "OpenShift", "int:4")["params"]
        self.assertEqual((shift[3]["value"], shift[4]["value"]), (1, 1))
        documents = [run_json("call", "ProcessCheck", "int:4", "bool:false")["params"][3]["value"]
                     for _ in range(2)]
        self.assertEqual(documents, [2, 3])
        state = configparser.ConfigParser()
        state.optionxform = str
        state.read(self.state_file(4), encoding="ascii")
        self.assertEqual(dict(state["MAIN"]),
                         {"CurrentSmena": "1", "CurrentCheck": "3", "Status": "2"})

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
                    os.path.join(PROFILE, folder, "1C", "1cv8", "Vestrel", "Vestrel_0.txt")))

    def test_a_file_that_cannot_be_written_fails_the_call(self):
        # A folder where the file should be: no system lets it be replaced.
        os.makedirs(self.state_file(13))
        status, out, err = run("call", "OpenShift", "int:13")
        self.assertEqual((status, out, err), (1, "", "vestrel-host: OpenShift returned false\n"))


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
        for call in calls[5:]:
            self.assertEqual(call["params"][0], {"position": 0, "kind": "int", "value": 5,
                                                 "written": False}, call["method"])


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
        self.assertEqual(self.archive(23), [])
        self.assertEqual([r["doc"] for r in self.archive(24)], [1])
        # The counters stay: the next receipt numbers on.
        run_json("call", "ProcessCheck", "int:23")
        self.assertEqual([r["doc"] for r in self.archive(23)], [2])
        # A register with no archive has nothing to clear.
        self.assertEqual(run_json("--npp", "25", "journal", "--clear")["cleared"], True)
        self.assertEqual(run("journal", "--clear", "now")[0], 2)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="vestrel-host-test-") as PROFILE:
        ENV = environment(PROFILE)
        unittest.main(argv=sys.argv[:1], verbosity=2)
