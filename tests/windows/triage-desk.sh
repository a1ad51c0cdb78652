#!/usr/bin/env bash
# TarvikTriage.exe under Wine on a desk's folder laid from Linux: a report saved by Notepad as UTF-16 under a
# name with an accent, the same report in UTF-8 with LF line ends, and a file of no report. The report must be
# read once with both places, its sentence's kind known, and the folder's other file skipped.
#   triage-desk.sh TARVIKTRIAGE_EXE   (run inside tools/wine-session.sh)
set -euo pipefail
exe="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
desk="$(mktemp -d)"
out="$(mktemp -d)"
trap 'rm -rf "$desk" "$out"' EXIT
report='Test Data Report
Created on: on Sunday December 13, 2026 at 19:40:12

Operating System:
Windows 10/64

Simulator Platform:
Microsoft Flight Simulator X

------------------------

Software data for the Morvane Z-14 Serrin
Gauge files found:


------------------------

SUPPORT CHECKS

Problems found: 1
- The gauge file C:\FSX\Gauges\Café.dll is missing: reinstall the Morvane Z-14 Serrin.

Written by Tarvik 1.0.0.0
'
mkdir -p "$desk/ticket 4411"
printf '%s' "$report" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16 > "$desk/ticket 4411/DataReport (3) é.txt"
printf '\xEF\xBB\xBF%s' "$report" > "$desk/Re_ ticket 4411 - DataReport.txt"
printf 'Customer called twice.\r\n' > "$desk/note.txt"

windows_desk="Z:$(echo "$desk" | tr / '\\')"
windows_out="Z:$(echo "$out" | tr / '\\')"
"$here/tools/wine-run.sh" "$exe" --jsonl "$windows_out\\out.jsonl" "$windows_desk" > "$out/summary.txt"
tr -d '\r' < "$out/summary.txt"
lines="$(wc -l < "$out/out.jsonl")"
[ "$lines" -eq 1 ] || { echo "expected one report, got $lines"; cat "$out/out.jsonl"; exit 1; }
grep -qF '"report":1},{"path":' "$out/out.jsonl" || { echo "one place only"; cat "$out/out.jsonl"; exit 1; }
grep -qF 'DataReport (3) é.txt' "$out/out.jsonl" || { echo "the accented name was lost"; cat "$out/out.jsonl"; exit 1; }
grep -qF '"counts":{"gauge-missing":1}' "$out/out.jsonl" || { echo "kind not known"; cat "$out/out.jsonl"; exit 1; }
grep -qF 'Files skipped, holding no report: 1' "$out/summary.txt" || { echo "note.txt not skipped"; exit 1; }

# Its own output is replaced whole by a second run; a file it did not write, or one inside the folder read (by
# any spelling of its letters), is never written: the run stops with status 2 and the file stays as it was.
"$here/tools/wine-run.sh" "$exe" --jsonl "$windows_out\\out.jsonl" "$windows_desk" > "$out/summary.txt"
[ "$(wc -l < "$out/out.jsonl")" -eq 1 ] || { echo "its own output was not replaced"; exit 1; }
printf 'Rota for December.\r\n' > "$out/rota.txt"
upper_desk="Z:$(dirname "$desk" | tr / '\\')\\$(basename "$desk" | tr '[:lower:]' '[:upper:]')"
for output in "$windows_out\\rota.txt" "$windows_desk\\note.txt" "$upper_desk\\page.html"; do
    code=0
    # The program's errors come with its output.
    "$here/tools/wine-run.sh" "$exe" --html "$output" "$windows_desk" > "$out/told.txt" || code=$?
    [ "$code" -eq 2 ] || { echo "--html $output: exit $code, not 2"; cat "$out/told.txt"; exit 1; }
    grep -qF 'will not write' "$out/told.txt" || { echo "--html $output: not told"; cat "$out/told.txt"; exit 1; }
done
[ "$(cat "$out/rota.txt")" = $'Rota for December.\r' ] || { echo "rota.txt changed"; exit 1; }
[ "$(cat "$desk/note.txt")" = $'Customer called twice.\r' ] || { echo "note.txt changed"; exit 1; }
[ ! -e "$desk/page.html" ] || { echo "a page was written inside the desk"; exit 1; }
echo "TarvikTriage.exe read the desk"
