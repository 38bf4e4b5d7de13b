"""The shipped Linux files on an older system: a Debian 11 root (glibc 2.31)
made with debootstrap from the Debian archive that apt already uses, once per
build folder. In it a host built there with its own compiler loads the
shipped library and runs a shift with a receipt, with the same answers as the
same host built here; and the shipped tool's demo runs from dist/, as here.
The root is entered in a mount namespace of its own, so nothing stays mounted.

Usage: older_system_test.py ROOT SOURCE_DIR DIST_DIR HOST_BUILT_HERE HOST_SOURCE...
HOST_SOURCE are the host's source files, relative to SOURCE_DIR.
Needs root for debootstrap and chroot; skipped (77) without it.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ROOT, SOURCE_DIR, DIST_DIR, HOST_BUILT_HERE = (os.path.abspath(a) for a in sys.argv[1:5])
HOST_SOURCES = sys.argv[5:]
RELEASE = "bullseye"
GLIBC = "2.31"
# A minimal system with the compiler the host is built with.
PACKAGES = ["g++"]


def apt_archive():
    """The Debian archive that apt uses here: the first source of Debian's own
    packages for this release, in either of apt's formats."""
    with open("/etc/os-release", encoding="utf-8") as release:
        codename = re.search(r"^VERSION_CODENAME=(\S+)", release.read(), re.M).group(1)
    folder = "/etc/apt/sources.list.d"
    files = ["/etc/apt/sources.list"] + sorted(
        os.path.join(folder, name) for name in os.listdir(folder))
    for path in files:
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as file:
            text = file.read()
        if path.endswith(".sources"):
            for stanza in re.split(r"\n\s*\n", text):
                fields = dict(re.findall(r"^([A-Za-z-]+):\s*(.*)$", stanza, re.M))
                if "deb" in fields.get("Types", "").split() and \
                        codename in fields.get("Suites", "").split():
                    return fields["URIs"].split()[0]
        elif path.endswith(".list"):
            for uri, suite in re.findall(r"^deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+(\S+)", text, re.M):
                if suite == codename:
                    return uri
    raise RuntimeError(f"no Debian archive for {codename} in apt's sources")


def make_root():
    """The root, made once: a half-made one from an interrupted run is made again."""
    if os.path.exists(os.path.join(ROOT, "etc", "debian_version")):
        return
    partial = ROOT + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    started = time.monotonic()
    made = subprocess.run(["debootstrap", "--variant=minbase", "--include=" + ",".join(PACKAGES),
                           RELEASE, partial, apt_archive()], capture_output=True, text=True)
    if made.returncode != 0:
        raise RuntimeError("debootstrap failed:\n" + (made.stdout + made.stderr)[-3000:])
    shutil.rmtree(ROOT, ignore_errors=True)
    os.rename(partial, ROOT)
    print(f"Debian 11 root made in {time.monotonic() - started:.0f} s", file=sys.stderr)


def in_root(script, home):
    """Runs a shell script in the root with the source tree (dist/ in it) at its
    own path, read-only, and the given home folder; returns status and output."""
    inside = shlex.join(["chroot", ROOT, "/usr/bin/env", "-i", "PATH=/usr/bin:/bin",
                         "HOME=" + home, "LC_ALL=C.UTF-8", "/bin/sh", "-c", script])
    source = ROOT + SOURCE_DIR
    setup = f"""set -e
mount -t proc proc {shlex.quote(ROOT + '/proc')}
mkdir -p {shlex.quote(source)} {shlex.quote(ROOT + home)}
mount --bind {shlex.quote(SOURCE_DIR)} {shlex.quote(source)}
mount -o remount,bind,ro {shlex.quote(source)}
exec {inside}"""
    done = subprocess.run(["unshare", "--mount", "--fork", "/bin/sh", "-c", setup],
                          capture_output=True, text=True, timeout=900)
    return done.returncode, done.stdout + done.stderr


def here(command, home, cwd=None):
    """Runs a program here as in the root; returns its status, output and errors."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               LC_ALL="C.UTF-8")
    done = subprocess.run(command, capture_output=True, text=True, env=env, cwd=cwd, timeout=300)
    return done.returncode, done.stdout, done.stderr


class OlderSystem(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        make_root()
        # The same home folder on both systems, so that any path shown matches.
        cls.home = tempfile.mkdtemp(prefix="vestrel-older-")
        library = os.path.join(DIST_DIR, "libVestrel64.so")
        host = os.path.join(cls.home, "receipt-host")
        sources = " ".join(shlex.quote(os.path.join(SOURCE_DIR, s)) for s in HOST_SOURCES)
        includes = " ".join("-I" + shlex.quote(os.path.join(SOURCE_DIR, d))
                            for d in ("host", "platform", "bridge"))
        script = f"""set -e
cd {shlex.quote(cls.home)}
ldd --version | head -n 1
g++ -std=c++2a -O2 -DVESTREL_LIBRARY_FILE='"libVestrel64.so"' {includes} {sources} -o {host} -ldl
mkdir receipt demo
HOME=$PWD/receipt {host} {shlex.quote(library)} > receipt.txt || echo "receipt host status $?"
cd {shlex.quote(DIST_DIR)}
HOME={shlex.quote(cls.home)}/demo ./vestrel-host demo > {shlex.quote(cls.home)}/demo.txt || echo "demo status $?"
"""
        cls.status, cls.output = in_root(script, cls.home)
        cls.there = os.path.join(ROOT + cls.home)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.there, ignore_errors=True)
        shutil.rmtree(cls.home, ignore_errors=True)

    def read_there(self, name):
        with open(os.path.join(self.there, name), encoding="utf-8") as file:
            return file.read()

    def test_host_built_there_runs_a_receipt_as_here(self):
        self.assertEqual(self.status, 0, self.output)
        self.assertNotIn("receipt host status", self.output)
        self.assertIn(f"GLIBC {GLIBC}", self.output)
        home = os.path.join(self.home, "receipt")
        os.makedirs(home)
        status, answers, errors = here([HOST_BUILT_HERE, os.path.join(DIST_DIR, "libVestrel64.so")],
                                       home)
        self.assertEqual(status, 0, errors)
        self.assertIn("ProcessCheck: called, returns bool:true", answers)
        self.assertEqual(self.read_there("receipt.txt"), answers)

    def test_shipped_tool_runs_its_demo_from_dist_as_here(self):
        self.assertEqual(self.status, 0, self.output)
        self.assertNotIn("demo status", self.output)
        home = os.path.join(self.home, "demo")
        os.makedirs(home)
        status, demo, errors = here(["./vestrel-host", "demo"], home, cwd=DIST_DIR)
        self.assertEqual(status, 0, errors)
        self.assertEqual(self.read_there("demo.txt"), demo)


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: debootstrap and chroot need root")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]], verbosity=2)
