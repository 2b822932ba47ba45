#!/usr/bin/env bash
# Peak memory and time of `veredo-cli check` on damaged and hostile BidFiles of a given size,
# beside a bid of real shape: the figures behind "a run stays within about twice the largest
# BidFile plus a fixed allowance, in time linear in its size". Prints one line per input: its
# size, the seconds, the peak resident memory, the peak over the size, the exit code and the
# first message about the file.
#
# Usage: tests/fuzz/measure-hostile-inputs.sh [SIZE_MB [BUILD_DIR]]   (default 40, build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
size=${1:-40}
build=$(cd "${2:-$root/build}" && pwd)
cmake --build "$build" --target veredo-cli veredo-benchmark >/dev/null
cli=$build/bin/veredo-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "writing the inputs ($size MB each) ..." >&2
for kind in ones zeros huge-length dense-table memo-run; do
    /usr/bin/python3 "$root/tests/fuzz/hostile_inputs.py" "$kind" "$size" "$work/$kind.bsj"
done
# A file just above the size limit (sparse: nothing is written).
truncate -s $((1024 * 1024 * 1024 + 1)) "$work/above-1-GiB.bsj"
# A bid of real shape: 12 unit projects of 6 000 bill items with every other kind of line.
"$build/tools/benchmark/veredo-benchmark" generate "$work/real" 1 12 6000
mv "$work/real/"*.bsj "$work/real-shaped.bsj"

printf '%-18s %10s %8s %10s %8s %5s  %s\n' input MB seconds "peak MB" "peak/MB" exit message
for input in ones zeros huge-length dense-table memo-run above-1-GiB real-shaped; do
    file=$work/$input.bsj
    rm -f "$work/check.mdb"
    set +e
    /usr/bin/time -f '%e %M' -o "$work/time.txt" \
        "$cli" check --out "$work/check.mdb" "$file" >/dev/null 2>"$work/stderr.txt"
    code=$?
    set -e
    read -r seconds peak_kb < <(tail -n 1 "$work/time.txt")
    mb=$(echo "scale=1; $(stat -c %s "$file") / 1048576" | bc)
    peak=$(echo "scale=1; $peak_kb / 1024" | bc)
    message=$(grep -m1 -E '不完整|没有找到|超过|失败' "$work/stderr.txt" || true)
    printf '%-18s %10s %8s %10s %8.1f %5s  %s\n' "$input" "$mb" "$seconds" "$peak" \
        "$(echo "$peak / $mb" | bc -l)" "$code" "$message"
done
