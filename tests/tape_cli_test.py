"""vestrel-host tape run as a user runs it: the Russian and the English tape of
a fixture archive against hand-checked texts, the page as headless Chromium
renders it with each receipt's QR code read back from the picture, and
tape --follow while the register records.

Usage: tape_cli_test.py HOST DATA OTHER_HOST [RUNNER...]
DATA holds tape.journal and the expected texts. OTHER_HOST is the Linux tool
whose page a Windows build's must equal ("-" on Linux, or when it is not
built). RUNNER is what the host is started through: for a Windows build, wine
and a launcher that hands the program the test's APPDATA.
"""
import html.parser
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from cli_support import program_path, profile_environment

HOST, DATA, OTHER_HOST, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
WINDOWS = HOST.endswith(".exe")
FIXTURE = os.path.join(DATA, "tape.journal")
RULE = "-" * 48

# Each receipt's QR code: time, total, storage, document, fiscal sign, operation.
QR_CODES = {
    f"t=20261222T{hhmm}&s={total}&fn=001&i={doc}&fp={3141590 + doc:08d}&n={operation}"
    for hhmm, total, doc, operation in [
        ("0810", "620.50", 2, 1), ("0820", "89.90", 3, 2), ("0830", "250.00", 4, 3),
        ("0840", "1000.00", 5, 1), ("1000", "89.00", 6, 1), ("1005", "90.00", 7, 1),
        ("1010", "600.00", 8, 1), ("1015", "100.00", 9, 1), ("1020", "300.00", 10, 1),
        ("1025", "0.00", 11, 1), ("1030", "10.00", 12, 1), ("1035", "15.00", 13, 1),
        ("1810", "45.00", 17, 1)]
} | {
    "t=20261223T0910&s=610.00&fn=001&i=20&fp=03141610&n=1"
}


def expected(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as text:
        return text.read()


def run(*args, host=None):
    """Status, stdout and stderr; both streams must be UTF-8."""
    command = [host] if host else RUNNER + [HOST]
    done = subprocess.run(command + list(args), capture_output=True, env=ENV,
                          stdin=subprocess.DEVNULL, timeout=300)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


class Page(html.parser.HTMLParser):
    """Each document's slip and findings, the links, and whatever would reach outside."""

    def __init__(self):
        super().__init__()
        self.documents, self.links, self.outside, self._in = [], [], [], None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("script", "link", "img", "iframe", "object") or "src" in attrs:
            self.outside.append(tag)
        if "href" in attrs:
            self.links.append(attrs["href"])
        if tag == "div" and "document" in (attrs.get("class") or "").split():
            self.documents.append(("", []))
        elif tag == "pre" and self.documents and not self.documents[-1][0]:
            self._in = "slip"
        elif tag == "li":
            self.documents[-1][1].append("")
            self._in = "finding"

    def handle_endtag(self, tag):
        if tag in ("pre", "li"):
            self._in = None

    def handle_data(self, data):
        if self._in == "slip":
            self.documents[-1] = (self.documents[-1][0] + data, self.documents[-1][1])
        elif self._in == "finding":
            self.documents[-1][1][-1] += data


def slips_of(tape):
    """Each document's slip and its findings unwrapped, the figures of a shift
    left unclosed aside."""
    documents = []
    for chunk in tape.split(RULE + "\n"):
        chunk = chunk.split("=" * 48 + "\n")[-1]
        if not chunk.strip():
            continue
        lines = chunk.rstrip("\n").split("\n")
        end = next((i for i, line in enumerate(lines) if line.startswith("!! ")), len(lines))
        slip, findings = lines[:end], []
        for line in lines[end:]:
            if line.startswith("!! "):
                findings.append(line[3:])
            else:
                findings[-1] += " " + line[3:]
        documents.append(("\n".join(slip), findings))
    return documents


class Tape(unittest.TestCase):
    def test_tape_in_russian_and_english(self):
        archive = ["--archive", program_path(FIXTURE, WINDOWS)]
        self.assertEqual(run("tape", *archive), (0, expected("tape.ru.txt"), ""))
        self.assertEqual(run("tape", "--lang", "en", *archive), (0, expected("tape.en.txt"), ""))
        self.assertEqual(run("tape", "--lang", "de", *archive)[0], 2)
        self.assertEqual(run("tape", "--follow", "--html", "-", *archive)[0], 2)

    def test_page_shows_every_slip_and_reads_back_each_qr_code(self):
        page_file = os.path.join(PROFILE, "tape.html")
        archive = ["--archive", program_path(FIXTURE, WINDOWS)]
        self.assertEqual(run("tape", "--html", program_path(page_file, WINDOWS), *archive), (0, "", ""))
        with open(page_file, encoding="utf-8") as written:
            page_text = written.read()
        # The same page on the standard output.
        self.assertEqual(run("tape", "--html", "-", *archive), (0, page_text, ""))
        if WINDOWS:
            if OTHER_HOST == "-":
                self.skipTest("no Linux tool built to compare the page with")
            self.assertEqual(run("tape", "--html", "-", "--archive", FIXTURE, host=OTHER_HOST)[1],
                             page_text)
            return
        page = Page()
        page.feed(render(page_file))
        self.assertEqual(page.outside, [])
        # Every document as the tape prints it, with its findings beside it.
        self.assertEqual(page.documents, slips_of(expected("tape.ru.txt")))
        # Per shift, its link and one to each document with a finding (the 20th
        # record, cash of 0, has no number; document 20 sold a marked position
        # unchecked).
        self.assertEqual(page.links, ["#shift-1"] + [f"#document-{n}" for n in range(6, 16)] +
                         ["#record-20", "#shift-2", "#document-17", "#document-18", "#shift-3",
                          "#document-20"])
        self.assertEqual(read_qr_codes(), QR_CODES)

    def test_a_4x_register_prints_its_own_data_and_signs(self):
        self.assertEqual(run("--npp", "7", "demo", "--class", "TMyClass4")[0], 0)
        status, out, err = run("--json", "--npp", "7", "journal")
        self.assertEqual((status, err), (0, ""))
        receipts = [r for r in json.loads(out) if r["kind"] in ("receipt", "correction")]
        self.assertEqual(len(receipts), 5)
        identity = receipts[0]["identity"]
        status, tape, err = run("--npp", "7", "tape")
        self.assertEqual((status, err), (0, ""))
        receipt_slips = [slip for slip, _ in slips_of(tape) if receipts[0]["fiscalSign"] in slip]
        self.assertEqual(len(receipt_slips), 1, tape)
        for key in ("CompanyName", "INN", "FNSerialNumber", "KKTNumber", "KKTSerialNumber"):
            self.assertIn(identity[key], receipt_slips[0], key)
        for record in receipts:
            self.assertIn(record["fiscalSign"], tape)
        # The marked position, checked and valid; the code left out is on no slip.
        self.assertIn("[М+] Молоко 3,2%\n", tape)
        self.assertIn(" 010460123456789021vstrlDEMO0001<GS>93Ab12\n  КМ ПРОВЕРЕН, ВАЛИДЕН\n", tape)
        self.assertNotIn("DEMO0002", tape)
        if WINDOWS:
            return  # the page's pictures are read back on Linux
        page_file = os.path.join(PROFILE, "register-7.html")
        self.assertEqual(run("--npp", "7", "tape", "--html", page_file), (0, "", ""))
        render(page_file)
        codes = {dict(pair.split("=", 1) for pair in code.split("&"))["i"]: code
                 for code in read_qr_codes()}
        for record in receipts:
            fields = dict(pair.split("=", 1) for pair in codes[str(record["doc"])].split("&"))
            self.assertEqual((fields["fn"], fields["fp"]),
                             (identity["FNSerialNumber"], record["fiscalSign"]))

    def test_follow_prints_each_document_as_it_is_recorded(self):
        # A register with a day behind it; follow starts, then another day is recorded.
        self.assertEqual(run("--npp", "5", "demo")[0], 0)
        follow = subprocess.Popen(RUNNER + [HOST, "--npp", "5", "tape", "--follow"], env=ENV,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            out = Reader(follow.stdout)
            first = run("--npp", "5", "tape")[1]
            self.assertEqual(out.until(first), first)
            self.assertEqual(run("--npp", "5", "demo")[0], 0)
            both = run("--npp", "5", "tape")[1]
            self.assertGreater(len(slips_of(both)), len(slips_of(first)))
            self.assertEqual(first + out.until(both[len(first):]), both)
            self.assertIsNone(follow.poll())
        finally:
            os.killpg(follow.pid, signal.SIGKILL)
            follow.wait()
            follow.stdout.close()


    def test_follow_new_prints_a_document_a_line_from_its_start_on(self):
        self.assertEqual(run("--npp", "6", "demo")[0], 0)
        follow = subprocess.Popen(RUNNER + [HOST, "--npp", "6", "tape", "--follow", "--new", "--json"],
                                  env=ENV, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True)
        try:
            # It tells when it has read what was there.
            self.assertIn("Vestrel_6.journal: what is recorded from now on\n",
                          Reader(follow.stderr).until("now on\n"))
            self.assertEqual(run("--npp", "6", "demo")[0], 0)
            recorded = json.loads(run("--json", "--npp", "6", "tape")[1])
            second = recorded[len(recorded) // 2:]
            wanted = "".join(json.dumps(d, ensure_ascii=False, separators=(",", ":")) + "\n"
                             for d in second)
            lines = Reader(follow.stdout).until(wanted).splitlines()
            self.assertEqual([json.loads(line) for line in lines], second)
            self.assertEqual(second[0]["kind"], "shift-open")
        finally:
            os.killpg(follow.pid, signal.SIGKILL)
            follow.wait()
            follow.stdout.close()
            follow.stderr.close()

    def test_one_document_one_shift_or_the_last(self):
        archive = ["--archive", program_path(FIXTURE, WINDOWS)]
        whole = expected("tape.en.txt")
        slips = slips_of(whole)
        for args, count in ((["--doc", "6"], 1), (["--last", "3"], 3), (["--shift", "7"], None)):
            with self.subTest(args=args):
                # In any letter case, as a user types it.
                status, out, err = run("tape", "--lang", "EN", *args, *archive)
                self.assertEqual((status, err), (0, ""))
                # Each slip as the whole tape prints it, numbered in its shift.
                self.assertIn(out, whole)
                if count:
                    self.assertEqual(len(slips_of(out)), count)
        self.assertTrue(whole.endswith(run("tape", "--lang", "en", "--last", "3", *archive)[1]))
        seventh = run("tape", "--lang", "en", "--shift", "7", *archive)[1]
        self.assertTrue(whole.startswith(seventh) and len(seventh) < len(whole))
        self.assertEqual(run("tape", "--shift", "9", *archive)[0], 1)


class Reader:
    """What a running program prints, read as it comes."""

    def __init__(self, stream):
        self.stream, self.text = stream, b""
        os.set_blocking(stream.fileno(), False)

    def until(self, wanted, seconds=60):
        """What came until `wanted` was printed, or the time was up."""
        deadline = time.monotonic() + seconds
        got = b""
        while len(got) < len(wanted.encode()) and time.monotonic() < deadline:
            chunk = self.stream.read()
            if chunk:
                got += chunk
            else:
                time.sleep(0.1)
        return got.decode("utf-8")


def browser_command():
    browser = shutil.which("chromium")
    if not browser:
        raise AssertionError("chromium is not installed (scripts/setup.sh installs it)")
    command = [browser, "--headless=new", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + tempfile.mkdtemp(dir=PROFILE)]
    return command + (["--no-sandbox"] if os.geteuid() == 0 else [])


def render(page_file):
    """The page as headless Chromium renders it; its picture saved beside it."""
    url = "file://" + page_file
    dom = subprocess.run(browser_command() + ["--dump-dom", url], capture_output=True,
                         timeout=120, check=True).stdout.decode("utf-8")
    subprocess.run(browser_command() + ["--window-size=1500,12000",
                                        "--screenshot=" + os.path.join(PROFILE, "tape.png"), url],
                   capture_output=True, timeout=120, check=True)
    return dom


def read_qr_codes():
    zbarimg = shutil.which("zbarimg")
    if not zbarimg:
        raise AssertionError("zbarimg is not installed (scripts/setup.sh installs zbar-tools)")
    found = subprocess.run([zbarimg, "--quiet", "--raw", "-Sdisable", "-Sqrcode.enable",
                            os.path.join(PROFILE, "tape.png")],
                           capture_output=True, timeout=120).stdout.decode("utf-8")
    return set(found.split())


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as PROFILE:
        ENV = profile_environment(PROFILE, WINDOWS)
        unittest.main(argv=[sys.argv[0]])
