#!/usr/bin/env bash
# Runs one Windows program under Wine in a prefix that tools/wine-session.sh made for this run.
#   tools/wine-run.sh PROGRAM [ARGUMENTS...]
#   tools/wine-run.sh --each-prefix COMMAND...   a Linux command once for each prefix ($WINEPREFIX)
# Where the session has several prefixes, the program takes the first that no other program of the
# session holds, and holds it until it ends: programs side by side never share a prefix, and those
# that share one run one after another.
set -u
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    echo "wine-run.sh: no Wine prefix for this run; start the tests with tools/wine-session.sh" >&2
    exit 1
fi
. "$(dirname "$0")/wine-env.sh"
prefixes="${TARVIK_WINE_PREFIXES:-}"

if [ "${1:-}" = --each-prefix ]; then
    shift
    [ -n "$prefixes" ] || exec "$@"
    for prefix in "$prefixes"/*/; do
        WINEPREFIX="${prefix%/}" "$@" || exit
    done
    exit 0
fi

# The program writes to a file that this script follows until the program ends. Processes the program
# starts (a viewer, Wine's desktop or services started on demand) inherit that file, never this
# script's output: ctest waits for its pipe to close, and a process left running would hold it
# until the test's timeout although the test has ended.
run() {
    local output status
    output="$(mktemp "${TMPDIR:-/tmp}/tarvik-run.XXXXXX")"
    "$TARVIK_WINE" "$@" >"$output" 2>&1 9>&- </dev/null &
    local program=$!
    watch_exit "$program" "$output" &
    local watcher=$!
    tail -s 0.1 -n +1 -f --pid="$program" "$output"
    wait "$program"
    status=$?
    kill "$watcher" 2>/dev/null
    if [ "$status" -ge 128 ] && [ -e "$output.unfinished-exit" ]; then
        # Ended by the watcher: the test program's own summary tells how its tests went.
        if grep -q '^\[  FAILED  \]' "$output"; then status=1; else status=0; fi
    fi
    rm -f "$output" "$output.unfinished-exit"
    return "$status"
}

# A test program that has printed GoogleTest's closing summary has nothing left to do but exit. Under
# the i386 emulation the exit of a Wine process was seen to hang now and then, on a loaded machine;
# such a program is ended 20 s after its summary, and its summary stands.
watch_exit() {
    local program=$1 output=$2
    while kill -0 "$program" 2>/dev/null; do
        if grep -q '^\[==========\] .* ran\.' "$output"; then
            for _ in $(seq 200); do kill -0 "$program" 2>/dev/null || return 0; sleep 0.1; done
            echo "wine-run.sh: the program printed its summary 20 s ago and has not exited; ending it" >&2
            touch "$output.unfinished-exit"
            kill -KILL "$program" 2>/dev/null
            return 0
        fi
        sleep 0.5
    done
}

if [ -z "$prefixes" ]; then
    run "$@"
    exit
fi
while :; do
    for prefix in "$prefixes"/*/; do
        prefix="${prefix%/}"
        exec 9>"$prefix.lock"
        if flock -n 9; then
            export WINEPREFIX="$prefix"
            # The lock stays with this script: programs the test leaves running must not hold it.
            run "$@"
            exit
        fi
    done
    sleep 0.2
done
