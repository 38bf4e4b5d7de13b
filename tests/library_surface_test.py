"""The files shipped in dist/ as a loader, a debugger and a tester see them:
the library's four exports under their plain names and nothing else; no
dependency that a client machine may lack; no debug information, but a link to
it in dist/debug/ that resolves the exports to their source lines; the
library's size bound and, for a DLL, its version resource; and the shipped tool,
run from dist/, loading the library beside it.

Usage: library_surface_test.py LIBRARY TOOL BUILT_LIBRARY BUILT_TOOL OBJDUMP NM ADDR2LINE [RUNNER...]
LIBRARY and TOOL are the files in dist/, BUILT_LIBRARY and BUILT_TOOL those of
the build folder that the other tests run; RUNNER is what a Windows program is
started through (wine).
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from cli_support import program_path

LIBRARY, TOOL, BUILT_LIBRARY, BUILT_TOOL, OBJDUMP, NM, ADDR2LINE = sys.argv[1:8]
RUNNER = sys.argv[8:]
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXPORTS = ["DestroyObject", "GetClassNames", "GetClassObject", "SetPlatformCapabilities"]
# Present on every Windows, whatever else is installed.
WINDOWS_SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll"}
IS_DLL = LIBRARY.lower().endswith(".dll")
SIZE_BOUND = 768 * 1024
SHIPPED = [LIBRARY, TOOL]


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def debug_file(shipped):
    return os.path.join(os.path.dirname(shipped), "debug", os.path.basename(shipped) + ".debug")


def section_names(path):
    return re.findall(r"^\s*\d+\s+(\S+)\s", run(OBJDUMP, "-h", path), re.M)


def section_bytes(path, name):
    """A section's contents from objdump's hex dump."""
    dump = run(OBJDUMP, "-s", "-j", name, path)
    words = re.findall(r"^\s*[0-9a-f]+ ((?:[0-9a-f]{2,8} ){1,4})", dump, re.M)
    return bytes.fromhex("".join(words).replace(" ", ""))


def exported_addresses(path):
    """Each export's address as the loader finds it in the stripped file."""
    if IS_DLL:
        headers = run(OBJDUMP, "-p", path)
        base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1), 16)
        rvas = dict(re.findall(r"\[\s*(\d+)\] \+base\[\s*\d+\]\s+([0-9a-f]+) Export RVA", headers))
        table = headers.split("[Ordinal/Name Pointer] Table", 1)[1]
        names = re.findall(r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$", table, re.M)
        return {name: base + int(rvas[ordinal], 16) for ordinal, name in names}
    symbols = run(NM, "-D", "--defined-only", path).split()
    return {name: int(address, 16) for address, name in zip(symbols[0::3], symbols[2::3])}


class Pe:
    """Just enough of a PE image to read its version resource."""

    def __init__(self, image):
        self.image = image
        header = struct.unpack_from("<I", image, 0x3C)[0]
        count, = struct.unpack_from("<H", image, header + 6)
        optional_size, = struct.unpack_from("<H", image, header + 20)
        optional = header + 24
        magic, = struct.unpack_from("<H", image, optional)
        self.directories = optional + (96 if magic == 0x10B else 112)
        table = optional + optional_size
        # Virtual size, address, raw size, raw offset of each section.
        self.sections = [struct.unpack_from("<IIII", image, table + 40 * i + 8) for i in range(count)]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw_offset in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_offset + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def resource(self, kind):
        """The first resource of a kind, whatever its name and language."""
        rva, size = struct.unpack_from("<II", self.image, self.directories + 8 * 2)
        if size == 0:
            return None
        root = self.offset(rva)
        entry_offset, wanted = root, kind
        while True:
            named, numbered = struct.unpack_from("<HH", self.image, entry_offset + 12)
            entries = [struct.unpack_from("<II", self.image, entry_offset + 16 + 8 * i)
                       for i in range(named + numbered)]
            match = [target for ident, target in entries if wanted is None or ident == wanted]
            if not match:
                return None
            target, wanted = match[0], None
            if not target & 0x80000000:
                data_rva, data_size = struct.unpack_from("<II", self.image, root + target)
                start = self.offset(data_rva)
                return self.image[start:start + data_size]
            entry_offset = root + (target & 0x7FFFFFFF)


def version_block(data, pos=0):
    """One block of a version resource: its key, its value and its children."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    key_end = pos + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos + 6:key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value_end = min(end, value_start + value_length * (2 if is_text else 1))
    value = data[value_start:value_end]
    if is_text:
        value = value.decode("utf-16-le").split("\0", 1)[0]
    children, child = [], (value_end + 3) & ~3
    while child < end:
        block, child_end = version_block(data, child)
        children.append(block)
        child = (child_end + 3) & ~3
    return (key, value, children), end


class ShippedFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory(prefix="vestrel-surface-") as profile:
            env = dict(os.environ, APPDATA=profile, HOME=profile, XDG_DATA_HOME=profile)
            # Files, not pipes: a wineserver that the run starts keeps a pipe open.
            with tempfile.TemporaryFile() as out:
                cls.version_status = subprocess.run(
                    RUNNER + [TOOL, "--version"], stdout=out, stderr=subprocess.STDOUT, env=env,
                    stdin=subprocess.DEVNULL, timeout=120).returncode
                out.seek(0)
                cls.version_output = out.read().decode("utf-8")

    def test_build_folder_holds_the_very_files_shipped(self):
        # So that every other test runs what ships.
        for shipped, built in [(LIBRARY, BUILT_LIBRARY), (TOOL, BUILT_TOOL)]:
            with self.subTest(file=os.path.basename(shipped)):
                with open(shipped, "rb") as a, open(built, "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{built} differs from {shipped}")

    def test_carry_no_debug_sections_but_a_link_to_their_debug_file(self):
        for shipped in SHIPPED:
            with self.subTest(file=os.path.basename(shipped)):
                names = section_names(shipped)
                self.assertEqual([n for n in names if re.match(r"\.z?debug", n)], [])
                # The debug link: the file's name, padding to four bytes, its CRC-32.
                link = section_bytes(shipped, ".gnu_debuglink")
                name = link[:link.index(b"\0")].decode()
                self.assertEqual(name, os.path.basename(debug_file(shipped)))
                with open(debug_file(shipped), "rb") as debug:
                    self.assertEqual(struct.unpack("<I", link[-4:])[0], zlib.crc32(debug.read()))

    def test_library_within_its_size_bound(self):
        self.assertLessEqual(os.path.getsize(LIBRARY), SIZE_BOUND)

    def test_debug_file_resolves_each_export_to_its_source_line(self):
        addresses = exported_addresses(LIBRARY)
        self.assertEqual(sorted(addresses), EXPORTS)
        names = sorted(addresses)
        lines = run(ADDR2LINE, "-f", "-e", debug_file(LIBRARY),
                    *[hex(addresses[name]) for name in names]).splitlines()
        source_file = os.path.join(SOURCE_DIR, "bridge", "Exports.cpp")
        with open(source_file, encoding="utf-8") as source:
            exports_source = source.read().splitlines()
        for name, function, place in zip(names, lines[0::2], lines[1::2]):
            with self.subTest(export=name):
                self.assertEqual(function, name)
                path, line = place.rsplit(":", 1)
                self.assertEqual(os.path.realpath(path), os.path.realpath(source_file))
                # The line lies in the function's own definition.
                first = next(i for i, text in enumerate(exports_source, 1)
                             if text.startswith("V8_EXPORT") and f" {name}(" in text)
                last = next(i for i in range(first, len(exports_source) + 1)
                            if exports_source[i - 1] == "}" or
                            i == first and exports_source[i - 1].endswith("}"))
                self.assertTrue(first <= int(line.split()[0]) <= last, place)

    def test_tool_runs_from_dist_on_the_library_beside_it(self):
        self.assertEqual(self.version_status, 0, self.version_output)
        beside = program_path(os.path.realpath(LIBRARY), IS_DLL)
        # The tool's own version and the one GetVersion gave through the library.
        self.assertEqual(self.version_output.splitlines(),
                         ["vestrel-host 1.0", f"add-in 1.0: {beside}"])


@unittest.skipUnless(IS_DLL, "a Windows DLL")
class WindowsDll(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = run(OBJDUMP, "-p", LIBRARY)

    def test_exports_exactly_the_four_functions_undecorated(self):
        table = self.headers.split("[Ordinal/Name Pointer] Table", 1)[1]
        names = re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table, re.M)
        self.assertEqual(sorted(names), EXPORTS)

    def test_library_and_tool_import_only_windows_system_dlls(self):
        for shipped in SHIPPED:
            with self.subTest(file=os.path.basename(shipped)):
                headers = run(OBJDUMP, "-p", shipped)
                imported = {name.lower() for name in re.findall(r"DLL Name:\s*(\S+)", headers)}
                self.assertIn("kernel32.dll", imported)
                self.assertLessEqual(imported, WINDOWS_SYSTEM_DLLS)

    def test_version_resource_names_product_version_and_file(self):
        with open(LIBRARY, "rb") as library:
            data = Pe(library.read()).resource(16)  # RT_VERSION
        self.assertIsNotNone(data, "no version resource")
        (key, fixed, children), _ = version_block(data)
        self.assertEqual(key, "VS_VERSION_INFO")
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        self.assertEqual((file_ms, file_ls, product_ms, product_ls), (0x10000, 0, 0x10000, 0))
        blocks = {key: children for key, _, children in children}
        tables = {key: {k: v for k, v, _ in strings} for key, _, strings in blocks["StringFileInfo"]}
        # Windows shows the table whose language and code page the translation names.
        (_, translation, _), = blocks["VarFileInfo"]
        language, code_page = struct.unpack("<HH", translation)
        strings = tables[f"{language:04X}{code_page:04X}"]
        self.assertEqual(strings["ProductName"], "Vestrel")
        self.assertEqual(strings["FileVersion"], "1.0")
        self.assertEqual(strings["ProductVersion"], "1.0")
        self.assertEqual(strings["OriginalFilename"], os.path.basename(LIBRARY))
        self.assertIn("1C:Enterprise", strings["FileDescription"])


@unittest.skipIf(IS_DLL, "the Linux shared object")
class LinuxSharedObject(unittest.TestCase):
    def test_exports_exactly_the_four_functions(self):
        symbols = run(NM, "-D", "--defined-only", LIBRARY).split()
        # nm prints address, kind and name for each symbol.
        self.assertEqual(sorted(symbols[2::3]), EXPORTS)
        self.assertEqual(set(symbols[1::3]), {"T"})

    def test_library_and_tool_need_nothing_beyond_the_c_library(self):
        # glibc's own libraries, which held the thread and loader calls before 2.34.
        allowed = re.compile(r"linux-vdso\.so|ld-linux|/ld-linux|libc\.so|libm\.so|libdl\.so|"
                             r"libpthread\.so|librt\.so")
        for shipped in SHIPPED:
            with self.subTest(file=os.path.basename(shipped)):
                needed = re.findall(r"^\s*(\S+)", run("ldd", shipped), re.M)
                self.assertEqual([name for name in needed if not allowed.search(name)], [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
