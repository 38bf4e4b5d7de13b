"""vestrel-host's archive commands run as a user runs them, on a fixture
archive: journal and check (the tape has tape_cli_test.py).

Usage: archive_cli_test.py HOST FIXTURE [RUNNER...]
RUNNER is what the host is started through: for a Windows build, wine and a
launcher that hands the program the test's APPDATA.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree
from cli_support import program_path, profile_environment

HOST, FIXTURE, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3:]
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

    def test_check_junit_has_a_case_per_document_and_a_failure_per_finding(self):
        report = os.path.join(PROFILE, "check.xml")
        status, out, _ = run("check", "--junit", program_path(report, WINDOWS))
        self.assertEqual(status, 1)
        self.assertIn("document 19: ", out)
        suite = ElementTree.parse(report).getroot().find("testsuite")
        cases = suite.findall("testcase")
        self.assertEqual(len(cases), len(JOURNAL))
        self.assertEqual(suite.get("failures"), str(len(FINDINGS)))
        failed = {case.get("name"): [f.get("type") for f in case.findall("failure")]
                  for case in cases if case.findall("failure")}
        self.assertEqual(failed, {f"document {n}": rules for n, rules in RULES.items()})
        self.assertEqual(cases[1].findall("failure"), [])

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
