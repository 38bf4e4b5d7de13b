"""The archive's readers over large archives: check, tape and tape --html over
archives of ordinary receipts of 16 and 64 MiB, as the driver writes them
(shifts of sales, returns, purchases, corrections and cash, the packages of
tests/data/receipts). Prints each command's time, its rate and how the time
grows with the size: linear when the 64 MiB run takes 4 times the 16 MiB one;
and the page's time against the tape's (at most 3 times). Then check over one
receipt with 16,000 attributes on one element and tape over one with a 2 MB
text, each well under a second; and the peak memory of every reader over a
30 MB record of small elements and over the 64 MiB archive (at most 64 MiB).
Each time is the best of a few runs.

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
print(f"{'command':<12}{'MiB':>6}{'seconds':>10}{'MB/s':>9}{'cpu s':>9}{'MB/cpu s':>10}")
for size in SIZES:
    path = os.path.join(folder, f"archive_{size}.journal")
    if not os.path.exists(path) or os.path.getsize(path) < size << 20:
        write_archive(path, size << 20, packages_folder)
    megabytes = os.path.getsize(path) / 1e6
    for command in (["check"], ["tape"], ["tape", "--html", "-"]):
        wall, cpu = best_times([*command, "--archive", path])
        name = " ".join(command[:2])
        times[name, size] = cpu
        print(f"{name:<12}{size:>6}{wall:>10.2f}{megabytes / wall:>9.1f}{cpu:>9.2f}"
              f"{megabytes / cpu:>10.1f}")
wide = os.path.join(folder, "wide_element.journal")
with open(wide, "w", encoding="utf-8", newline="\n") as out:
    attributes = " ".join(f'a{i}="{i}"' for i in range(16000))
    out.write(line("receipt", 1, 1, {"Electronically": False, "CheckPackage":
                                     f"<CheckPackage><Parameters {attributes}/></CheckPackage>"}))
wide_seconds, _ = best_times(["check", "--archive", wide])
print(f"check of one element with 16,000 attributes: {wide_seconds:.2f} s")


def sale(lines):
    return ('<CheckPackage><Parameters OperationType="1"/><Positions>' + lines +
            '<FiscalString Name="a" Quantity="1" PriceWithDiscount="1" AmountWithDiscount="1"/>'
            '</Positions><Payments Cash="1"/></CheckPackage>')


def one_receipt(name, package):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(line("shift-open", 1, 1, {}))
        out.write(line("receipt", 1, 2, {"Electronically": False, "CheckPackage": package}))
    return path


def peak_mib(args):
    """The peak resident size of a run, as /usr/bin/time -v tells it."""
    run = subprocess.run(["/usr/bin/time", "-v", host, *args], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    kib = int(run.stderr.split("Maximum resident set size (kbytes):")[1].split()[0])
    return kib / 1024


text = one_receipt("text_2mb.journal", sale('<TextString Text="' + "слово " * 190_000 + '"/>'))
text_seconds, _ = best_times(["tape", "--archive", text])
print(f"tape of one receipt with a 2 MB text: {text_seconds:.2f} s")
elements = one_receipt("elements_30mb.journal", sale("<a/>" * 7_500_000))
archive = os.path.join(folder, f"archive_{SIZES[1]}.journal")
print(f"{'peak MiB':<16}{'30 MB record':>14}{f'{SIZES[1]} MiB archive':>16}")
peaks = {}
for command in (["check"], ["tape"], ["tape", "--html", "-"], ["journal"]):
    name = " ".join(command[:2])
    peaks[name] = (peak_mib([*command, "--archive", elements]), peak_mib([*command, "--archive", archive]))
    print(f"{name:<16}{peaks[name][0]:>14.1f}{peaks[name][1]:>16.1f}")
print("== Ratios")
for command in ("check", "tape"):
    ratio = times[command, SIZES[1]] / times[command, SIZES[0]]
    print(f"{command} {SIZES[1]} MiB / {SIZES[0]} MiB, processor time: {ratio:.2f} "
          f"(linear: {SIZES[1] // SIZES[0]})")
html_ratio = times["tape --html", SIZES[1]] / times["tape", SIZES[1]]
print(f"tape --html / tape over {SIZES[1]} MiB, processor time: {html_ratio:.2f} (goal: at most 3)")
print(f"check of 16,000 attributes: {wide_seconds:.2f} s (goal: below 1)")
print(f"tape of a 2 MB text: {text_seconds:.2f} s (goal: below 1)")
print(f"highest peak: {max(max(p) for p in peaks.values()):.1f} MiB (goal: at most 64)")
