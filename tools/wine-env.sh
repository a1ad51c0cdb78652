# Sourced by the Wine scripts: which Wine loader runs the programs under test, and which build they
# come from. TARVIK_BUILD=windows (the default) is the shipped 32-bit program, run by the 32-bit
# loader (natively, or under the i386 emulation that tools/install-deps.sh sets up where the kernel
# has no 32-bit mode); TARVIK_BUILD=windows64 is the same sources built for 64-bit Windows.
# Prefixes are always 64-bit, made and served by the 64-bit loader, as on a 64-bit Windows.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
TARVIK_BUILD="${TARVIK_BUILD:-windows}"
TARVIK_WINE64=/usr/lib/wine/wine64
if [ "$TARVIK_BUILD" = windows64 ]; then
    TARVIK_WINE=$TARVIK_WINE64
else
    TARVIK_WINE=/usr/lib/wine/wine
fi
export TARVIK_BUILD TARVIK_WINE TARVIK_WINE64
