#!/usr/bin/env bash
# Import benchmark: a tender of 20 bidders × 3 unit projects × 3 000 bill items (with
# materials, measures and labour lists), about 205 000 rows.
#
# Reports in one run: records per second of the table reader alone; rows per second imported
# by `veredo-cli check` (whole run, and the import loop alone); the same rows loaded by the
# sqlite3 tool's `.import` from CSV as the baseline; the seconds of the analyses across bids
# and what they add to the run (goal ≤ 25 %); the ratio of our import time to the
# baseline (goal ≤ 1.5) and the peak memory of the check run (goal < 150 MB).
#
# The main window's check run over the same bids with the same settings (labour lists on):
# seconds from the click to the run's end offscreen and under Xvfb (when xvfb-run is there) and
# their ratio to `veredo-cli check` (goal ≤ 1.2); from the click to the findings shown (the
# report browser has loaded every tab) against `veredo-cli check` + `veredo-cli report` (goal
# ≤ 1.0); the longest time the window went without handling events during the run (goal
# < 100 ms), and how soon a stop click is answered at six
# points of the import (goal ≤ 200 ms). Whole runs are timed twice and the faster time is kept,
# so that a neighbour's burst on a shared machine does not decide a ratio; the window and the
# command line it is compared with are timed in three rounds side by side.
#
# Usage: tools/benchmark/run-benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target veredo-benchmark veredo-cli run_responsiveness >/dev/null

bench=$build/tools/benchmark/veredo-benchmark
cli=$build/bin/veredo-cli
window=$build/tests/run_responsiveness
template=$build/bin/data/access01.dat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tables=(工程项目简介表 专业工程列表 总价汇总表 清单计价表 措施费表 主材表 工料机表)
now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc -l; }
# min A B: the smaller number; A may be empty (no figure yet).
min() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }

echo "generating the tender ..." >&2
"$bench" generate "$work/bids"
# The generated files reach the disk before anything is timed: their write-back would otherwise
# fall into the first timed runs (and their syncs), which would then measure the generator.
sync

echo "reading the tables ..." >&2
"$bench" read "$work/bids" >"$work/reader.txt"

echo "veredo-cli check ..." >&2
/usr/bin/time -v -o "$work/time.txt" \
    "$cli" check --labour --out "$work/check.mdb" "$work/bids" >"$work/summary.txt" 2>"$work/progress.txt"
check_wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time.txt")
# Once more; the faster of the two counts.
start=$(now)
"$cli" check --labour --out "$work/check2.mdb" "$work/bids" >/dev/null 2>&1
check_again=$(seconds "$start" "$(now)")
rm -f "$work/check2.mdb"
check_wall=$(printf '%.2f' "$(min "$check_wall" "$check_again")")
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
rows=0
for t in "${tables[@]}"; do
    rows=$((rows + $(sqlite3 "$work/check.mdb" "SELECT count(*) FROM $t")))
done

echo "the checks alone ..." >&2
"$bench" checks "$work/check.mdb" >"$work/checks.txt"

echo "the analyses across bids alone ..." >&2
"$bench" analyses "$work/check.mdb" >"$work/analyses.txt"
analyses_seconds=$(awk '/analyses_seconds/ {print $2}' "$work/analyses.txt")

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

# The window over the same bids: a program folder of its own whose settings analyse the labour
# lists (as --labour does) and drop the run's database once the report browser has read it.
mkdir -p "$work/program/生成的数据库" "$work/program/生成的分析表"
cp -r "$build/bin/data" "$work/program/"
printf '[设置]\r\n是否分析工料机=真\r\n是否剔除临时文件=真\r\n综合单价允许偏差=0.00\r\n' |
    iconv -f utf-8 -t gb18030 >"$work/program/data/设置.ini"
# The window against the command line, in rounds: each round runs `veredo-cli check` and
# `veredo-cli report` (which reads every tab, as the report browser does), then the window
# offscreen and under Xvfb (when xvfb-run is there); each figure keeps its best round. The two
# sides are measured minutes apart otherwise, and a shared machine's slower minutes then decide
# a ratio of two runs that take two seconds each.
# "files 20, run 3.1 s, event passes 2890, longest gap 28 ms, findings 3.9 s" -> "3.1 28 3.9"
window_line() {
    "$@" "$window" "$work/program" "$work/bids" 2>/dev/null | grep '^files' |
        sed -E 's/.*run ([0-9.]+) s.*longest gap ([0-9]+) ms.*findings ([0-9.]+) s.*/\1 \2 \3/'
}
cli_wall="" report_wall=""
window_offscreen="" gap_offscreen=0 findings_offscreen=""
window_xvfb="" gap_xvfb="" findings_xvfb=""
for round in 1 2 3; do
    echo "the window against the command line, round $round of 3 ..." >&2
    start=$(now)
    "$cli" check --labour --out "$work/round.mdb" "$work/bids" >/dev/null 2>&1
    cli_wall=$(min "$cli_wall" "$(seconds "$start" "$(now)")")
    start=$(now)
    "$cli" report "$work/round.mdb" >/dev/null 2>&1
    report_wall=$(min "$report_wall" "$(seconds "$start" "$(now)")")
    rm -f "$work/round.mdb"
    read -r s g f < <(window_line env QT_QPA_PLATFORM=offscreen)
    window_offscreen=$(min "$window_offscreen" "$s")
    findings_offscreen=$(min "$findings_offscreen" "$f")
    gap_offscreen=$((g > gap_offscreen ? g : gap_offscreen))
    if command -v xvfb-run >/dev/null; then
        read -r s g f < <(window_line xvfb-run -a -s "-screen 0 1280x800x24")
        window_xvfb=$(min "$window_xvfb" "$s")
        findings_xvfb=$(min "$findings_xvfb" "$f")
        gap_xvfb=$((g > ${gap_xvfb:-0} ? g : ${gap_xvfb:-0}))
    fi
done
cli_wall=$(printf '%.2f' "$cli_wall")
report_wall=$(printf '%.2f' "$report_wall")
echo "stop clicks during the window's import ..." >&2
QT_QPA_PLATFORM=offscreen "$window" "$work/program" "$work/bids" --stop >"$work/stops.txt" 2>/dev/null
stop_worst=$(awk '/longest stop latency/ {print $4}' "$work/stops.txt")
stop_points=$(grep -c '^stop at' "$work/stops.txt" || true)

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
    "checks one after the other: seconds" "$(awk '/checks_one_by_one_seconds/ {print $2}' "$work/checks.txt")" \
    "checks on two threads: seconds" "$(awk '/checks_two_threads_seconds/ {print $2}' "$work/checks.txt")" \
    "checks bid by bid (the run's, while importing): seconds" "$(awk '/checks_per_bid_seconds/ {print $2}' "$work/checks.txt")" \
    "analyses across bids: seconds" "$(printf '%.3f' "$analyses_seconds")" \
    "analyses across bids: findings" "$(awk '/analyses_counts/ {$1 = ""; print}' "$work/analyses.txt")" \
    "analyses added to the run (goal <= 25 %)" "$(printf '%.1f %%' "$(echo "100 * $analyses_seconds / ($check_wall - $analyses_seconds)" | bc -l)")" \
    "ratio whole check run / baseline (goal <= 1.5)" "$(printf '%.2f' "$(echo "$check_wall / $baseline_seconds" | bc -l)")" \
    "peak memory of the check run (goal < 150 MB)" "$(printf '%.1f MB' "$(echo "$peak_kb / 1024" | bc -l)")" \
    "window's run offscreen: seconds" "$window_offscreen" \
    "veredo-cli check beside the window: seconds" "$cli_wall" \
    "ratio window offscreen / veredo-cli (goal <= 1.2)" "$(printf '%.2f' "$(echo "$window_offscreen / $cli_wall" | bc -l)")" \
    "veredo-cli report: seconds" "$report_wall" \
    "window offscreen, click to findings: seconds" "$findings_offscreen" \
    "ratio to veredo-cli check + report (goal <= 1.0)" "$(printf '%.2f' "$(echo "$findings_offscreen / ($cli_wall + $report_wall)" | bc -l)")"
if [ -n "$window_xvfb" ]; then
    printf '%-44s %s\n' \
        "window's run under Xvfb: seconds" "$window_xvfb" \
        "ratio window Xvfb / veredo-cli (goal <= 1.2)" "$(printf '%.2f' "$(echo "$window_xvfb / $cli_wall" | bc -l)")" \
        "window Xvfb, click to findings: seconds" "$findings_xvfb" \
        "ratio to veredo-cli check + report (goal <= 1.0)" "$(printf '%.2f' "$(echo "$findings_xvfb / ($cli_wall + $report_wall)" | bc -l)")"
fi
printf '%-44s %s\n' \
    "longest gap between event passes (< 100 ms)" "${gap_offscreen} ms offscreen${gap_xvfb:+, ${gap_xvfb} ms Xvfb}" \
    "stop click answered within (goal <= 200 ms)" "${stop_worst} ms (worst of ${stop_points} stops)"
