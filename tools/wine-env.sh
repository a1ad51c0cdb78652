# Sourced by the Wine scripts: which Wine loader runs Windows programs on this machine, and which
# build of the program it can run. Some kernels cannot execute 32-bit code at all; there the 64-bit
# build of the same sources stands in for Tarvik.exe.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    TARVIK_WINE=/usr/lib/wine/wine
    TARVIK_TEST_PRESET=windows
else
    TARVIK_WINE=/usr/lib/wine/wine64
    TARVIK_TEST_PRESET=windows64
    export WINELOADER=/usr/lib/wine/wine64
fi
export TARVIK_WINE TARVIK_TEST_PRESET
