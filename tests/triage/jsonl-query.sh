#!/usr/bin/env bash
# The SQLite query docs/triage.md gives runs as it is on tarvik-triage's JSON Lines of a desk, and gives what the
# terminal summary gives: each signature's reports, its problems as whole numbers, its first day as a date.
#   tests/triage/jsonl-query.sh TARVIK_TRIAGE TRIAGE_DEMO_DESK DOCS_TRIAGE_MD
# Exits 77 (skipped) where sqlite3 is not installed.
set -euo pipefail
triage="$1"
lay_desk="$2"
doc="$3"
if ! command -v sqlite3 >/dev/null; then
    echo "jsonl-query: skipped, no sqlite3 here (apt-get install sqlite3)"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "jsonl-query: $*" >&2; exit 1; }

"$lay_desk" "$work/desk" 300 2026-06-22
(cd "$work" && "$triage" --jsonl triage.jsonl --since 2026-06-01 --until 2026-06-30 desk > summary.txt)
# The query, the fenced block after the document's marker, word for word.
sed -n '/<!-- jsonl-query -->/,/^```$/p' "$doc" | sed '1,2d;$d' > "$work/query.sql"
[ -s "$work/query.sql" ] || fail "no query after <!-- jsonl-query --> in $doc"
(cd "$work" && sqlite3 :memory: < query.sql) > "$work/result.txt" || fail "SQLite refused the query"
[ -s "$work/result.txt" ] || fail "the query gave no row"
# Each row: the signature, reports and problems as whole numbers, the first day as YYYY-MM-DD.
! grep -vqE '^[^|]+\|[0-9]+\|[0-9]+\|2026-06-[0-9]{2}$' "$work/result.txt" || fail "rows of another shape: $(cat "$work/result.txt")"
# The period chosen, so the rows are the terminal's ranking of signatures, its first twenty.
sed -n '/^Signatures by reports affected in the period:/,/^[^ ]/p' "$work/summary.txt" |
    sed -n 's/^  \(.*\): \([0-9]*\) reports\{0,1\} ([0-9.]*%), \([0-9]*\) problems\{0,1\};.*/\1|\2|\3/p' | head -20 \
    > "$work/terminal.txt"
cut -d'|' -f1-3 "$work/result.txt" > "$work/sqlite.txt"
diff "$work/terminal.txt" "$work/sqlite.txt" || fail "SQLite and the terminal rank the signatures otherwise"
echo "jsonl-query: the documented query runs on the JSON Lines and ranks as the terminal does"
