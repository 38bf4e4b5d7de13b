"""The archive's readers over large archives: check and tape over archives of
ordinary receipts of 16 and 64 MiB, as the driver writes them (shifts of
sales, returns, purchases, corrections and cash, the packages of
tests/data/receipts). Prints each command's time, its rate and how the time
grows with the size: linear when the 64 MiB run takes 4 times the 16 MiB one.

Usage: bench_archive.py HOST PACKAGES FOLDER
"""
import json
import os
import subprocess
import sys
import time

host, packages_folder, folder = sys.argv[1:4]
SIZES = (16, 64)  # MiB
RUNS = 3  # the best taken: other work on the machine only slows a run down


def packages():
    found = []
    for name in sorted(os.listdir(packages_folder)):
        with open(os.path.join(packages_folder, name), encoding="utf-8") as file:
            found.append(("correction" if "correction" in name else "receipt", file.read()))
    return found


def line(kind, shift, document, inputs):
    record = {"kind": kind, "register": 1, "time": "2026-12-21T10:00:00", "shift": shift}
    if document:
        record["doc"] = document
    if kind in ("receipt", "correction"):
        record["fiscalSign"] = "00010101"
    record["input"] = inputs
    return json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n"


def write_archive(path, size):
    written, shift, document = 0, 0, 0
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        while written < size:
            shift += 1
            document += 1
            chunk = [line("shift-open", shift, document, {"InputParameters": None}),
                     line("cash", shift, 0, {"InputParameters": None, "Amount": 5000})]
            for kind, xml in packages() * 20:
                document += 1
                inputs = ({"Electronically": False, "CheckPackage": xml} if kind == "receipt"
                          else {"CheckCorrectionPackage": xml})
                chunk.append(line(kind, shift, document, inputs))
            document += 1
            chunk.append(line("shift-close", shift, document, {"InputParameters": None}))
            text = "".join(chunk)
            out.write(text)
            written += len(text.encode("utf-8"))


def best_time(args):
    best = None
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run([host, *args], stdout=subprocess.DEVNULL, check=False)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


os.makedirs(folder, exist_ok=True)
times = {}
print(f"{'command':<8}{'MiB':>6}{'seconds':>10}{'MB/s':>9}")
for size in SIZES:
    path = os.path.join(folder, f"archive_{size}.journal")
    if not os.path.exists(path) or os.path.getsize(path) < size << 20:
        write_archive(path, size << 20)
    megabytes = os.path.getsize(path) / 1e6
    for command in ("check", "tape"):
        seconds = best_time([command, "--archive", path])
        times[command, size] = seconds
        print(f"{command:<8}{size:>6}{seconds:>10.2f}{megabytes / seconds:>9.1f}")
print("== Ratios")
for command in ("check", "tape"):
    ratio = times[command, SIZES[1]] / times[command, SIZES[0]]
    print(f"{command} {SIZES[1]} MiB / {SIZES[0]} MiB: {ratio:.2f} (linear: {SIZES[1] // SIZES[0]})")
