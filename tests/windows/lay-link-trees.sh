#!/usr/bin/env bash
# Lays title folders with symbolic links in them on the test prefix's C: drive, as users make them
# when they move add-ons to another drive. Windows programs cannot make these under Wine, so the
# Windows tests find them ready in C:\tarvik-links. Every tree holds a.dat and sub with two files.
# list-link\dll.xml leads to list-target\dll.xml, which the test that repairs it writes.
set -euo pipefail
: "${WINEPREFIX:?run inside tools/wine-session.sh}"
top="$WINEPREFIX/drive_c/tarvik-links"
rm -rf "$top"
for tree in plain one-link two-links link-to-parent chain; do
    title="$top/$tree/title"
    mkdir -p "$title/sub"
    echo x >"$title/a.dat"
    echo x >"$title/sub/b.dat"
    echo x >"$title/sub/c.dat"
done
ln -s . "$top/one-link/title/self"
ln -s . "$top/two-links/title/self1"
ln -s ../title "$top/two-links/title/self2"
ln -s ../.. "$top/link-to-parent/title/sub/up"
ln -s sub "$top/chain/title/l1"
ln -s .. "$top/chain/title/sub/l2"
mkdir -p "$top/list-target" "$top/list-link"
ln -s ../list-target/dll.xml "$top/list-link/dll.xml"
