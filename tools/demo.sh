#!/usr/bin/env bash
# The demo: a sample FSX installation in a private Wine prefix and Tarvik.exe running on it.
# With a display (and TARVIK_DEMO_DRIVE unset) the program is yours to use; without one the
# walk-through drives it under Xvfb and leaves the report and screenshots in build/demo/, and again
# on screens scaled to 150 % and 200 % in build/demo/dpi144/ and build/demo/dpi192/.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
. "$top/tools/wine-env.sh"
build="$top/build/windows"
out="$top/build/demo"
rm -rf "$out"
mkdir -p "$out"

if [ -n "${DISPLAY:-}" ] && [ -z "${TARVIK_DEMO_DRIVE:-}" ]; then
    echo "Starting Tarvik.exe on the sample installation; its report lands in build/demo/."
    exec "$top/tools/wine-session.sh" --own-display bash -c \
        "\"\$TARVIK_WINE\" \"$build/Walkthrough.exe\" --lay-only \"\$(\"\$TARVIK_WINE\" winepath -w \"$out\" 2>/dev/null)\" &&
         cd \"$out\" && \"\$TARVIK_WINE\" \"$build/Tarvik.exe\""
fi

# The walk-through at 100 %, then again at 150 % and 200 % into dpi144/ and dpi192/, under the same names. Its
# working folder, where the report is written, is one on the prefix's own drive C:, where a customer would unpack
# the program, so that the report's path the window and the screenshots show is such a folder's; what it leaves
# there is then moved here.
"$top/tools/wine-session.sh" --display bash -c '
    for dpi in 96 144 192; do
        folder="$1"
        [ "$dpi" = 96 ] || folder="$1/dpi$dpi"
        mkdir -p "$folder"
        run="$("$TARVIK_WINE" winepath -u "C:\\users\\Public\\Downloads\\Tarvik" 2>/dev/null)"
        # Without an answer the removal and the move below would act on / itself.
        [ -n "$run" ] || { echo "demo: winepath gave no folder for C:\\users\\Public\\Downloads\\Tarvik" >&2; exit 1; }
        rm -rf "$run"
        mkdir -p "$run"
        echo "At $dpi dots per inch:"
        (cd "$run" && "$TARVIK_WINE" "$2" --dpi "$dpi" "$("$TARVIK_WINE" winepath -w "$run" 2>/dev/null)")
        mv "$run"/* "$folder"/
    done' demo "$out" "$build/Walkthrough.exe" | tr -d '\r'
shopt -s nullglob
for shot in "$out"/*.bmp "$out"/dpi*/*.bmp; do
    /usr/bin/convert "$shot" "${shot%.bmp}.png" && rm -f "$shot"
done
# Support's side: tarvik-triage reads the report, and its page is drawn by headless Chromium where there is one.
"$top/build/native/tarvik-triage" --jsonl "$out/triage.jsonl" --csv "$out/triage.csv" --html "$out/triage.html" \
    "$out/DataReport.txt"
if chromium="$(command -v chromium || command -v chromium-browser)"; then
    profile="$(mktemp -d)"
    "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$profile" --screenshot="$out/triage.png" \
        --window-size=1200,1400 "file://$out/triage.html" >/dev/null 2>&1 || echo "Chromium drew no picture of the page"
    rm -rf "$profile"
else
    echo "No Chromium here (apt-get install chromium): the triage page has no screenshot"
fi
# A desk of made-up reports (a few hundred over eight weeks, one problem rising, one new in the last week) and its
# page, drawn at a phone's, a laptop's and a wide screen's width by the page's own test.
rm -rf "$out/desk"
"$top/build/native/triage_demo_desk" "$out/desk" 300 2026-06-22
"$top/build/native/tarvik-triage" --jsonl "$out/desk.jsonl" --csv "$out/desk.csv" --html "$out/desk.html" "$out/desk" \
    > "$out/desk-summary.txt"
"$top/tests/triage/page-check.sh" "$top/build/native/tarvik-triage" "$top/build/native/triage_demo_desk" "$out" ||
    echo "The desk's page was not drawn (see above)"
echo "Report: build/demo/DataReport.txt; triage page: build/demo/triage.html"
echo "A desk of 300 made-up reports: build/demo/desk/, its page build/demo/desk.html (triage-390.png, triage-1366.png,"
echo "triage-1920.png), its summary build/demo/desk-summary.txt"
echo "Screenshots: $(cd "$out" && ls *.png | tr '\n' ' ')(and at 144 and 192 dots per inch in dpi144/, dpi192/)"
