#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build for a set time each, starting from its committed seed
# corpus. New inputs go to <build>/corpus/<target>/ and crashing inputs to <build>/crashes/<target>/,
# never into the repo. Usage: run-fuzzers.sh <build folder> <seconds per target>
set -uo pipefail
build="$1"
seconds="$2"
seeds="$(dirname "$0")/corpus"

failed=()
while read -r target; do
    [ -n "$target" ] || continue
    corpus="$build/corpus/$target"
    crashes="$build/crashes/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    echo "fuzz $target: ${seconds}s"
    "$build/${target}_fuzz" "$corpus" "$seeds/$target" -max_total_time="$seconds" -timeout=25 \
        -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1
    status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)"
    echo "  ${runs:-?} executions (${speed:-?}/s), ${coverage:-cov: ?}, corpus $(ls "$corpus" | wc -l) new inputs in $corpus"
    if [ $status -ne 0 ]; then
        echo "  FAILED (exit $status): input saved in $crashes/, log in $log"
        grep -m 3 -e 'ERROR:' -e 'runtime error' -e 'property failed' "$log" | sed 's/^/    /'
        failed+=("$target")
    fi
done <"$build/fuzz-targets.txt"

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}"
    exit 1
fi
