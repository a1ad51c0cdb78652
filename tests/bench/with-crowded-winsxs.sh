#!/usr/bin/env bash
# Inside a Wine session (tools/wine-session.sh): lays C:\windows\WinSxS-hostile, the prefix's own WinSxS
# (hard links) and 5,000 SimConnect folders beside what it holds, runs one command, and removes the
# folder. The hostile part of make bench swaps it in for WinSxS during its one side-by-side case: Wine
# makes a folder in a crowded folder only after looking for its name through the whole folder, so
# laying 5,000 of them from Windows takes a minute, and from here a moment.
#   tests/bench/with-crowded-winsxs.sh COMMAND...
# BENCH_HOSTILE_DIVISOR=N divides the number of folders by N, as the hostile part's other counts.
set -euo pipefail
windows="$WINEPREFIX/drive_c/windows"
own="$(find "$windows" -maxdepth 1 -type d -iname winsxs | head -n 1)"
crowded="$windows/WinSxS-hostile"
rm -rf "$crowded"
cp -al "$own" "$crowded"
count=$((5000 / ${BENCH_HOSTILE_DIVISOR:-1}))
[ "$count" -ge 1 ] || count=1
for n in $(seq 1 "$count"); do
    printf 'x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.%d.0_x-ww_%08x\n' "$n" \
        $(((n * 2654435761) % 4294967296))
done | (cd "$crowded" && xargs mkdir)

status=0
"$@" || status=$?
# The hostile part swaps the folders back; should it have been ended between the two, the crowded one
# is WinSxS now and the prefix's own is WinSxS-own.
if [ -d "$windows/WinSxS-own" ]; then
    rm -rf "$(find "$windows" -maxdepth 1 -type d -iname winsxs | head -n 1)"
    mv "$windows/WinSxS-own" "$own"
fi
rm -rf "$crowded"
exit "$status"
