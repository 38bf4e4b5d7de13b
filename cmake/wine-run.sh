#!/usr/bin/env bash
# Runs a Windows program under wine in the build folder's own prefix, without a
# display. Usage: wine-run.sh PREFIX PROGRAM [ARG...]
set -euo pipefail
# Wine takes only an absolute prefix.
export WINEPREFIX="$(realpath -m "$1")"
shift
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$(dirname "$WINEPREFIX")"
# Tests start in parallel; one of them makes the prefix, the others wait.
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 || true
        wineserver --wait || true
    fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
