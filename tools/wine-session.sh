#!/usr/bin/env bash
# Makes a throwaway Wine prefix, runs one command inside it with a persistent wineserver, and
# removes the prefix afterwards.
#   tools/wine-session.sh [--display | --own-display] COMMAND...
# Without an option Wine's null graphics driver runs every window with no X server (fast, for CI);
# with --display the windows go to a new Xvfb screen ($DISPLAY is set) so they can be photographed;
# with --own-display they go to the display the caller already has.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-env.sh"

with_display=0
own_display=0
case "${1:-}" in
--display) with_display=1; shift ;;
--own-display) own_display=1; shift ;;
esac

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarvik-wine.XXXXXX")"
export WINEPREFIX="$scratch/prefix"
export HOME="$scratch/home"
mkdir -p "$HOME"
xvfb_pid=""
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

if [ "$with_display" = 1 ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
elif [ "$own_display" = 0 ]; then
    unset DISPLAY
fi

mkdir -p "$WINEPREFIX"
# A 64-bit prefix, as on the 64-bit Windows our customers mostly run; its services stay native even
# where 32-bit programs are emulated.
"$TARVIK_WINE64" wineboot -i >/dev/null 2>&1 || true
reg() { "$TARVIK_WINE64" reg add "$@" /f >/dev/null 2>&1; }
# A crash ends the program with an error instead of waiting for someone to close a dialog.
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
if [ "$with_display" = 1 ]; then
    # Unmanaged windows close without the window manager's delay.
    reg 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
elif [ "$own_display" = 0 ]; then
    reg 'HKCU\Software\Wine\Drivers' /v Graphics /d null
fi
# The report is opened with the shell's "open" verb; a fresh prefix knows no viewer for .txt.
reg 'HKCR\.txt' /ve /d txtfile
reg 'HKCR\txtfile\shell\open\command' /ve /d 'notepad.exe "%1"'
# The desktop reads the driver setting when it starts: start everything again with it, and keep
# one server running so that each test program does not pay for a new one.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p
"$TARVIK_WINE64" wineboot >/dev/null 2>&1 || true

"$@"
