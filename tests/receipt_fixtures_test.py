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

# What the tape prints in words (the details test checks them) rather than as written.
IN_WORDS = {"DiscountAmount", "DiscountSum", "MeasureOfQuantity", "MarkingCode", "CorrectionBaseDate",
            "Date", "CalculationAgent"}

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
        # A call the register refused, as its rules record it: apart from the
        # documents, a finding under the rule's name.
        refused = {"kind": "refused", "register": 1, "time": "2026-12-21T10:00:00", "shift": 2,
                   "method": "ProcessCheck", "code": 4, "reason": "Смена не открыта",
                   "rule": "ShiftOrder",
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
        self.assertEqual(report["findings"], len(expected) + 2)
        self.assertEqual(report["refused"], [{
            "method": "ProcessCheck", "code": 4, "reason": "Смена не открыта", "shift": 2,
            "time": "2026-12-21T10:00:00", "findings": [{
                "rule": "ShiftOrder", "position": None,
                "text": "ProcessCheck refused under ShiftOrder: Смена не открыта (code 4)"}]}])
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
                    if attribute not in READ | IN_WORDS and value:
                        self.assertIn(" ".join(value.split()), tape, (name, attribute))
        self.assertIn("Привет, мир", tape)  # a ValueBase64 barcode, decoded


def sale(positions, parameters="", payments='Cash="1000"', operation='OperationType="1"'):
    return (f'<CheckPackage><Parameters CashierName="Иванова" {operation} {parameters}>'
            f'</Parameters><Positions>{positions}</Positions><Payments {payments}/></CheckPackage>')


def item(attributes, children="", name="Товар"):
    return f'<FiscalString Name="{name}" VATRate="none" {attributes}>{children}</FiscalString>'


# Per package: the lines its slip must hold (spaces run together) and what it
# must not show. Every attribute the tape knows shows in its words.
DETAILS = [
    ("a price before its discount",
     sale(item('Quantity="2" Price="120" Amount="210" DiscountAmount="30"')),
     ["2 x 120.00 =240.00", "СКИДКА 30.00", "СУММА =210.00"], ["DiscountAmount"]),
    ("a zero discount and a unit by its code",
     sale(item('Quantity="0.5" PriceWithDiscount="100" AmountWithDiscount="50" DiscountAmount="0" '
               'MeasureOfQuantity="11"')),
     ["0.5 кг x 100.00 =50.00"], ["СКИДКА", "DiscountAmount", "MeasureOfQuantity"]),
    ("each unit of the table, none for 255, an unknown code as written",
     sale("".join(item(f'Quantity="1" PriceWithDiscount="1" AmountWithDiscount="1" '
                       f'MeasureOfQuantity="{code}"') for code in (0, 42, 50, 73, 255, 99))),
     ["1 шт. x 1.00 =1.00", "1 куб. м x 1.00 =1.00", "1 кВт∙ч x 1.00 =1.00", "1 с x 1.00 =1.00",
      "1 x 1.00 =1.00", "MeasureOfQuantity=99"], ["MeasureOfQuantity=255"]),
    ("a fractional quantity and a marking code",
     sale(item('Quantity="0.5" PriceWithDiscount="100" AmountWithDiscount="50" '
               'MarkingCode="MDEwNDYwMTIzNDU2Nzg5MDIxQUJDMTIz"',
               '<FractionalQuantity Numerator="1" Denominator="2"/>')),
     ["1/2 x 100.00 =50.00", "КМ 010460123456789021ABC123"], ["Numerator", "MDEwNDYw"]),
    ("revision 2.4's place of settlement, an empty e-mail and phone",
     sale(item('Quantity="1" PriceWithDiscount="5" SumWithDiscount="5" Tax="none"'),
          'AddressSettle="Москва, ул. Тверская, д. 1" PlaceSettle="Магазин №3" CustomerEmail="" '
          'CustomerPhone=""', operation='PaymentType="1"'),
     ["АДРЕС Москва, ул. Тверская, д. 1", "МЕСТО РАСЧЕТОВ Магазин №3"],
     ["ЭЛ. АДР. ПОКУПАТЕЛЯ", "ТЕЛ. ПОКУПАТЕЛЯ", "Settle", "Customer"]),
    ("a correction sent to ProcessCheck, its basis without a number",
     sale(item('Quantity="1" PriceWithDiscount="5" AmountWithDiscount="5"'),
          '><CorrectionData Type="1" Number="" Description="Предписание" Date="2026-12-10T00:00:00"/'),
     ["КАССОВЫЙ ЧЕК КОРРЕКЦИИ", "ПО ПРЕДПИСАНИЮ", "ОСНОВАНИЕ: Предписание от 10.12.2026"],
     ["КАССОВЫЙ ЧЕК\n", "Предписание №", "2026-12-10", "CorrectionData"]),
    ("the agent, the supplier, an industry detail, the buyer, an attribute not known",
     sale(item('Quantity="1" PriceWithDiscount="5" AmountWithDiscount="5" CalculationAgent="6" '
               'Mystery="42"',
               '<AgentData AgentOperation="Доставка" AgentPhone="+74951234567"/>'
               '<VendorData VendorName="ООО Курьер" VendorINN="7707083893" VendorPhone=""/>'
               '<IndustryAttribute IdentifierFOIV="030" DocumentDate="2026-12-01" '
               'DocumentNumber="12" AttributeValue="mode=1"/>'),
          '><CustomerDetail Info="Иванов И. И." INN="500100732259" DateOfBirth="1990-05-17"/'),
     ["ПРИЗНАК АГЕНТА АГЕНТ", "ОПЕРАЦИЯ АГЕНТА Доставка", "ТЕЛ. ПЛ. АГЕНТА +74951234567",
      "ПОСТАВЩИК ООО Курьер", "ИНН ПОСТАВЩИКА 7707083893", "ОТРАСЛ. РЕКВИЗИТ ФОИВ 030",
      "ДАТА ДОК. ОСНОВАНИЯ 01.12.2026", "НОМЕР ДОК. ОСНОВАНИЯ 12",
      "ЗНАЧЕНИЕ ОТРАСЛ. РЕКВИЗИТА mode=1", "ПОКУПАТЕЛЬ Иванов И. И.",
      "ИНН ПОКУПАТЕЛЯ 500100732259", "ДАТА РОЖДЕНИЯ ПОКУПАТЕЛЯ 17.05.1990", "Mystery=42"],
     ["ТЕЛ. ПОСТАВЩИКА", "Vendor", "Agent", "Industry", "Customer", "FOIV"]),
]


def call(npp, *args):
    status, out, err = run("call", *args, f"int:{npp}")
    if status:
        raise AssertionError(f"{args[0]}: {err}")
    return out


class Details(unittest.TestCase):
    def test_each_detail_in_words(self):
        call(8, "OpenShift")
        for _, package, _, _ in DETAILS:
            call(8, "ProcessCheck", "Electronically=bool:false", "CheckPackage=wstr:" + package)
        call(8, "CloseShift")
        status, tape, err = run("--npp", "8", "tape")
        self.assertEqual((status, err), (0, ""))
        slips = tape.split("-" * 48 + "\n")
        for (what, _, shown, absent), slip in zip(DETAILS, slips[1:]):
            with self.subTest(what):
                lines = [" ".join(line.split()) for line in slip.splitlines()]
                for line in shown:
                    self.assertIn(line, lines)
                for text in absent:
                    self.assertNotIn(text, slip)
        # The shift's reports carry the register's numbers as receipts do.
        for report in (slips[0], slips[len(DETAILS) + 1]):
            self.assertRegex(report, r"\nФН № \S+\nРН ККТ \S+ +ЗН ККТ \S+\n")


    def test_a_package_declared_windows_1251_reads_so_through_str(self):
        call(9, "OpenShift")
        declared = '<?xml version="1.0" encoding="windows-1251"?>' + sale(
            item('Quantity="1" PriceWithDiscount="5" AmountWithDiscount="5"', name="Молоко «Вологодское»"))
        # 8-bit text: on Linux the bytes as given, Windows-1251 and, declared so,
        # UTF-8; a Windows build's tool makes Windows-1251 of the text it is given.
        arguments = (["CheckPackage=str:" + declared] if WINDOWS else
                     [b"CheckPackage=str:" + declared.encode("cp1251"),
                      b"CheckPackage=str:" + declared.replace("windows-1251", "UTF-8").encode()])
        for argument in arguments:
            status, _, err = run("call", "ProcessCheck", "int:9", "Electronically=bool:false", argument)
            self.assertEqual((status, err), (0, ""))
        status, tape, err = run("--npp", "9", "tape")
        self.assertEqual((status, err, tape.count("Молоко «Вологодское»")), (0, "", len(arguments)))


class DocumentJson(unittest.TestCase):
    def test_one_shape_in_tape_check_and_journal(self):
        archive = Archive()
        archive.open()
        archive.cash(5000)
        for kind, name in [("receipt", "r3-sale"), ("receipt", "r2-return"), ("receipt", "r3-purchase"),
                           ("correction", "r24-correction"), ("receipt", "r4-correction")]:
            archive.receipt(kind, package(name))
        archive.cash("-1000.50")
        archive.close()
        path = archive.write(os.path.join(WORK, "shape"))
        outputs = {}
        for command in ("tape", "check", "journal"):
            status, out, err = run("--json", command, "--archive", path)
            self.assertEqual((status, err), (0, ""), command)
            outputs[command] = json.loads(out)
        outputs["check"] = outputs["check"]["documents"]
        # The marking check's steps are in the journal, and are no documents.
        outputs["journal"] = [record["reading"] for record in outputs["journal"]
                              if not record["reading"]["kind"].startswith("km-")]
        self.assertEqual(outputs["tape"], outputs["check"])
        self.assertEqual(outputs["journal"], outputs["check"])
        documents = outputs["check"]
        self.assertEqual([(d["kind"], d["operation"], d["direction"], d["total"]) for d in documents], [
            ("shift-open", None, None, None), ("cash", "cash in", 1, 5000),
            ("receipt", "sale", 1, 3027.21), ("receipt", "sale return", -1, 364),
            ("receipt", "purchase", -1, 2309.20), ("correction", "sale", 1, 1500),
            ("correction", "sale", 1, 488), ("cash", "cash out", -1, 1000.50),
            ("shift-close", None, None, None)])
        sold = documents[2]
        self.assertEqual((sold["fiscalSign"], sold["payments"], sold["vat"][0], len(sold["positions"])),
                         ("00010101", {"Cash": 1000, "ElectronicPayment": 2000, "Barter": 27.21},
                          {"rate": "22", "amount": 432.61}, 3))
        self.assertEqual(sold["positions"][1], {"name": "Банан", "quantity": 0.987, "price": 129.90,
                                                "amount": 128.21, "vatRate": "10", "vat": 11.66})
        totals = documents[-1]["shiftTotals"]
        self.assertEqual(totals["receipts"], {"sale": {"count": 1, "total": 3027.21},
                                              "sale return": {"count": 1, "total": 364},
                                              "purchase": {"count": 1, "total": 2309.20}})
        self.assertEqual(totals["corrections"], {"sale": {"count": 2, "total": 1988}})
        self.assertEqual((totals["cashIn"], totals["cashOut"], totals["drawer"]),
                         ({"count": 1, "total": 5000}, {"count": 1, "total": 1000.50}, 4678.30))
        self.assertTrue(all("shiftTotals" not in d for d in documents[:-1]))


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as WORK:
        ENV = profile_environment(WORK, WINDOWS)
        unittest.main(argv=[sys.argv[0]])
