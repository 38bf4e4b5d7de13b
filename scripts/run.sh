#!/usr/bin/env bash
# Builds both DLLs and runs a short session through our own host under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
for preset in win64 win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
    bash cmake/wine-run.sh "build/$preset/wine" "build/$preset/bin/host_tests.exe" --gtest_brief=1
done
