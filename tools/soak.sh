#!/usr/bin/env bash
# Runs the Windows suite of a build ROUNDS times, each round in a new random order, inside one Wine
# session (tools/wine-session.sh), so that what one test leaves behind meets every other test in
# every order. Prints each round's failures by name and fails when any round failed.
#   tools/soak.sh PRESET ROUNDS
set -uo pipefail
preset="$1"
rounds="$2"
build="build/$preset"
failed_rounds=0
summary=()
for round in $(seq "$rounds"); do
    log="$build/soak-round-$round.log"
    echo "soak: round $round of $rounds"
    started=$(date +%s)
    ctest --preset "$preset" --schedule-random --output-on-failure >"$log" 2>&1
    status=$?
    seconds=$(($(date +%s) - started))
    grep -E 'tests passed|Total Test time' "$log" || true
    if [ "$status" -eq 0 ]; then
        summary+=("round $round: passed in ${seconds}s")
    else
        failed_rounds=$((failed_rounds + 1))
        names="$(sed -n 's/^[0-9]*://p' "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | paste -sd ' ')"
        summary+=("round $round: FAILED in ${seconds}s: ${names:-see $log}")
    fi
done
echo
printf '%s\n' "${summary[@]}"
echo "Each round's whole output: $build/soak-round-N.log"
[ "$failed_rounds" -eq 0 ]
