#!/usr/bin/env bash
# Installs what a part of the build or the tests needs, once; quiet when everything is already there.
#   tools/install-deps.sh GROUP...
#     native   the portable core and its tests on Linux (SQLite, which runs the triage's documented query)
#     mingw    the 32-bit Windows build (mingw-w64), and the C compiler its tests make 64-bit modules with
#     mingw64  the 64-bit Windows build
#     wine     Wine, to run the Windows tests; where the kernel cannot run 32-bit code, also the user-mode
#              emulation that lets the 32-bit Wine loader (and so the shipped Tarvik.exe) run; and Chromium, in
#              which the tests open tarvik-triage's page, installed here so that it comes while the builds run
#     demo     what the demo draws its pictures with, Chromium for tarvik-triage's page among them
#     fuzz     clang, for libFuzzer
# The groups are separate so that `make test` can build with the compilers while Wine is still being installed.
set -euo pipefail
declare -A group_packages=(
    [native]="cmake make g++ googletest libgtest-dev libbenchmark-dev sqlite3"
    [mingw]="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 gcc-mingw-w64-x86-64-posix"
    [mingw64]="g++-mingw-w64-x86-64-posix"
    # Without Wine's recommended packages (codecs, GStreamer, Mesa and its LLVM, half the install) but with those
    # the tests and the demo draw with: Wine's own fonts and the X extensions of either half of Wine.
    [wine]="wine wine32:i386 wine64 xvfb fonts-wine fonts-liberation
            libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1
            libxcomposite1:i386 libxcursor1:i386 libxfixes3:i386 libxi6:i386 libxinerama1:i386 libxrandr2:i386
            libxrender1:i386 libxxf86vm1:i386 chromium"
    [demo]="imagemagick fonts-dejavu-core chromium"
    [fuzz]="clang"
)
if [ $# -eq 0 ]; then
    echo "usage: tools/install-deps.sh GROUP... (${!group_packages[*]})" >&2
    exit 2
fi
packages=()
for group in "$@"; do
    if [ -z "${group_packages[$group]+set}" ]; then
        echo "install-deps: no group named '$group' (${!group_packages[*]})" >&2
        exit 2
    fi
    # The names hold no pattern characters: split on any white space, lines included.
    # shellcheck disable=SC2206
    packages+=(${group_packages[$group]})
done
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
# A group takes only what it names and what that depends on; Chromium, for the demo, also what it recommends.
recommends=--no-install-recommends
[[ " $* " == *" demo "* ]] && recommends=
apt_install() {
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $recommends "$@" >/dev/null
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    $SUDO apt-get update -qq
    apt_install "${missing[@]}"
fi

[[ " $* " == *" wine "* ]] || exit 0
# --- Running 32-bit code -------------------------------------------------------------------------
wine32=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc
min_qemu_major=10 # older qemu ignores MAP_FIXED_NOREPLACE and Wine cannot map its memory

qemu_major_in_use() {
    QEMU_VERSION=1 "$wine32" 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p' | head -n 1
}

if [ -e "$binfmt/qemu-i386" ]; then
    major="$(qemu_major_in_use || true)"
    [ -n "$major" ] && [ "$major" -ge "$min_qemu_major" ] && exit 0
    # An entry from an older qemu: the kernel holds that binary open, so register anew.
    echo "Replacing the i386 emulation entry (qemu ${major:-unknown})"
    echo -1 | $SUDO tee "$binfmt/qemu-i386" >/dev/null
elif "$wine32" --version >/dev/null 2>&1; then
    exit 0 # this kernel runs 32-bit code itself
fi

echo "This kernel cannot run 32-bit code: setting up i386 user-mode emulation for Wine"
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
if [ -z "$codename" ]; then
    echo "install-deps: cannot tell this Debian's release name" >&2
    exit 1
fi
backports="$codename-backports"
list=/etc/apt/sources.list.d/tarvik-backports.sources
if ! apt-cache policy 2>/dev/null | grep -q "a=$backports\|n=$backports"; then
    # The backports suite comes from the same mirror and keyring as the machine's own Debian source.
    uris="" signed_by=""
    for source in /etc/apt/sources.list.d/*.sources; do
        [ -e "$source" ] || continue
        read -r uris signed_by < <(awk -v suite="$codename" '
            BEGIN { RS = ""; FS = "\n" }
            {
                u = ""; s = ""; hit = 0
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^URIs:/) { u = $i; sub(/^URIs:[ \t]*/, "", u) }
                    if ($i ~ /^Signed-By:/) { s = $i; sub(/^Signed-By:[ \t]*/, "", s) }
                    if ($i ~ /^Suites:/ && (" " $i " ") ~ (" " suite " ")) hit = 1
                }
                if (hit && u != "") { print u, s; exit }
            }' "$source") || true
        [ -n "$uris" ] && break
    done
    if [ -z "$uris" ] && [ -e /etc/apt/sources.list ]; then
        uris="$(awk -v suite="$codename" '$1 == "deb" && $3 == suite { print $2; exit }' /etc/apt/sources.list)"
    fi
    if [ -z "$uris" ]; then
        echo "install-deps: no Debian source for $codename to take the backports suite from" >&2
        exit 1
    fi
    {
        echo "Types: deb"
        echo "URIs: $uris"
        echo "Suites: $backports"
        echo "Components: main"
        [ -n "$signed_by" ] && echo "Signed-By: $signed_by"
    } | $SUDO tee "$list" >/dev/null
    $SUDO apt-get update -qq
fi
qemu_version="$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null || true)"
if [ -z "$qemu_version" ] || ! dpkg --compare-versions "$qemu_version" ge "1:$min_qemu_major"; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -t "$backports" qemu-user-static >/dev/null
fi

if [ ! -e "$binfmt/register" ]; then
    $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
fi
# The package may have registered an entry of its own meanwhile; ours names the static binary.
[ -e "$binfmt/qemu-i386" ] && { echo -1 | $SUDO tee "$binfmt/qemu-i386" >/dev/null; }
# F: the kernel opens qemu now, so it works inside any mount namespace or chroot too.
echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
    $SUDO tee "$binfmt/register" >/dev/null

major="$(qemu_major_in_use || true)"
if [ -z "$major" ] || [ "$major" -lt "$min_qemu_major" ]; then
    echo "install-deps: the i386 emulation does not run the 32-bit Wine loader (qemu: ${major:-none})" >&2
    exit 1
fi
echo "32-bit programs now run under qemu $major"
