#!/usr/bin/env bash
# Import benchmark: a tender of 20 bidders × 3 unit projects × 3 000 bill items (with
# materials, measures and labour lists), about 205 000 rows.
#
# Reports in one run: records per second of the table reader alone; rows per second imported
# by `veredo-cli check` (whole run, and the import loop alone); the same rows loaded by the
# sqlite3 tool's `.import` from CSV as the baseline; the ratio of our import time to the
# baseline (goal ≤ 1.5) and the peak memory of the check run (goal < 150 MB).
#
# Usage: tools/benchmark/run-benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target veredo-benchmark veredo-cli >/dev/null

bench=$build/tools/benchmark/veredo-benchmark
cli=$build/bin/veredo-cli
template=$build/bin/data/access01.dat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tables=(工程项目简介表 专业工程列表 总价汇总表 清单计价表 措施费表 主材表 工料机表)
now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc -l; }

echo "generating the tender ..." >&2
"$bench" generate "$work/bids"

echo "reading the tables ..." >&2
"$bench" read "$work/bids" >"$work/reader.txt"

echo "veredo-cli check ..." >&2
/usr/bin/time -v -o "$work/time.txt" \
    "$cli" check --labour --out "$work/check.mdb" "$work/bids" >"$work/summary.txt" 2>"$work/progress.txt"
check_wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time.txt")
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
rows=0
for t in "${tables[@]}"; do
    rows=$((rows + $(sqlite3 "$work/check.mdb" "SELECT count(*) FROM $t")))
done

echo "import loop alone ..." >&2
"$bench" import "$work/bids" "$template" "$work/import.mdb" >"$work/import.txt"
import_seconds=$(awk '/import_seconds/ {print $2}' "$work/import.txt")

echo "sqlite3 .import baseline ..." >&2
mkdir "$work/csv"
: >"$work/import.sql"
for t in "${tables[@]}"; do
    sqlite3 -csv "$work/check.mdb" "SELECT * FROM $t" >"$work/csv/$t.csv"
    echo ".import --csv $work/csv/$t.csv $t" >>"$work/import.sql"
done
cp "$template" "$work/baseline.mdb"
start=$(now)
sqlite3 "$work/baseline.mdb" <"$work/import.sql"
baseline_seconds=$(seconds "$start" "$(now)")
baseline_rows=0
for t in "${tables[@]}"; do
    baseline_rows=$((baseline_rows + $(sqlite3 "$work/baseline.mdb" "SELECT count(*) FROM $t")))
done

reader_rps=$(awk '/reader_records_per_second/ {print $2}' "$work/reader.txt")
reader_records=$(awk '/reader_records / {print $2}' "$work/reader.txt")
printf '%-44s %s\n' \
    "BidFiles" "$(ls "$work/bids" | wc -l) ($(du -sh "$work/bids" | cut -f1))" \
    "rows imported" "$rows (baseline loaded $baseline_rows)" \
    "reader: records/s" "$reader_rps ($reader_records records)" \
    "veredo-cli check: seconds (whole run)" "$check_wall" \
    "veredo-cli check: rows/s (whole run)" "$(printf '%.0f' "$(echo "$rows / $check_wall" | bc -l)")" \
    "import loop alone: seconds" "$import_seconds" \
    "import loop alone: rows/s" "$(printf '%.0f' "$(echo "$rows / $import_seconds" | bc -l)")" \
    "sqlite3 .import baseline: seconds" "$(printf '%.3f' "$baseline_seconds")" \
    "sqlite3 .import baseline: rows/s" "$(printf '%.0f' "$(echo "$baseline_rows / $baseline_seconds" | bc -l)")" \
    "ratio import loop / baseline (goal <= 1.5)" "$(printf '%.2f' "$(echo "$import_seconds / $baseline_seconds" | bc -l)")" \
    "ratio whole check run / baseline" "$(printf '%.2f' "$(echo "$check_wall / $baseline_seconds" | bc -l)")" \
    "peak memory of the check run (goal < 150 MB)" "$(printf '%.1f MB' "$(echo "$peak_kb / 1024" | bc -l)")"
