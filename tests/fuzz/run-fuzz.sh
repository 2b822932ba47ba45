#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# replays the committed corpus through each, then fuzzes each target for a while. Prints per
# target the inputs run and the findings; exits 1 when there is a finding (a crash, a sanitizer
# report, a broken check, a leak, an input that takes more than 10 s or 2 GB), whose input is
# kept in the work folder as a reproducer.
#
# Usage: tests/fuzz/run-fuzz.sh [SECONDS [BUILD_DIR]]
#   SECONDS    fuzzing time per target (default 60; 0 replays the corpus only)
#   BUILD_DIR  the clang build folder (default build-fuzz beside build/)
#
# New inputs go to a work folder ($FUZZ_WORK, default a temporary one), never into the
# committed corpus. To fuzz longer and keep what was found:
#   FUZZ_WORK=$HOME/veredo-fuzz tests/fuzz/run-fuzz.sh 3600
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
targets=(container table import)

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEREDO_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}" >/dev/null

work=${FUZZ_WORK:-}
if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

# A smaller quarantine for freed blocks doubles the import target's speed; the import target
# keeps its database in memory and writes its bid into /dev/shm when there is one.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
# One fuzzer process per folder: -reload=0 spares it rereading its corpus folders every second
# for inputs that other processes would have added.
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -reload=0)

failed=0
summary=()
for t in "${targets[@]}"; do
    fuzzer=$build/tests/fuzz/fuzz_$t
    corpus=$root/tests/fuzz/corpus/$t
    mkdir -p "$work/$t/corpus" "$work/$t/findings"
    log=$work/$t/log.txt

    seeds=$(find "$corpus" -type f | wc -l)
    echo "fuzz_$t: replaying $seeds corpus inputs ..." >&2
    if ! "$fuzzer" "${common[@]}" -runs=0 -artifact_prefix="$work/$t/findings/" "$corpus" \
        >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        failed=1
    fi
    runs=0
    if [ "$seconds" -gt 0 ]; then
        echo "fuzz_$t: fuzzing for $seconds s ..." >&2
        if ! "$fuzzer" "${common[@]}" -max_total_time="$seconds" \
            -artifact_prefix="$work/$t/findings/" "$work/$t/corpus" "$corpus" >>"$log" 2>&1; then
            tail -n 40 "$log" >&2
            failed=1
        fi
        runs=$(awk '/stat::number_of_executed_units/ {n = $2} END {print n + 0}' "$log")
    fi
    findings=$(find "$work/$t/findings" -type f | wc -l)
    summary+=("$(printf '%-16s %4s corpus inputs replayed %10s inputs fuzzed in %s s %4s findings' \
        "fuzz_$t" "$seeds" "$runs" "$seconds" "$findings")")
    if [ "$findings" -gt 0 ]; then
        find "$work/$t/findings" -type f -printf '  reproducer: %p\n' >&2
    fi
done
printf '%s\n' "${summary[@]}"
exit $failed
