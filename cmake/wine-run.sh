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

# The server of a prefix works in a folder named after the prefix's device and inode.
server_running() {
    local id pid
    id="server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
    for pid in $(pgrep -x 'wineserver(64)?'); do
        [[ "$(readlink "/proc/$pid/cwd")" == */"$id" ]] && return 0
    done
    return 1
}
# Tests start in parallel; one of them makes the prefix, the others wait.
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 || true
        wineserver --wait || true
    fi
    # Whatever starts the server also starts wine's services, and they keep its
    # output open as long as the server lives: a test runner would then wait
    # for every other wine program to end. Start them here, on no one's output.
    if ! server_running; then
        wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
