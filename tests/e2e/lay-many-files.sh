#!/usr/bin/env bash
# Lays folders of 50,000 empty files on the test prefix's C: drive for the flows that run a report
# over a large title folder. Wine makes files one at a time ever slower as a folder fills (each new
# name is compared with the whole folder), so they are made here, from the Linux side, in a second;
# each flow moves its own copy into the simulator it lays.
set -euo pipefail
: "${WINEPREFIX:?run inside tools/wine-session.sh}"
top="$WINEPREFIX/drive_c/tarvik-many-files"
rm -rf "$top"
for copy in answering closing; do
    mkdir -p "$top/$copy"
    (cd "$top/$copy" && seq -f 'file%.0f.bin' 0 49999 | xargs touch)
done
