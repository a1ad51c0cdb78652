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

[ -n "$prefixes" ] || exec "$TARVIK_WINE" "$@"
while :; do
    for prefix in "$prefixes"/*/; do
        prefix="${prefix%/}"
        exec 9>"$prefix.lock"
        if flock -n 9; then
            export WINEPREFIX="$prefix"
            # The lock stays with this script: programs the test leaves running must not hold it.
            "$TARVIK_WINE" "$@" 9>&-
            exit
        fi
    done
    sleep 0.2
done
