"""The add-in bundle: exactly the manifest and the three builds, each where its
component says and of the system and architecture it names.

Usage: bundle_test.py CMAKE DIST_DIR BUNDLE_SCRIPT
Exits 77, a skip, until all three builds are in DIST_DIR.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

CMAKE, DIST, SCRIPT = sys.argv[1:4]
BUILDS = ["Vestrel32.dll", "Vestrel64.dll", "libVestrel64.so"]
NS = "{http://v8.1c.ru/8.2/addin/bundle}"


def make_bundle(dist_dir, bundle):
    return subprocess.run([CMAKE, f"-DDIST_DIR={dist_dir}", f"-DBUNDLE={bundle}", "-P", SCRIPT],
                          capture_output=True, text=True)


def system_and_arch(image):
    """What the loader sees in the image's header."""
    if image[:4] == b"\x7fELF":
        machine = struct.unpack_from("<H", image, 0x12)[0]
        return "Linux", {0x3E: "x86_64", 0x03: "i386"}.get(machine, hex(machine))
    if image[:2] == b"MZ":
        header = struct.unpack_from("<I", image, 0x3C)[0]
        assert image[header:header + 4] == b"PE\0\0"
        machine = struct.unpack_from("<H", image, header + 4)[0]
        return "Windows", {0x8664: "x86_64", 0x14C: "i386"}.get(machine, hex(machine))
    return "unknown", "unknown"


class Bundle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="vestrel-bundle-")
        bundle = os.path.join(cls.work.name, "Vestrel.zip")
        made = make_bundle(DIST, bundle)
        assert made.returncode == 0, made.stderr
        cls.zip = zipfile.ZipFile(bundle)
        cls.manifest = ET.fromstring(cls.zip.read("MANIFEST.XML"))

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        cls.work.cleanup()

    def test_holds_exactly_the_manifest_and_the_three_builds(self):
        self.assertEqual(sorted(self.zip.namelist()), sorted(["MANIFEST.XML"] + BUILDS))

    def test_manifest_names_one_native_component_per_build(self):
        self.assertEqual(self.manifest.tag, NS + "bundle")
        self.assertEqual([child.tag for child in self.manifest], [NS + "component"] * 3)
        self.assertCountEqual([dict(c.attrib) for c in self.manifest], [
            {"os": "Windows", "path": "Vestrel32.dll", "type": "native", "arch": "i386"},
            {"os": "Windows", "path": "Vestrel64.dll", "type": "native", "arch": "x86_64"},
            {"os": "Linux", "path": "libVestrel64.so", "type": "native", "arch": "x86_64"},
        ])

    def test_each_component_is_the_build_of_its_system_and_architecture(self):
        for component in self.manifest:
            path = component.get("path")
            with self.subTest(path=path):
                image = self.zip.read(path)
                self.assertEqual(system_and_arch(image), (component.get("os"), component.get("arch")))
                with open(os.path.join(DIST, path), "rb") as built:
                    self.assertEqual(image, built.read())

    def test_a_missing_build_stops_the_bundle(self):
        with tempfile.TemporaryDirectory() as partial:
            for build in BUILDS[1:]:
                shutil.copy(os.path.join(DIST, build), partial)
            bundle = os.path.join(partial, "Vestrel.zip")
            made = make_bundle(partial, bundle)
            self.assertNotEqual(made.returncode, 0)
            self.assertIn("Vestrel32.dll is missing", made.stderr)
            self.assertFalse(os.path.exists(bundle))


if __name__ == "__main__":
    missing = [build for build in BUILDS if not os.path.isfile(os.path.join(DIST, build))]
    if missing:
        print("skipped: not built yet:", ", ".join(missing))
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
