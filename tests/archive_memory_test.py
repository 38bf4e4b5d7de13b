"""The archive's readers in bounded memory: journal, tape, tape --html and
check over a 64 MiB archive of ordinary receipts, and over one of hostile
records, each stay within 64 MiB at their peak (measured where asked: the
Linux build without sanitizers); a 15 MB receipt of deeply nested elements,
beyond what a reader holds, is refused by check with status 2 and shown by
the others, by every build, the 32-bit one under wine included, without an
allocation failure.

Usage: archive_memory_test.py HOST PACKAGES MEASURE [RUNNER...]
MEASURE is "measure" to bound the peaks, "-" not to. RUNNER is what the host is
started through: for a Windows build, wine.
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from large_archive import line, write_archive  # noqa: E402
from cli_support import program_path

HOST, PACKAGES, MEASURE, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3] == "measure", sys.argv[4:]
WINDOWS = HOST.endswith(".exe")
BOUND_KB = 64 * 1024


def run(*args):
    """Status, stderr and the peak resident size in KiB of the host's run, as
    GNU time tells it: a child of this process would count this one's peak too."""
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as err:
        status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, *RUNNER, HOST, *args],
                                stdout=subprocess.DEVNULL, stderr=err, stdin=subprocess.DEVNULL,
                                timeout=600).returncode
        err.seek(0)
        return status, err.read().decode("utf-8"), int(peak.read().split()[-1])


def nested_receipt(size):
    """A receipt of about `size` bytes whose positions lie 60 elements deep."""
    head = ('<CheckPackage><Parameters CashierName="Иванова А. П." OperationType="1" '
            'TaxVariant="0"/><Positions>')
    group = ("<Group>" * 60 + '<FiscalString Name="Хлеб" Quantity="1" PriceWithDiscount="45" '
             'AmountWithDiscount="45" VATRate="10"/>' + "</Group>" * 60)
    count = size // len(group.encode("utf-8"))
    return (head + group * count + f'</Positions><Payments Cash="{45 * count}"/></CheckPackage>',
            count)


class Readers(unittest.TestCase):
    def commands(self, archive):
        page = program_path(os.path.join(FOLDER, "tape.html"), WINDOWS)
        return (["journal"], ["tape"], ["tape", "--html", page], ["check"])

    @unittest.skipUnless(MEASURE, "peaks measured on the Linux build without sanitizers")
    def test_peak_memory_over_a_64_mib_archive(self):
        archive = os.path.join(FOLDER, "full.journal")
        write_archive(archive, 64 << 20, PACKAGES)
        for command in self.commands(archive):
            status, err, peak = run(*command, "--archive", program_path(archive, WINDOWS))
            self.assertIn(status, (0, 1), (command, err))
            self.assertLessEqual(peak, BOUND_KB, command)

    @unittest.skipUnless(MEASURE, "peaks measured on the Linux build without sanitizers")
    def test_peak_memory_over_a_64_mib_archive_of_hostile_records(self):
        # Two records of 30 MB of empty elements, beyond what is read; then
        # receipts just within it: a text of 4 MB, and 16,000 elements of long names.
        def sale(lines):
            return ('<CheckPackage><Parameters OperationType="1"/><Positions>' + lines +
                    '<FiscalString Name="a" Quantity="1" PriceWithDiscount="1" '
                    'AmountWithDiscount="1"/></Positions><Payments Cash="1"/></CheckPackage>')
        packages = [sale("<a/>" * 7_500_000)] * 2
        packages += [sale('<TextString Text="' + "слово " * 370_000 + '"/>'),
                     sale(("<" + "n" * 240 + "/>") * 16_000)]
        archive = os.path.join(FOLDER, "hostile.journal")
        with open(archive, "w", encoding="utf-8", newline="\n") as out:
            for document, package in enumerate(packages, 1):
                out.write(line("receipt", 1, document, {"Electronically": False,
                                                        "CheckPackage": package}))
        self.assertGreaterEqual(os.path.getsize(archive), 64 << 20)
        for command in self.commands(archive):
            status, err, peak = run(*command, "--archive", program_path(archive, WINDOWS))
            self.assertEqual(status, 2 if command == ["check"] else 0, (command, err))
            self.assertLessEqual(peak, BOUND_KB, command)

    def test_a_15_mb_nested_receipt_is_refused_cleanly(self):
        archive = os.path.join(FOLDER, "nested.journal")
        receipt, positions = nested_receipt(15_000_000)
        with open(archive, "w", encoding="utf-8", newline="\n") as out:
            out.write(line("receipt", 1, 1, {"Electronically": False, "CheckPackage": receipt}))
        for command in self.commands(archive):
            status, err, peak = run(*command, "--archive", program_path(archive, WINDOWS))
            self.assertEqual(status, 2 if command == ["check"] else 0, (command, err))
            self.assertEqual(err, "", command)
            print(f"{' '.join(command)}: peak {peak // 1024} MiB", file=sys.stderr)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as FOLDER:
        unittest.main(argv=[sys.argv[0]], verbosity=2)
