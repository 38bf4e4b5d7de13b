"""The shipped Linux files' needs read back, as the manylinux audit reads them:
every symbol version they require (objdump -T, readelf -V) no newer than the
glibc baseline, and no library needed but glibc's own (readelf -d). A file
failing names each symbol and library at fault.

Usage: glibc_baseline_test.py BASELINE DIST_DIR OBJDUMP READELF UNHELD_PROGRAM ALLOWED_LIBRARY...
Every ELF file at the top of DIST_DIR is checked; UNHELD_PROGRAM, a program
of the build not held to the baseline, shows that the check finds faults.
"""
import os
import re
import subprocess
import sys
import unittest

BASELINE, DIST_DIR, OBJDUMP, READELF, UNHELD_PROGRAM = sys.argv[1:6]
ALLOWED_LIBRARIES = set(sys.argv[6:])


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def too_new(version):
    """Whether a required version goes beyond the baseline: a newer glibc one,
    or one of another library altogether (the C++ runtime's, say)."""
    match = re.fullmatch(r"GLIBC_(\d+(?:\.\d+)*)", version)
    return not match or version_key(match.group(1)) > version_key(BASELINE)


def faults(path):
    """Each thing a file requires beyond the baseline, in words."""
    found = []
    # The dynamic symbols: "... *UND* ... (GLIBC_2.34) pthread_once"; a hidden
    # version shows without its parentheses.
    for version, symbol in re.findall(r"\*UND\*\s+\S+\s+\(?([A-Z][A-Z_]*_[\d.]+)\)?\s+(\S+)",
                                      run(OBJDUMP, "-T", path)):
        if too_new(version):
            found.append(f"{symbol} needs {version}")
    # The version needs, whatever symbols carry them.
    for library, needs in re.findall(r"File: (\S+)\s+Cnt: \d+\n((?:\s+0x[0-9a-f]+:\s+Name: .*\n)*)",
                                     run(READELF, "-V", path)):
        for version in re.findall(r"Name: (\S+)", needs):
            if too_new(version):
                found.append(f"{library} version {version} needed")
    for library in re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run(READELF, "-d", path)):
        if library not in ALLOWED_LIBRARIES:
            found.append(f"{library} needed, which older systems may lack")
    return sorted(set(found))


def shipped_linux_files():
    names = []
    for name in sorted(os.listdir(DIST_DIR)):
        path = os.path.join(DIST_DIR, name)
        if os.path.isfile(path):
            with open(path, "rb") as file:
                if file.read(4) == b"\x7fELF":
                    names.append(path)
    return names


class GlibcBaseline(unittest.TestCase):
    def test_every_shipped_linux_file_within_the_baseline(self):
        shipped = shipped_linux_files()
        self.assertTrue({"libVestrel64.so", "vestrel-host"} <= set(map(os.path.basename, shipped)))
        for path in shipped:
            with self.subTest(file=os.path.basename(path)):
                self.assertEqual(faults(path), [], f"{path} needs more than glibc {BASELINE}: "
                                 "bind the call in cmake/GlibcBaseline.cmake")

    def test_a_program_built_as_usual_is_caught_naming_its_symbols(self):
        found = faults(UNHELD_PROGRAM)
        # Debian 12's start code and its shared C++ runtime.
        self.assertIn("__libc_start_main needs GLIBC_2.34", found)
        self.assertIn("libstdc++.so.6 needed, which older systems may lack", found)
        self.assertTrue(any(re.match(r"\S+ needs GLIBCXX_", fault) for fault in found), found)
        self.assertIn("libc.so.6 version GLIBC_2.34 needed", found)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
