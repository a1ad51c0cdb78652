#!/usr/bin/env bash
# Builds the benchmarks from release code and prints Tarvik's figures beside bare programs doing the
# same work; nothing is judged. Inputs are generated under the bench folder, never committed.
#   tests/bench/run-bench.sh [BENCH_DIR [folders | start-up | loader-list | growth | hostile | imports | repair | triage]]
#   (default build/bench; a part's name runs that part of the Windows lines alone; imports runs the growth
#   and hostile lines of modules with thousands of imports). In the environment,
#   BENCH_GROWTH_DIVISOR=N divides the growth part's counts by N and BENCH_HOSTILE_DIVISOR=N the
#   hostile part's counts and lengths, for a quick look; BENCH_CHILD_TIMEOUT=S ends a report run that
#   takes longer than S seconds (600 unless set).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
bench="${1:-build/bench}"
only="${2:-}"
mkdir -p "$bench"
bench="$(cd "$bench" && pwd)"

# Where 32-bit code runs only under qemu, the 64-bit build is timed instead: both sides of every
# ratio then run the same way, and each line says which build it comes from.
build=windows
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -q enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
    build=windows64
fi
# BENCH_BUILD=windows times the shipped 32-bit build even there (emulated, so slower), or windows64 the
# 64-bit one anywhere.
build="${BENCH_BUILD:-$build}"

cmake --preset native -B "$bench/native" >/dev/null
cmake --build "$bench/native" --target bench_loader_list bench_triage -j2 >/dev/null
if [ -z "$only" ]; then
    cmake --build "$bench/native" --target core_benchmarks -j2 >/dev/null
fi
if [ "$only" != triage ]; then
    cmake --preset "$build" -B "$bench/$build" >/dev/null
    cmake --build "$bench/$build" --target tarvik_bench -j2 >/dev/null
fi

if [ -z "$only" ] || [ "$only" = triage ]; then
    echo "== tarvik-triage (native release code)"
    "$bench/native/bench_triage" "$bench" "$bench/native/tarvik-triage"
    [ "$only" = triage ] && exit 0
fi

# A title folder of 50,025 files in 2,000 folders: 40 folders of 49 sub-folders, 25 files in each
# folder and 25 at the top. Laid from Linux, where it takes seconds rather than Wine's minutes.
tree="$bench/title-folder"
if [ ! -e "$tree.complete" ]; then
    rm -rf "$tree"
    mkdir -p "$tree"
    (
        cd "$tree"
        for top in $(seq -w 1 40); do
            mkdir "folder$top"
            for sub in $(seq -w 1 49); do mkdir "folder$top/sub$sub"; done
        done
        find . -mindepth 0 -type d | while read -r dir; do
            for n in $(seq -w 1 25); do echo "$dir/file$n.bin"; done
        done | xargs touch
    )
    touch "$tree.complete"
fi
if [ -z "$only" ]; then
    echo "== loader-list section (portable core, native release code)"
    "$bench/native/bench_loader_list" "$bench"
    echo "== loader-list lines and support checks as the input grows: the time per byte and per entry stay flat (Google Benchmark)"
    "$bench/native/core_benchmarks" --benchmark_format=console 2>/dev/null
fi
echo "== Win32 parts under Wine ($build build)"
wine_tree="Z:$(echo "$tree" | tr / '\\')"
# The hostile part's crowded WinSxS is laid from Linux inside the session, in the prefix it makes.
in_session=(tools/wine-run.sh)
if [ -z "$only" ] || [ "$only" = hostile ]; then
    in_session=(tests/bench/with-crowded-winsxs.sh tools/wine-run.sh)
fi
TARVIK_BUILD="$build" tools/wine-session.sh "${in_session[@]}" "$bench/$build/tarvik_bench.exe" "$wine_tree" $only
