#!/usr/bin/env bash
# Report benchmark: the tender of run-benchmark.sh (20 bidders × 3 unit projects × 3 000 bill
# items, with materials, measures and labour lists) checked by `veredo-cli check --labour`,
# then its reports loaded and written. That tender is priced consistently, so its check tabs
# are empty; the same tender generated with --findings (half of the bill items priced
# differently per unit project, about 90 000 unit-price report rows) is measured after it.
#
# Reports in one run, for each tender: the rows of every report tab; the sqlite3 tool writing
# the sixteen report queries as CSV files as the baseline; `veredo-cli report --tabs` (load,
# narrowing, colouring and the CSV files) with its wall time and peak memory; the ratio of the
# two (goal ≤ 1.5) and the peak memory (goal < 250 MB); and `veredo-cli report --save` likewise;
# the review report as PDF and ODT (goal ≤ 10 s and ≤ 300 MB) with its page count.
# The reports are narrowed by a price tolerance of 0.50, which removes the groups of the
# findings tender that differ by 0.50 at most (a third of its unit-price groups).
#
# Usage: tools/benchmark/run-report-benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target veredo-benchmark veredo-cli veredo_templates >/dev/null

bench=$build/tools/benchmark/veredo-benchmark
cli=$build/bin/veredo-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
views=(目录表查询 综合单价为0查询 综合单价不一致一查询 综合单价不一致二查询 主材表单位为空查询
    主材表单价为0查询 主材表单价不一致查询 措施费为0查询 工料机表查询 主材设备表查询
    总价明细表查询 总价表查询 总价表查询合计查询 计算检查查询 横向对比查询 雷同分析查询)
tolerance=(--tolerance 0.5)
now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc -l; }
wall() {
    awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
        for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$1"
}
peak_mb() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }

# measure NAME [GENERATE OPTIONS]: one tender, generated, checked and reported.
measure() {
    local name=$1 dir=$work/$1
    shift
    mkdir "$dir"
    echo "$name: generating the tender ..." >&2
    "$bench" generate "$dir/bids" "$@"

    echo "$name: veredo-cli check --labour ..." >&2
    "$cli" check --labour --out "$dir/check.mdb" "$dir/bids" >/dev/null 2>"$dir/check.txt"
    # Both sides read the database from the page cache.
    cat "$dir/check.mdb" >/dev/null

    echo "$name: sqlite3 baseline, the report queries as CSV ..." >&2
    mkdir "$dir/baseline"
    local start baseline_seconds baseline_rows=0 v
    start=$(now)
    for v in "${views[@]}"; do
        sqlite3 -csv -header "$dir/check.mdb" "SELECT * FROM \"$v\"" >"$dir/baseline/$v.csv"
    done
    baseline_seconds=$(seconds "$start" "$(now)")
    for v in "${views[@]}"; do
        baseline_rows=$((baseline_rows + $(sqlite3 "$dir/check.mdb" "SELECT count(*) FROM \"$v\"")))
    done

    echo "$name: veredo-cli report --tabs ..." >&2
    /usr/bin/time -v -o "$dir/tabs-time.txt" \
        "$cli" report "$dir/check.mdb" "${tolerance[@]}" --tabs "$dir/tabs" >/dev/null 2>"$dir/tabs-progress.txt"
    local tabs_seconds save_seconds report_rows
    tabs_seconds=$(wall "$dir/tabs-time.txt")

    echo "$name: veredo-cli report --save ..." >&2
    /usr/bin/time -v -o "$dir/save-time.txt" \
        "$cli" report "$dir/check.mdb" "${tolerance[@]}" --save "$dir/saved.mdb" >/dev/null 2>"$dir/save-progress.txt"
    save_seconds=$(wall "$dir/save-time.txt")

    echo "$name: veredo-cli report --pdf --odt (the review report) ..." >&2
    /usr/bin/time -v -o "$dir/review-time.txt" \
        "$cli" report "$dir/check.mdb" "${tolerance[@]}" --pdf "$dir/review.pdf" --odt "$dir/review.odt" \
        >/dev/null 2>"$dir/review-progress.txt"
    local review_seconds review_pages
    review_seconds=$(wall "$dir/review-time.txt")
    review_pages=$(pdfinfo "$dir/review.pdf" | awk '/^Pages:/ {print $2}')

    "$cli" report "$dir/check.mdb" "${tolerance[@]}" >"$dir/tabs.txt" 2>/dev/null
    report_rows=$(awk -F'\t' '{s += $3} END {print s}' "$dir/tabs.txt")

    echo "== $name tender: rows per report tab"
    awk -F'\t' '{printf "  %s-%s\t%s\n", $1, $2, $3}' "$dir/tabs.txt"
    printf '%-48s %s\n' \
        "BidFiles" "$(ls "$dir/bids" | wc -l) (check database $(du -h "$dir/check.mdb" | cut -f1))" \
        "report rows (query rows before narrowing)" "$report_rows ($baseline_rows)" \
        "sqlite3 CSV baseline: seconds" "$(printf '%.3f' "$baseline_seconds")" \
        "veredo-cli report --tabs: seconds" "$tabs_seconds" \
        "ratio report --tabs / baseline (goal <= 1.5)" "$(printf '%.2f' "$(echo "$tabs_seconds / $baseline_seconds" | bc -l)")" \
        "peak memory of report --tabs (goal < 250 MB)" "$(peak_mb "$dir/tabs-time.txt") MB" \
        "CSV written: baseline / report --tabs" "$(du -sh "$dir/baseline" | cut -f1) / $(du -sh "$dir/tabs" | cut -f1)" \
        "veredo-cli report --save: seconds" "$save_seconds" \
        "ratio report --save / baseline" "$(printf '%.2f' "$(echo "$save_seconds / $baseline_seconds" | bc -l)")" \
        "peak memory of report --save" "$(peak_mb "$dir/save-time.txt") MB" \
        "saved report" "$(du -h "$dir/saved.mdb" | cut -f1)" \
        "review report PDF+ODT: seconds (goal <= 10)" "$review_seconds" \
        "peak memory of the review report (goal <= 300 MB)" "$(peak_mb "$dir/review-time.txt") MB" \
        "review report: PDF pages / sizes" "$review_pages / $(du -h "$dir/review.pdf" | cut -f1) PDF, $(du -h "$dir/review.odt" | cut -f1) ODT"
    # The tender's files are not needed any more; the next one gets the space.
    rm -rf "$dir"
}

measure plain
measure findings --findings
