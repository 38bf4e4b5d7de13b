#!/usr/bin/env bash
# Builds what the benchmarks need and runs them all: Google Benchmark on the
# Linux build, the timing program under wine on the Windows builds; then the
# ratios of all of them together; and check and tape over large archives,
# natively. State files go to a folder beside each
# program in the build folder, which must be on a real disk: on a memory file
# system every flush is free and the ratios mean nothing.
# Usage: scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=Floor]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

on_disk() {
    local fs
    fs=$(stat -f -c %T "$1")
    case "$fs" in
        tmpfs | ramfs) echo "$1 is on $fs, not on a disk: build elsewhere" >&2; exit 1 ;;
    esac
}

out=build/bench
mkdir -p "$out"

cmake --preset linux64 >/dev/null
cmake --build --preset linux64 --target vestrel_bench
on_disk build/linux64/bin
# Repeated, interleaved and the median taken: the disk's timing wanders.
build/linux64/bin/vestrel_bench --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
    "$@" | tee "$out/linux64.txt"

for preset in win64 win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target vestrel_wine_bench
    on_disk "build/$preset/bin"
    echo "=== $preset under wine"
    cmake/wine-run.sh "build/$preset/wine" "build/$preset/bin/vestrel_wine_bench.exe" |
        tee "$out/$preset.txt"
done

# The archive's readers, natively: check, tape and the page over 16 and 64 MiB,
# a 2 MB text, a 30 MB record of small elements, and their peak memory.
cmake --build --preset linux64 --target vestrel-host
echo "=== archive readers (linux64)"
python3 scripts/bench_archive.py build/linux64/bin/vestrel-host tests/data/receipts "$out" |
    tee "$out/archive.txt"

echo
echo "===== All ratios"
for preset in linux64 win64 win32; do
    echo "--- $preset"
    sed -n '/^== Ratios/,$p' "$out/$preset.txt" | tail -n +2
done
echo "--- archive readers"
sed -n '/^== Ratios/,$p' "$out/archive.txt" | tail -n +2
