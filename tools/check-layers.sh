#!/usr/bin/env bash
# Holds the sources to the layer order that README.md writes down once: an include may point to its
# own layer or one below it, never up; the window class is defined in ui/ only. Also finds a circle of
# units (a unit is a header with its sources: Foo.h, Foo.cpp, Foo_win.cpp), anywhere in the tree, and a
# folder holding more than kMaxSourcesPerFolder sources directly: each makes the code harder to find one's
# way in, and fails the check as a layer break does.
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

sources="$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' |
    while read -r file; do [ -f "$file" ] && echo "$file"; done)"
faults=0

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
' $(echo "$sources" | grep -v -e '^tests/' -e '^tools/') || faults=1

# Circles of units: every include of a file of the tree is an edge from the including unit to the
# included one; a unit that reaches itself again is in a circle, which is printed once, shortest first.
awk '
function unit_of(path) {
    sub(/\.(h|cpp)$/, "", path)
    sub(/_win$/, "", path)
    return path
}
FNR == 1 { from = unit_of(FILENAME); units[from] = 1 }
/^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    to = unit_of(target)
    if (to != from && !((from, to) in edge)) {
        edge[from, to] = 1
        out[from] = out[from] " " to
    }
}
END {
    faults = 0
    for (start in units) {
        if (start in reported)
            continue
        # Breadth first from start, so the circle found back to it is a shortest one.
        delete parent
        head = 1; tail = 0
        queue[++tail] = start
        found = 0
        while (head <= tail && !found) {
            u = queue[head++]
            n = split(out[u], next_units, " ")
            for (i = 1; i <= n; i++) {
                v = next_units[i]
                if (!(v in units))
                    continue
                if (v == start) { found = 1; last = u; break }
                if (!(v in parent)) { parent[v] = u; queue[++tail] = v }
            }
        }
        if (!found)
            continue
        circle = start
        for (u = last; u != start; u = parent[u]) {
            circle = u " -> " circle
            reported[u] = 1
        }
        reported[start] = 1
        printf "circle of units: %s -> %s\n", start, circle
        faults++
    }
    exit faults > 0
}
' $sources || faults=1

# A folder is one question; past about two dozen sources side by side it holds several.
kMaxSourcesPerFolder=24
crowded="$(echo "$sources" | grep '\.cpp$' | sed -n 's#/[^/]*$##p' | sort | uniq -c |
    awk -v max="$kMaxSourcesPerFolder" '$1 > max { printf "%s/ holds %d sources directly, more than %d: group them by what each answers\n", $2, $1, max }')"
if [ -n "$crowded" ]; then
    echo "$crowded"
    faults=1
fi
exit "$faults"
