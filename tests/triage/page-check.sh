#!/usr/bin/env bash
# tarvik-triage's page in headless Chromium, at a phone's width (390 px), a laptop's (1366) and a wide screen's
# (1920): the page fits each width without scrolling sideways, its filters read from the address's #part choose
# the reports they name, its kinds' ranking is the terminal summary's, and no text from a report runs as markup.
#   tests/triage/page-check.sh TARVIK_TRIAGE TRIAGE_DEMO_DESK [SCREENSHOTS_FOLDER]
# Exits 77 (skipped) where no Chromium is installed.
set -euo pipefail
triage="$1"
lay_desk="$2"
shots="${3:-}"
chromium="$(command -v chromium || command -v chromium-browser || true)"
if [ -z "$chromium" ]; then
    echo "page-check: skipped, no Chromium here (apt-get install chromium)"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "page-check: $*" >&2; exit 1; }

"$lay_desk" "$work/desk" 300 2026-06-22
# A title that would be markup, or would end the page's data, were it not kept as text.
mkdir -p "$work/desk/hostile"
printf '\xEF\xBB\xBFTest Data Report\r\nCreated on: on Monday June 22, 2026 at 10:00:00\r\n\r\nSoftware data for the </script><script>document.title="owned"</script><b>x\r\n' \
    > "$work/desk/hostile/DataReport.txt"
"$triage" --html "$work/page.html" "$work/desk" > "$work/summary.txt"

run_chromium() {
    local width="$1"
    shift
    timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
        --allow-file-access-from-files --window-size="$width,900" --virtual-time-budget=10000 "$@" 2>/dev/null
}
# Chromium's DOM once the page's script has run, with the address's #part.
dom() {
    run_chromium 1366 --dump-dom "file://$work/page.html$2" > "$1" || fail "Chromium could not open the page"
}
# Headless Chromium's window is 500 px wide at least: the page is laid in a frame of the width asked instead, a
# viewport of that width, and a script of the test's own writes how wide the page's content reaches.
for width in 390 1366 1920; do
    cat > "$work/frame-$width.html" <<FRAME
<!DOCTYPE html><html><head><title>probe</title></head><body style="margin:0">
<iframe id="page" src="page.html#kind=module-64-bit" style="border:0;width:${width}px;height:900px"></iframe>
<script>document.getElementById('page').addEventListener('load', function () {
  var w = frames[0]; document.title = 'width ' + w.document.documentElement.scrollWidth + ' of ' + w.innerWidth;
});</script></body></html>
FRAME
    run_chromium "$((width < 500 ? 500 : width))" --dump-dom "file://$work/frame-$width.html" > "$work/frame-$width.dom" ||
        fail "Chromium could not open the page at $width px"
    title="$(sed -n 's#.*<title>\(.*\)</title>.*#\1#p' "$work/frame-$width.dom")"
    [[ "$title" =~ ^width\ ([0-9]+)\ of\ ([0-9]+)$ ]] || fail "no width told at $width px: '$title'"
    [ "${BASH_REMATCH[2]}" -eq "$width" ] || fail "the page was laid ${BASH_REMATCH[2]} px wide, not $width"
    [ "${BASH_REMATCH[1]}" -le "$width" ] || fail "at $width px the page is ${BASH_REMATCH[1]} px wide: it scrolls sideways"
done
dom "$work/dom-1366.html" "#kind=module-64-bit"
dom=$work/dom-1366.html

# The filter chose the reports naming the kind: as many as the terminal counts, and fewer than all.
grep -q 'id="kind"' "$dom" || fail "no kind filter"
shown="$(sed -n 's#.*<p id="shown">\([0-9]*\) of \([0-9]*\) reports match.*#\1 \2#p' "$dom")"
read -r matching all <<< "$shown"
[ -n "$matching" ] && [ "$matching" -gt 0 ] && [ "$matching" -lt "$all" ] ||
    fail "the filter kind=module-64-bit chose '$shown' reports"
# Every report chosen names the kind: the ranking of kinds gives it every report of the period.
grep -q '<td class="pick">module-64-bit</td><td class="n">[0-9]* (100.0%)' "$dom" ||
    fail "the kind filtered by is not in every report chosen"

# Without a filter, the page's ranking of kinds in the period is the terminal's, kind by kind.
dom "$work/dom-all.html" ""
sed -n '/^Kinds by reports affected in the period:/,/^[^ ]/p' "$work/summary.txt" | sed -n 's/^  \([a-z0-9-]*\): \([0-9]*\) reports\{0,1\} (\([0-9.]*%\)).*/\1 \2 (\3)/p' \
    > "$work/terminal-kinds.txt"
[ -s "$work/terminal-kinds.txt" ] || fail "the terminal ranks no kind"
sed 's#<div id="kinds">#\n&#' "$work/dom-all.html" | sed -n '/^<div id="kinds">/{s#</table>.*##;p}' |
    sed 's#<tr>#\n#g' | sed -n 's#^<td class="pick">\([a-z0-9-]*\)</td><td class="n">\([0-9]*\) (\([0-9.]*%\))</td>.*#\1 \2 (\3)#p' \
    > "$work/page-kinds.txt"
diff "$work/terminal-kinds.txt" "$work/page-kinds.txt" || fail "the page ranks the kinds otherwise than the terminal"

# The hostile title is text: the page's title is the test's, and the title stands escaped in the list.
grep -q '<title>Tarvik triage</title>' "$work/dom-all.html" || fail "a report's text ran as a script"
grep -q '&lt;/script&gt;&lt;script&gt;document.title' "$work/dom-all.html" || fail "the hostile title is not shown as text"
! grep -q '<b>x' "$work/dom-all.html" || fail "a report's text became markup"
grep -q "default-src 'none'" "$work/page.html" || fail "the page lost its content security policy"

if [ -n "$shots" ]; then
    mkdir -p "$shots"
    for width in 390 1366 1920; do
        sed -e "s#width:${width}px;height:900px#width:${width}px;height:2600px#" -e 's#\#kind=module-64-bit##' \
            "$work/frame-$width.html" > "$work/shot-$width.html"
        run_chromium "$((width < 500 ? 500 : width))" --window-size="$((width < 500 ? 500 : width)),2600" \
            --screenshot="$work/shot-$width.png" "file://$work/shot-$width.html" >/dev/null ||
            fail "Chromium drew no picture at $width px"
        # The frame's own width, without the margin a narrow window leaves beside it: its pixels read as PPM and
        # written again as a PNG of that width.
        convert "$work/shot-$width.png" ppm:- | python3 -c '
import struct, sys, zlib
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
pixels, width, height, keep = data[at + 1:], int(fields[1]), int(fields[2]), int(sys.argv[1])
rows = b"".join(b"\0" + pixels[y * width * 3:y * width * 3 + keep * 3] for y in range(height))
chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", keep, height, 8, 2, 0, 0, 0))
                        + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))
' "$width" > "$shots/triage-$width.png"
    done
fi
echo "page-check: the page fits 390, 1366 and 1920 px, filters by its address and ranks as the terminal does"
