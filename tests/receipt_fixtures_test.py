"""Receipt packages in the spelling of each revision of the driver interface,
checked as a user runs vestrel-host: each clean package raises no finding and
gives its totals, a copy with one mistake raises exactly that mistake's rule,
and the tape shows what the model does not read.

Usage: receipt_fixtures_test.py HOST PACKAGES [RUNNER...]
PACKAGES is the folder of the packages; RUNNER is what the host is started
through (for a Windows build, wine and a launcher).
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree
from cli_support import program_path, profile_environment

HOST, PACKAGES, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3:]
WINDOWS = HOST.endswith(".exe")

# Per package: the record's kind, the operation, total, paid and change, by hand.
CLEAN = {
    "r2-sale": ("receipt", "sale", 180.90, 180.90, 0),
    "r2-return": ("receipt", "sale return", 364, 364, 0),
    "r24-sale": ("receipt", "sale", 663.39, 663.39, 0),
    "r24-advance": ("receipt", "sale", 12000, 12000, 0),
    "r24-correction": ("correction", "sale", 1500, 1500, 0),
    "r3-sale": ("receipt", "sale", 3027.21, 3027.21, 0),
    "r3-purchase": ("receipt", "purchase", 2309.20, 2309.20, 0),
    "r3-purchase-return": ("receipt", "purchase return", 184, 200, 16),
    "r3-credit": ("receipt", "sale", 45000, 45000, 0),
    "r4-correction": ("correction", "sale", 488, 488, 0),
}

# A copy of a package with one mistake, and the one rule it must raise.
MISTAKES = [
    ("r2-sale", 'Amount="91"', 'Amount="90"', "amount"),
    ("r2-sale", 'Name="Молоко 3,2%"', 'Name=""', "name"),
    ("r2-sale", 'Quantity="2"', 'Quantity="2e15"', "range"),
    ("r2-return", 'Quantity="0.455"', 'Quantity="0"', "quantity"),
    ("r24-sale", 'TaxSum="48.33"', 'TaxSum="48.34"', "vat"),
    ("r24-sale", 'Cash="200"', 'Cash="199.99"', "payments-short"),
    ("r24-advance", 'Tax="20/120"', 'Tax="20"', "vat-prepayment"),
    ("r24-correction", ' PaymentType="1"', "", "operation"),
    ("r3-sale", 'ElectronicPayment="2000"', 'ElectronicPayment="3027.21"', "non-cash-over"),
    ("r3-sale", 'VATRate="10"', 'VATRate="12"', "vat"),
    ("r3-sale", "</CheckPackage>", "</CheckPackag>", "xml"),
    ("r3-purchase", 'Cash="2309.20"', 'Cash="1e20"', "range"),
    ("r3-purchase-return", ' OperationType="4"', "", "operation"),
    ("r3-credit", 'OperationType="1"', 'OperationType="7"', "operation"),
    ("r4-correction", 'VATRate="22/122"', 'VATRate="22"', "vat-prepayment"),
]

# What the model reads itself; every other attribute is shown as it stands.
READ = {"Name", "Quantity", "Price", "PriceWithDiscount", "Amount", "AmountWithDiscount",
        "SumWithDiscount", "Tax", "VATRate", "VATAmount", "TaxSum", "PaymentMethod",
        "SignMethodCalculation", "OperationType", "PaymentType", "Cash", "ElectronicPayment",
        "CashLessType1", "CashLessType2", "CashLessType3", "AdvancePayment", "Credit",
        "CashProvision", "PrePayment", "PostPayment", "Barter", "BarcodeType", "Barcode",
        "Type", "Value", "ValueBase64", "MarkingCode"}


def package(name):
    with open(os.path.join(PACKAGES, name + ".xml"), encoding="utf-8") as file:
        return file.read()


class Archive:
    """Records as the driver writes them, numbered as it numbers them."""

    def __init__(self):
        self.lines, self.document, self.shift = [], 0, 0

    def add(self, kind, inputs, numbered=True):
        record = {"kind": kind, "register": 1, "time": "2026-12-21T10:00:00", "shift": self.shift}
        if numbered:
            self.document += 1
            record["doc"] = self.document
        if kind in ("receipt", "correction"):
            record["fiscalSign"] = "00010101"
        record["input"] = inputs
        self.lines.append(json.dumps(record, ensure_ascii=False, separators=(",", ":")))
        return self.document

    def open(self):
        self.shift += 1
        return self.add("shift-open", {"InputParameters": None})

    def close(self):
        return self.add("shift-close", {"InputParameters": None})

    def checked(self, xml):
        """Each marked position's code requested and confirmed first, as an application does."""
        try:
            positions = ElementTree.fromstring(xml).iter("FiscalString")
        except ElementTree.ParseError:
            return
        for number, element in enumerate(positions):
            if not element.get("MarkingCode"):
                continue
            guid = f"g{self.document}-{number}"
            for kind, members in (("km-request", {"outcome": "valid"}), ("km-confirm", {"confirmation": 0})):
                self.lines.append(json.dumps(
                    {"kind": kind, "register": 1, "time": "2026-12-21T10:00:00", "shift": self.shift,
                     "guid": guid, "markingCode": element.get("MarkingCode"), **members, "input": {}}))

    def receipt(self, kind, xml):
        self.checked(xml)
        if kind == "receipt":
            return self.add(kind, {"Electronically": False, "CheckPackage": xml})
        return self.add(kind, {"CheckCorrectionPackage": xml})

    def cash(self, amount):
        return self.add("cash", {"InputParameters": None, "Amount": amount}, numbered=False)

    def write(self, path):
        with open(path, "w", encoding="utf-8", newline="\n") as file:
            file.write("\n".join(self.lines) + "\n")
        return program_path(path, WINDOWS)


def run(*args):
    result = subprocess.run(RUNNER + [HOST, *args], capture_output=True, timeout=120,
                            stdin=subprocess.DEVNULL, env=ENV)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


class Fixtures(unittest.TestCase):
    def test_clean_packages_raise_nothing_and_add_up(self):
        archive = Archive()
        archive.open()
        numbers = {name: archive.receipt(CLEAN[name][0], package(name)) for name in CLEAN}
        archive.cash(5000)
        archive.cash("-1000.50")
        archive.close()
        status, out, err = run("check", "--json", "--archive", archive.write(os.path.join(WORK, "clean")))
        report = json.loads(out)
        self.assertEqual((status, err, report["findings"]), (0, "", 0),
                         [d for d in report["documents"] if d["findings"]])
        documents = {d["doc"]: d for d in report["documents"]}
        for name, (kind, operation, total, paid, change) in CLEAN.items():
            document = documents[numbers[name]]
            self.assertEqual((document["kind"], document["operation"], document["total"],
                              document["paid"], document["change"]),
                             (kind, operation, total, paid, change), name)

    def test_each_mistake_raises_exactly_its_rule(self):
        archive = Archive()
        archive.open()
        expected = {}
        for name, old, new, rule in MISTAKES:
            clean = package(name)
            self.assertIn(old, clean, name)
            expected[archive.receipt(CLEAN[name][0], clean.replace(old, new, 1))] = [rule]
        expected[archive.open()] = ["shift-order"]
        archive.cash(0)
        archive.close()
        expected[archive.receipt("receipt", package("r2-sale"))] = ["no-shift"]
        # A call the register refused, as its rules record it: apart from the findings.
        refused = {"kind": "refused", "register": 1, "time": "2026-12-21T10:00:00", "shift": 2,
                   "method": "ProcessCheck", "code": 4, "reason": "Смена не открыта",
                   "input": {"Electronically": False, "CheckPackage": package("r2-sale")}}
        archive.lines.append(json.dumps(refused, ensure_ascii=False))
        status, out, err = run("--json", "check", "--archive",
                               archive.write(os.path.join(WORK, "mistakes")))
        self.assertEqual((status, err), (1, ""))
        report = json.loads(out)
        found = {d["doc"]: [f["rule"] for f in d["findings"]]
                 for d in report["documents"] if d["findings"] and d["doc"]}
        self.assertEqual(found, expected)
        cash = [d for d in report["documents"] if d["kind"] == "cash"]
        self.assertEqual([f["rule"] for f in cash[0]["findings"]], ["cash-zero"])
        self.assertEqual(report["findings"], len(expected) + 1)
        self.assertEqual(report["refused"], [{"method": "ProcessCheck", "code": 4,
                                              "reason": "Смена не открыта", "shift": 2,
                                              "time": "2026-12-21T10:00:00"}])
        self.assertNotIn("refused", [d["kind"] for d in report["documents"]])

    def test_the_tape_shows_what_is_not_read(self):
        archive = Archive()
        archive.open()
        for name in CLEAN:
            archive.receipt(CLEAN[name][0], package(name))
        archive.close()
        status, out, err = run("tape", "--archive", archive.write(os.path.join(WORK, "tape")))
        self.assertEqual((status, err), (0, ""))
        tape = " ".join(out.split())
        for name in CLEAN:
            for element in ElementTree.fromstring(package(name)).iter():
                for attribute, value in element.attrib.items():
                    if attribute not in READ and value:
                        self.assertIn(" ".join(value.split()), tape, (name, attribute))
        self.assertIn("Привет, мир", tape)  # a ValueBase64 barcode, decoded


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as WORK:
        ENV = profile_environment(WORK, WINDOWS)
        unittest.main(argv=[sys.argv[0]])
