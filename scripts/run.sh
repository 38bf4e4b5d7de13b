#!/usr/bin/env bash
# The main job: builds the three deliverables with vestrel-host, runs the demo
# sessions of TMyClass and of TMyClass4 with the shipped tools from dist/:
# against the Linux shared object natively and against the 64-bit and then the
# 32-bit DLL under wine; and packs dist/Vestrel.zip.
# Registers keep their state on disk, so every run numbers on from the last one:
# the Linux one in the user's data folder, the Windows ones in the profile of a
# single wine prefix, which both DLLs share as the two clients of one machine would.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

for preset in linux64 win64 win32; do
    echo "=== building $preset"
    cmake --preset "$preset" >/dev/null
    if ! cmake --build --preset "$preset" --target vestrel-host >"build/$preset/build.log" 2>&1; then
        cat "build/$preset/build.log"
        exit 1
    fi
done

# A Russian user on a UTF-8 terminal; for wine, a Windows with code page 1251.
export LC_ALL=ru_RU.UTF-8
echo
# The shipped tools, each on the library beside it in dist/: the 2004 session,
# then the equipment library's 4.x one.
for class in TMyClass TMyClass4; do
    dist/vestrel-host demo --class "$class"
    for width in 64 32; do
        echo
        bash cmake/wine-run.sh "$PWD/build/wine" "dist/vestrel-host$width.exe" demo --class "$class"
    done
    echo
done
cmake -DDIST_DIR=dist -DBUNDLE=dist/Vestrel.zip -P packaging/bundle.cmake
