#!/usr/bin/env bash
# Runs one Windows program under Wine in the prefix that tools/wine-session.sh made for this run.
set -u
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    echo "wine-run.sh: no Wine prefix for this run; start the tests with tools/wine-session.sh" >&2
    exit 1
fi
. "$(dirname "$0")/wine-env.sh"
exec "$TARVIK_WINE" "$@"
