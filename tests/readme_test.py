"""Every command the README shows with its output, run and compared.

Usage: readme_test.py README SOURCE_DIR HOST [RUNNER...]

A block fenced as ```console is a session: each line starting with "$ " is a
command, run by bash, and the lines up to the next command are what it prints,
stdout and stderr together. "console linux" or "console windows" runs the
block on that system's builds only. In what a command prints, a line "..."
stands for any lines, none included, and "<...>" for any text within a line.

`vestrel-host` in a command is the tool under test (under wine for a Windows
build). Each block runs in a folder of its own with a fresh, empty profile
(XDG_DATA_HOME, APPDATA) and `tests` of the source tree beside it; the commands
of a block share one shell, so an `export` holds for the rest of the block.
RUNNER is what the host is started through, as for host_cli_test.py.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

README, SOURCE, HOST, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
WINDOWS = HOST.endswith(".exe")
SYSTEM = "windows" if WINDOWS else "linux"
STEP = "@@readme-step@@"


def sessions(text):
    """(line number, [(command, expected lines)]) of each console block for this system."""
    found = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        words = lines[i].strip().removeprefix("```").split()
        if not lines[i].startswith("```console") or words[1:] not in ([], [SYSTEM]):
            i += 1
            continue
        start, steps = i + 1, []
        i += 1
        while not lines[i].startswith("```"):
            if lines[i].startswith("$ "):
                steps.append((lines[i][2:], []))
            elif steps:
                steps[-1][1].append(lines[i])
            else:
                raise ValueError(f"README line {i + 1}: output before any command")
            i += 1
        found.append((start, steps))
        i += 1
    return found


def pattern(expected):
    parts = []
    for line in expected:
        if line == "...":
            parts.append(r"(?:[^\n]*\n)*?")
        else:
            parts.append(".*?".join(map(re.escape, line.split("<...>"))) + r"\n")
    return re.compile("".join(parts))


def run_session(steps):
    with tempfile.TemporaryDirectory() as root:
        profile, work = os.path.join(root, "profile"), os.path.join(root, "work")
        os.makedirs(profile)
        os.makedirs(work)
        os.symlink(os.path.join(SOURCE, "tests"), os.path.join(work, "tests"))
        env = dict(os.environ, HOME=profile, XDG_DATA_HOME=profile, APPDATA=profile)
        if WINDOWS:
            # Wine maps drive Z: to the Unix root; a Russian Windows, code page 1251.
            env.update(LC_ALL="ru_RU.UTF-8",
                       VESTREL_TEST_APPDATA="Z:" + profile.replace("/", "\\"))
        tool = " ".join(map(shlex.quote, RUNNER + [HOST]))
        script = [f'vestrel-host() {{ {tool} "$@"; }}', "exec 2>&1"]
        for command, _ in steps:
            script += [command, f"echo {STEP}"]
        # A file, not a pipe: a wineserver the run starts keeps a pipe open.
        with tempfile.TemporaryFile() as out:
            subprocess.run(["bash", "-c", "\n".join(script)], stdout=out, env=env, cwd=work,
                           stdin=subprocess.DEVNULL, timeout=300)
            out.seek(0)
            printed = out.read().decode("utf-8")
    return printed.split(STEP + "\n")[:len(steps)]


class Readme(unittest.TestCase):
    def test_every_console_block_prints_what_it_shows(self):
        with open(README, encoding="utf-8") as f:
            found = sessions(f.read())
        self.assertTrue(found, "no console block in the README")
        for start, steps in found:
            outputs = run_session(steps)
            for (command, expected), printed in zip(steps, outputs):
                with self.subTest(line=start, command=command):
                    if not pattern(expected).fullmatch(printed):
                        self.fail(f"README line {start}: $ {command}\nshows:\n" +
                                  "".join(line + "\n" for line in expected) +
                                  "prints:\n" + printed)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
