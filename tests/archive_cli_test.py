"""vestrel-host's archive commands run as a user runs them, on a fixture
archive: journal and check (the tape has tape_cli_test.py).

Usage: archive_cli_test.py HOST FIXTURE [RUNNER...]
RUNNER is what the host is started through: for a Windows build, wine and a
launcher that hands the program the test's APPDATA.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

from cli_support import junit_reader, program_path, profile_environment

HOST, FIXTURE, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3:]
junitparser = junit_reader()
WINDOWS = HOST.endswith(".exe")

with open(FIXTURE, encoding="utf-8") as fixture_file:
    FIXTURE_LINES = fixture_file.read().split("\n")
# The fixture ends in a line cut short, as a crash leaves it.
WHOLE_LINES = FIXTURE_LINES[:-1]

# Per document of the fixture: kind, number, total, its findings.
FINDINGS = {
    19: ['position 1 "Кефир": 2 × 30.00 = 60.00, not 59.00'],
    20: ["payments 50.00 do not cover the total 100.00"],
    21: ["non-cash payments 350.00 beyond the total 300.00"],
    22: ['position 1 "Сахар": VAT 18.00 does not follow from rate "20" (15.00)'],
    23: ["position 1: empty name", 'position 2 "Соль": quantity "0" is not above zero'],
    24: ["not well-formed XML: unterminated element <Positions> at byte 93"],
    26: ["receipt while no shift was open"],
}
JOURNAL = [  # kind, number, operation, total signed as the summaries sign it
    ("shift-open", "14", "", ""), ("receipt", "15", "sale", "165.00"),
    ("receipt", "16", "sale", "364.00"), ("receipt", "17", "sale return", "-45.00"),
    ("correction", "18", "sale", "10.00"), ("cash", "", "cash in", "1500.00"),
    ("cash", "", "cash out", "-200.50"), ("receipt", "19", "sale", "59.00"),
    ("receipt", "20", "sale", "100.00"), ("receipt", "21", "sale", "300.00"),
    ("receipt", "22", "sale", "90.00"), ("receipt", "23", "sale", "10.00"),
    ("receipt", "24", "", ""), ("x-report", "", "", ""), ("text", "", "", ""),
    ("fn-operation", "", "", ""), ("settlements", "", "", ""), ("shift-close", "25", "", ""),
    ("receipt", "26", "sale", "45.00"),
]
RULES = {19: ["amount"], 20: ["payments-short"], 21: ["non-cash-over"], 22: ["vat"],
         23: ["name", "quantity"], 24: ["xml"], 26: ["no-shift"]}
def install(profile, number, lines):
    folder = os.path.join(profile, "1C", "1cv8", "Vestrel")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"Vestrel_{number}.journal"), "w", encoding="utf-8",
              newline="\n") as archive:
        archive.write("\n".join(lines))


def run(*args):
    """Status, stdout and stderr; both streams must be UTF-8."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(RUNNER + [HOST, *args], stdout=out, stderr=err, env=ENV,
                                stdin=subprocess.DEVNULL, timeout=120).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read().decode("utf-8"), err.read().decode("utf-8")


class ArchiveCommands(unittest.TestCase):
    def test_journal_has_a_row_per_whole_record(self):
        status, out, err = run("journal")
        self.assertEqual((status, err), (0, ""))
        lines = out.splitlines()
        self.assertEqual(lines[0].split(),
                         ["time", "kind", "number", "shift", "operation", "total", "findings"])
        rows = []
        for line in lines[1:]:
            self.assertEqual(line[:19], line.split()[0])
            kind, number, shift, operation, total, findings = (
                line[21:33].strip(), line[33:39].strip(), line[39:46].strip(),
                line[48:64].strip(), line[64:78].strip(), line[78:].strip())
            self.assertEqual(shift, "3")
            rows.append((kind, number, operation, total, int(findings)))
        expected = [(kind, number, operation, total, len(FINDINGS.get(int(number or 0), [])))
                    for kind, number, operation, total in JOURNAL]
        self.assertEqual(rows, expected)

    def test_journal_json_gives_the_records_as_stored(self):
        status, out, err = run("--json", "journal")
        self.assertEqual((status, err), (0, ""))
        records = json.loads(out)
        readings = [record.pop("reading") for record in records]
        self.assertEqual(records, [json.loads(line) for line in WHOLE_LINES])
        # Byte for byte: each stored line stands in the array as it was, its
        # reading added last.
        for line in WHOLE_LINES:
            self.assertIn(line[:-1] + ',"reading":{', out)
        # Each reading as check --json gives the document.
        documents = json.loads(run("--json", "check")[1])["documents"]
        self.assertEqual([r for r in readings if "method" not in r], documents)

    def test_check_lists_every_finding_and_fails(self):
        status, out, err = run("check")
        self.assertEqual((status, err), (1, ""))
        expected = [f"document {number}: {finding}"
                    for number, findings in FINDINGS.items() for finding in findings]
        self.assertEqual(out.splitlines(), expected)

    def test_check_of_a_clean_register_passes(self):
        self.assertEqual(run("--npp", "2", "check"), (0, "", ""))

    def test_check_json_gives_every_document_with_its_findings(self):
        status, out, err = run("check", "--json")
        self.assertEqual((status, err), (1, ""))
        report = json.loads(out)
        self.assertEqual(report["findings"], sum(len(f) for f in FINDINGS.values()))
        self.assertEqual(report["refused"], [])
        documents = report["documents"]
        self.assertEqual([(d["kind"], str(d["doc"] or "")) for d in documents],
                         [(kind, number) for kind, number, _, _ in JOURNAL])
        by_number = {d["doc"]: d for d in documents if d["doc"]}
        self.assertEqual(by_number[15], {
            "doc": 15, "kind": "receipt", "shift": 3, "time": "2026-12-21T09:05:10",
            "operation": "sale", "direction": 1, "total": 165.0, "paid": 200.0, "change": 35.0,
            "fiscalSign": "00010101",
            "positions": [{"name": "Хлеб ржаной", "quantity": 1, "price": 45.0, "amount": 45.0,
                           "vatRate": "10", "vat": 4.09},
                          {"name": "Молоко 3,2%", "quantity": 2, "price": 60.0, "amount": 120.0,
                           "vatRate": "20", "vat": 20.0}],
            "payments": {"Cash": 200.0}, "vat": [{"rate": "10", "amount": 4.09},
                                                 {"rate": "20", "amount": 20.0}],
            "findings": []})
        for number, rules in RULES.items():
            findings = by_number[number]["findings"]
            self.assertEqual([f["rule"] for f in findings], rules, number)
            self.assertEqual([f["text"] for f in findings], FINDINGS[number], number)
        self.assertEqual([f["position"] for f in by_number[23]["findings"]], [1, 2])
        self.assertEqual(by_number[20]["findings"][0]["position"], None)

    def test_check_junit_has_a_case_per_document_and_one_failure_with_its_findings(self):
        report = os.path.join(PROFILE, "check.xml")
        status, out, _ = run("check", "--junit", program_path(report, WINDOWS))
        self.assertEqual(status, 1)
        self.assertIn("document 19: ", out)
        # As a maintained JUnit reader reads it.
        xml = junitparser.JUnitXml.fromfile(report)
        suites = list(xml)
        self.assertEqual(len(suites), 1)
        cases = list(suites[0])
        self.assertEqual(len(cases), len(JOURNAL))
        self.assertEqual((suites[0].tests, suites[0].failures, suites[0].errors),
                         (len(JOURNAL), len(FINDINGS), 0))
        self.assertEqual((xml.tests, xml.failures), (len(JOURNAL), len(FINDINGS)))
        names = [case.name for case in cases]
        self.assertEqual(len(set(names)), len(names), names)
        self.assertEqual(names[5:7], ["cash at 2026-12-21T10:10:00", "cash at 2026-12-21T10:15:00"])
        self.assertTrue(all(case.time is not None and case.time >= 0 for case in cases))
        failed = {}
        for case in cases:
            self.assertLessEqual(len(case.result), 1, case.name)
            for result in case.result:
                self.assertIsInstance(result, junitparser.Failure)
                failed[case.name] = (result.type.split(), result.message)
        number = lambda name: int(name.split()[1])
        self.assertEqual({number(n): rules for n, (rules, _) in failed.items()}, RULES)
        self.assertEqual({number(n): message for n, (_, message) in failed.items()},
                         {n: "; ".join(f) for n, f in FINDINGS.items()})

    def test_check_cannot_pass_by_mistake(self):
        """A file that is no archive, a register without one, a report that
        cannot be written: status 2, and no report left from before."""
        state = os.path.join(PROFILE, "Vestrel_1.txt")
        package = os.path.join(PROFILE, "receipt.xml")
        binary = os.path.join(PROFILE, "binary")
        with open(state, "w", newline="\r\n") as f:
            f.write("[MAIN]\nCurrentSmena=3\n")
        with open(package, "w") as f:
            f.write('<CheckPackage><Parameters OperationType="1"/></CheckPackage>')  # no line end
        with open(binary, "wb") as f:
            f.write(b"\x7fELF\x02\x01\x01\x00\n\x00\x01")
        with open(os.path.join(PROFILE, "records-then-text"), "w") as f:
            f.write("\n".join(WHOLE_LINES[:2] + ["", "# notes", ""]))
        cases = [(state, 1, '"[MAIN]\\x0d"'), (package, 1, '"<CheckPackage><Parameter..."'),
                 (binary, 1, '"\\x7fELF\\x02\\x01\\x01\\x00"'),
                 (os.path.join(PROFILE, "records-then-text"), 4, '"# notes"')]
        for path, line, shown in cases:
            for command in ("check", "journal", "tape"):
                with self.subTest(path=path, command=command):
                    status, out, err = run(command, "--archive", program_path(path, WINDOWS))
                    self.assertEqual(status, 2)
                    if line == 1:  # else the tape has printed the records before, as it reads
                        self.assertEqual(out, "")
                    self.assertEqual(err, f"vestrel-host: not an archive: {program_path(path, WINDOWS)} "
                                          f"line {line}: {shown} is no record of an archive\n")
        # A record cut short by a kill at the end is still left out.
        self.assertEqual(run("check", "--archive", program_path(FIXTURE, WINDOWS))[0], 1)

        report = os.path.join(PROFILE, "stale.xml")
        self.assertEqual(run("check", "--junit", program_path(report, WINDOWS))[0], 1)
        for args in (["--npp", "7"], ["--archive", program_path(state, WINDOWS)]):
            with self.subTest(args=args):
                status, _, err = run("check", *args, "--junit", program_path(report, WINDOWS))
                self.assertEqual(status, 2)
                xml = junitparser.JUnitXml.fromfile(report)
                self.assertEqual((xml.tests, xml.errors, xml.failures), (1, 1, 0))
                result = list(list(xml)[0])[0].result[0]
                self.assertIsInstance(result, junitparser.Error)
                self.assertEqual(result.message, err.removeprefix("vestrel-host: ").rstrip("\n"))
        missing = program_path(os.path.join(PROFILE, "no-folder", "check.xml"), WINDOWS)
        status, _, err = run("check", "--junit", missing)
        self.assertEqual(status, 2)
        self.assertRegex(err, "^vestrel-host: cannot write " + re.escape(missing) + ": .+\n$")
        self.assertFalse(os.path.exists(os.path.join(PROFILE, "no-folder")))
        # Under --json the failure says what applies to a reader: the error.
        status, out, err = run("--json", "check", "--archive", program_path(package, WINDOWS))
        self.assertEqual((status, json.loads(out)), (2, {"error": err[len("vestrel-host: "):-1]}))

    def test_part_of_the_archive(self):
        journal_rows = lambda out: [line.split()[1:3] for line in out.splitlines()[1:]]
        cases = [  # arguments, journal's (kind, number) rows, check's status and findings' documents
            (["--doc", "19"], [["receipt", "19"]], 1, [19]),
            (["--doc", "15"], [["receipt", "15"]], 0, []),
            (["--last", "2"], [["shift-close", "25"], ["receipt", "26"]], 1, [26]),
            (["--shift", "3", "--last", "1"], [["receipt", "26"]], 1, [26]),
            (["--last", "100"], [[kind, number or "3"] for kind, number, _, _ in JOURNAL], 1,
             list(FINDINGS)),
        ]
        for args, rows, status, documents in cases:
            with self.subTest(args=args):
                code, out, err = run("journal", *args)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(journal_rows(out), [list(r) for r in rows])
                code, out, err = run("check", *args)
                self.assertEqual((code, err), (status, ""))
                self.assertEqual(sorted({int(line.split()[1].rstrip(":")) for line in out.splitlines()}),
                                 documents)
        # What takes nothing says so: check with 2, the others with 1.
        for command, status in (("check", 2), ("journal", 1), ("tape", 1)):
            code, out, err = run(command, "--doc", "99")
            self.assertEqual((code, out), (status, ""), command)
            self.assertIn("has no document 99", err)
        self.assertEqual(run("journal", "--shift", "4")[0], 1)
        self.assertEqual(run("journal", "--last", "0")[0], 2)

    def test_archive_option_reads_any_file(self):
        fixture = program_path(FIXTURE, WINDOWS)
        self.assertEqual(run("--npp", "2", "check", "--archive", fixture), run("check"))
        self.assertEqual(run("--archive", fixture, "journal"), run("journal"))
        self.assertEqual(run("tape", "--archive", fixture), run("tape"))
        status, out, err = run("check", "--archive", program_path(os.path.join(PROFILE, "none"), WINDOWS))
        self.assertEqual((status, out), (2, ""))
        self.assertIn("none does not exist", err)

    @unittest.skipIf(WINDOWS, "wine shows a Linux link as the file it leads to")
    def test_a_link_or_a_fifo_is_no_archive(self):
        folder = os.path.join(PROFILE, "1C", "1cv8", "Vestrel")
        victim = os.path.join(PROFILE, "victim.log")
        with open(victim, "w") as file:
            file.write("{}\n")
        os.symlink(victim, os.path.join(folder, "Vestrel_8.journal"))
        os.mkfifo(os.path.join(folder, "Vestrel_9.journal"))
        for number, reason in (("8", "it is a link"), ("9", "it is not a regular file")):
            for args, status in ((["journal"], 1), (["check"], 2), (["tape"], 1),
                                 (["journal", "--clear"], 1)):
                code, out, err = run("--npp", number, *args)
                self.assertEqual((code, out), (status, ""), args)
                self.assertIn(f"Vestrel_{number}.journal: {reason}", err)
        with open(victim) as file:
            self.assertEqual(file.read(), "{}\n")

    def test_failures(self):
        status, out, err = run("--npp", "7", "journal")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("Vestrel_7.journal", err)
        # check tells a register without an archive from one with findings.
        status, out, err = run("--npp", "7", "check")
        self.assertEqual((status, out), (2, ""))
        self.assertIn("Vestrel_7.journal", err)
        for args in (["journal", "--html", "x.html"], ["tape", "--html"], ["check", "extra"],
                     ["tape", "--junit", "x.xml"], ["call", "Open", "--archive", "x"],
                     ["check", "--archive"]):
            self.assertEqual(run(*args)[0], 2, args)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as PROFILE:
        install(PROFILE, 1, FIXTURE_LINES)
        install(PROFILE, 2, WHOLE_LINES[:3] + [""])
        ENV = profile_environment(PROFILE, WINDOWS)
        unittest.main(argv=[sys.argv[0]])
