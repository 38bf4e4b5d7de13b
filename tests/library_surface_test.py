"""The shipped library as a loader sees it: the four exports under their plain
names and nothing else, and no dependency that a client machine may lack.

Usage: library_surface_test.py LIBRARY OBJDUMP   (a Windows DLL)
       library_surface_test.py LIBRARY NM        (the Linux shared object)
"""
import os
import re
import subprocess
import sys
import unittest

LIBRARY, TOOL = sys.argv[1:3]
EXPORTS = ["DestroyObject", "GetClassNames", "GetClassObject", "SetPlatformCapabilities"]
# Present on every Windows, whatever else is installed.
WINDOWS_SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll"}
IS_DLL = LIBRARY.lower().endswith(".dll")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


@unittest.skipUnless(IS_DLL, "a Windows DLL")
class WindowsDll(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = run(TOOL, "-p", LIBRARY)

    def test_exports_exactly_the_four_functions_undecorated(self):
        table = self.headers.split("[Ordinal/Name Pointer] Table", 1)[1]
        names = re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table, re.M)
        self.assertEqual(sorted(names), EXPORTS)

    def test_imports_only_windows_system_dlls(self):
        imported = {name.lower() for name in re.findall(r"DLL Name:\s*(\S+)", self.headers)}
        self.assertIn("kernel32.dll", imported)
        self.assertLessEqual(imported, WINDOWS_SYSTEM_DLLS)


@unittest.skipIf(IS_DLL, "the Linux shared object")
class LinuxSharedObject(unittest.TestCase):
    def test_exports_exactly_the_four_functions(self):
        symbols = run(TOOL, "-D", "--defined-only", LIBRARY).split()
        # nm prints address, kind and name for each symbol.
        self.assertEqual(sorted(symbols[2::3]), EXPORTS)
        self.assertEqual(set(symbols[1::3]), {"T"})

    def test_needs_nothing_beyond_the_c_library(self):
        needed = re.findall(r"^\s*(\S+)", run("ldd", LIBRARY), re.M)
        allowed = re.compile(r"linux-vdso\.so|ld-linux|/ld-linux|libc\.so|libm\.so")
        self.assertEqual([name for name in needed if not allowed.search(name)], [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
