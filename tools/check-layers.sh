#!/usr/bin/env bash
# Holds the sources to the layer order that README.md writes down once: an include may point to its
# own layer or one below it, never up; the window class is defined in ui/ only.
# Usage: check-layers.sh [source root]; prints each fault and exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# "Layers, top to bottom: `app` > `ui` > ... > `core`"; folders on one level are joined by ",".
order_line="$(grep -m1 '^Layers, top to bottom:' README.md || true)"
if [ -z "$order_line" ]; then
    echo "check-layers: README.md has no 'Layers, top to bottom:' line" >&2
    exit 2
fi

awk -v order="$order_line" '
BEGIN {
    sub(/^Layers, top to bottom:[ \t]*/, "", order)
    gsub(/`/, "", order)
    levels = split(order, level, />/)
    for (i = 1; i <= levels; i++) {
        folders = split(level[i], folder, /,/)
        for (j = 1; j <= folders; j++) {
            name = folder[j]
            gsub(/[ \t.]/, "", name)
            if (name != "")
                rank[name] = levels - i # higher is further up
        }
    }
    faults = 0
}
FNR == 1 {
    split(FILENAME, part, "/")
    from = part[1]
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    split(target, tpart, "/")
    to = tpart[1]
    if ((from in rank) && (to in rank) && rank[to] > rank[from]) {
        printf "%s:%d: %s (layer %s) includes %s from the higher layer %s\n", FILENAME, FNR, FILENAME, from, target, to
        faults++
    }
}
# Members of the main window are defined with the window, in ui/.
/^[A-Za-z_].*[ \t*&]C[A-Za-z]+Dlg::[A-Za-z_~]+\(/ || /^C[A-Za-z]+Dlg::/ {
    if (from != "ui") {
        printf "%s:%d: a window class member is defined outside ui/\n", FILENAME, FNR
        faults++
    }
}
END { exit faults > 0 }
' $(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | grep -v -e '^tests/' -e '^tools/' |
    while read -r file; do [ -f "$file" ] && echo "$file"; done)
