#!/usr/bin/env bash
# Installs what is missing, builds every flavour and runs every test of each,
# the Windows ones under wine; then packs dist/Vestrel.zip.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

failed=()
for preset in native linux64 win64 win32 fuzz; do
    echo "=== $preset"
    if cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" &&
        ctest --preset "$preset"; then
        :
    else
        failed+=("$preset")
    fi
done

echo "=== bundle"
cmake -DDIST_DIR=dist -DBUNDLE=dist/Vestrel.zip -P packaging/bundle.cmake || failed+=(bundle)

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All flavours passed."
