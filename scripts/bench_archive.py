"""The archive's readers over large archives: check and tape over archives of
ordinary receipts of 16 and 64 MiB, as the driver writes them (shifts of
sales, returns, purchases, corrections and cash, the packages of
tests/data/receipts). Prints each command's time, its rate and how the time
grows with the size: linear when the 64 MiB run takes 4 times the 16 MiB one.
Then check over one receipt with 160,000 attributes on one element, which
should take well under a second. Each figure is the best of a few runs.

Usage: bench_archive.py HOST PACKAGES FOLDER
"""
import os
import subprocess
import sys
import time

from large_archive import line, write_archive

host, packages_folder, folder = sys.argv[1:4]
SIZES = (16, 64)  # MiB
RUNS = 3  # the best taken: other work on the machine only slows a run down


def best_times(args):
    """The best wall-clock and processor seconds of RUNS runs."""
    wall = cpu = None
    for _ in range(RUNS):
        start = time.perf_counter()
        process = subprocess.Popen([host, *args], stdout=subprocess.DEVNULL)
        _, _, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        used = usage.ru_utime + usage.ru_stime
        wall = elapsed if wall is None else min(wall, elapsed)
        cpu = used if cpu is None else min(cpu, used)
    return wall, cpu


os.makedirs(folder, exist_ok=True)
times = {}
# Processor time too: on a busy machine it wanders less than the clock.
print(f"{'command':<8}{'MiB':>6}{'seconds':>10}{'MB/s':>9}{'cpu s':>9}{'MB/cpu s':>10}")
for size in SIZES:
    path = os.path.join(folder, f"archive_{size}.journal")
    if not os.path.exists(path) or os.path.getsize(path) < size << 20:
        write_archive(path, size << 20, packages_folder)
    megabytes = os.path.getsize(path) / 1e6
    for command in ("check", "tape"):
        wall, cpu = best_times([command, "--archive", path])
        times[command, size] = cpu
        print(f"{command:<8}{size:>6}{wall:>10.2f}{megabytes / wall:>9.1f}{cpu:>9.2f}"
              f"{megabytes / cpu:>10.1f}")
wide = os.path.join(folder, "wide_element.journal")
with open(wide, "w", encoding="utf-8", newline="\n") as out:
    attributes = " ".join(f'a{i}="{i}"' for i in range(160000))
    out.write(line("receipt", 1, 1, {"Electronically": False, "CheckPackage":
                                     f"<CheckPackage><Parameters {attributes}/></CheckPackage>"}))
wide_seconds, _ = best_times(["check", "--archive", wide])
print(f"check of one element with 160,000 attributes: {wide_seconds:.2f} s")
print("== Ratios")
for command in ("check", "tape"):
    ratio = times[command, SIZES[1]] / times[command, SIZES[0]]
    print(f"{command} {SIZES[1]} MiB / {SIZES[0]} MiB, processor time: {ratio:.2f} "
          f"(linear: {SIZES[1] // SIZES[0]})")
print(f"check of 160,000 attributes: {wide_seconds:.2f} s (goal: below 1)")
