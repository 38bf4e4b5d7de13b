"""The Linux build and the 64-bit Windows build under wine on one register, as
when APPDATA points the Linux tool at a wine profile: store workers of both
make receipts at once, and every document number is handed out once and
recorded once.

Usage: both_builds_test.py LINUX_WORKER WINDOWS_WORKER [RUNNER...]
LINUX_WORKER is the linux64 build's store_worker, skipped (status 77) when it
is not built; RUNNER is how the Windows one is started (wine in its prefix).
"""
import json
import os
import subprocess
import sys
import tempfile
from cli_support import program_path

LINUX_WORKER, WINDOWS_WORKER, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3:]
WORKERS_EACH = 3
RECEIPTS = 40
REGISTER = 11


def start(command):
    worker = subprocess.Popen(command, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
    assert worker.stdout.readline().strip() == b"ready", command
    return worker


def main():
    if not os.path.isfile(LINUX_WORKER):
        print(f"skipped: {LINUX_WORKER} is not built (build the linux64 preset)")
        return 77
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(WINDOWS_WORKER))) as profile:
        arguments = [str(REGISTER), str(RECEIPTS)]
        workers = [start([LINUX_WORKER, profile] + arguments) for _ in range(WORKERS_EACH)]
        workers += [start(RUNNER + [WINDOWS_WORKER, program_path(profile, True)] + arguments)
                    for _ in range(WORKERS_EACH)]
        open(os.path.join(profile, "go"), "w").close()
        numbers, failed = [], 0
        for worker in workers:
            numbers += [int(line) for line in worker.stdout]
            failed += worker.wait() != 0
        expected = list(range(1, 2 * WORKERS_EACH * RECEIPTS + 1))
        journal = os.path.join(profile, "1C", "1cv8", "Vestrel", f"Vestrel_{REGISTER}.journal")
        with open(journal, encoding="utf-8") as lines:
            recorded = [json.loads(line)["doc"] for line in lines]
    problems = []
    if failed:
        problems.append(f"{failed} workers failed")
    if sorted(numbers) != expected:
        twice = sorted({n for n in numbers if numbers.count(n) > 1})
        problems.append(f"{len(numbers)} numbers handed out, given twice: {twice[:20]}")
    if recorded != expected:
        problems.append(f"the journal's numbers are not 1 to {expected[-1]} in order")
    for problem in problems:
        print(problem)
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


sys.exit(main())
