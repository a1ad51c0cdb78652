#!/usr/bin/env bash
# Makes throwaway Wine prefixes, runs one command with them, each prefix with a persistent wineserver,
# and removes them afterwards.
#   tools/wine-session.sh [--display | --own-display] [--workers N] COMMAND...
# Without an option Wine's null graphics driver runs every window with no X server (fast, for CI);
# with --display the windows go to a new Xvfb screen ($DISPLAY is set) so they can be photographed;
# with --own-display they go to the display the caller already has.
# --workers N (default 1) makes N prefixes, so that N programs can run side by side, each in a prefix no
# other one uses meanwhile: tools/wine-run.sh picks a free one, and ctest runs N tests at a time.
# The prefixes are clones of one template made once; a session started inside another clones the
# outer session's template instead of making its own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-env.sh"

mode=null
workers=1
while [ $# -gt 0 ]; do
    case "$1" in
    --display) mode=xvfb; shift ;;
    --own-display) mode=own; shift ;;
    --workers) workers="$2"; shift 2 ;;
    *) break ;;
    esac
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarvik-wine.XXXXXX")"
export HOME="$scratch/home"
mkdir -p "$HOME" "$scratch/prefixes"
xvfb_pid=""
cleanup() {
    for prefix in "$scratch"/prefixes/*/ "$scratch/template"; do
        [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

if [ "$mode" = xvfb ]; then
    # Xvfb takes the first free display number itself and writes it once it accepts clients. The screen
    # holds the windows whole at 200 %.
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$scratch/display")"
elif [ "$mode" = null ]; then
    unset DISPLAY
fi

reg() { "$TARVIK_WINE64" reg "$@" /f >/dev/null 2>&1; }
# The graphics driver of the session. The desktop reads it when it starts, so the prefix's server is
# stopped afterwards, which also writes the registry to the prefix's files.
set_driver() {
    if [ "$mode" = null ]; then
        reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null
    else
        reg delete 'HKCU\Software\Wine\Drivers' /v Graphics || true
    fi
    if [ "$mode" = xvfb ]; then
        # Unmanaged windows close without the window manager's delay.
        reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
    fi
}
stop_server() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
}

template="${TARVIK_WINE_TEMPLATE:-}"
if [ -z "$template" ] || [ ! -d "$template" ]; then
    template="$scratch/template"
    # A 64-bit prefix, as on the 64-bit Windows our customers mostly run; its services stay native
    # even where 32-bit programs are emulated.
    WINEPREFIX="$template" "$TARVIK_WINE64" wineboot -i >/dev/null 2>&1 || true
    # Documents, Desktop and the like are links to $HOME: made real folders, each clone has its own.
    for link in "$template"/drive_c/users/*/*; do
        if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
    done
    (
        export WINEPREFIX="$template"
        # A crash ends the program with an error instead of waiting for someone to close a dialog.
        reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
        # The report is opened with the shell's "open" verb; a fresh prefix knows no viewer for .txt.
        reg add 'HKCR\.txt' /ve /d txtfile
        reg add 'HKCR\txtfile\shell\open\command' /ve /d 'notepad.exe "%1"'
        set_driver
        stop_server
    )
    export TARVIK_WINE_TEMPLATE="$template"
    template_mode=$mode
else
    template_mode=other # the outer session's, whose driver may differ
fi

# A clone shares the template's files through hard links, so programs may add and remove files but
# never write to one in place; the registry files are copies, which the clone's server rewrites.
start_worker() {
    export WINEPREFIX="$1"
    cp -al "$template" "$WINEPREFIX"
    rm "$WINEPREFIX"/*.reg
    cp -a "$template"/*.reg "$WINEPREFIX"/
    if [ "$template_mode" != "$mode" ]; then
        set_driver
        stop_server
    fi
    # One server that outlives every program, so that each test program does not pay for a new one.
    wineserver -p
    "$TARVIK_WINE64" wineboot >/dev/null 2>&1 || true
}
starting=()
for worker in $(seq "$workers"); do
    start_worker "$scratch/prefixes/$worker" &
    starting+=($!)
done
for pid in "${starting[@]}"; do wait "$pid"; done

# The first prefix for programs run without tools/wine-run.sh.
export WINEPREFIX="$scratch/prefixes/1" TARVIK_WINE_PREFIXES="$scratch/prefixes"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$workers}"
"$@"
