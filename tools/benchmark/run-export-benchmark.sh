#!/usr/bin/env bash
# Spreadsheet export benchmark: the tender of run-benchmark.sh (20 bidders × 3 unit projects ×
# 3 000 bill items, with materials, measures and labour lists) checked by
# `veredo-cli check --labour`; its unit prices are then made to differ between the unit
# projects of a bid (by 0.3 or 0.6), so that the unit-price report holds about 180 000 rows, as
# the reports of real tenders do, over three .xls sheets.
#
# Reports: the rows of every report tab; the sqlite3 tool writing the sixteen report queries
# as CSV files as the baseline; the export of the loaded reports (price tolerance 0.50) to .xls
# and to .xlsx by tests/xls_bench, each with its time, the ratio to the baseline (goals: .xls
# ≤ 1, .xlsx ≤ 2), the program's peak memory (goal < 250 MB) and the file's size; and, when
# veredo-cli has it, `veredo-cli report --xls` as a whole (load and export) with its peak memory.
#
# Usage: tools/benchmark/run-export-benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target veredo-benchmark veredo-cli veredo_templates xls_bench >/dev/null

bench=$build/tools/benchmark/veredo-benchmark
cli=$build/bin/veredo-cli
driver=$build/tests/xls_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
views=(目录表查询 综合单价为0查询 综合单价不一致一查询 综合单价不一致二查询 主材表单位为空查询
    主材表单价为0查询 主材表单价不一致查询 措施费为0查询 工料机表查询 主材设备表查询
    总价明细表查询 总价表查询 总价表查询合计查询 计算检查查询 横向对比查询 雷同分析查询)
now() { date +%s.%N; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
wall() {
    awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
        for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$1"
}
peak_mb() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }
field() { awk -F'\t' -v k="$2" '$1 == k {print $2}' "$1"; }

echo "generating the tender ..." >&2
"$bench" generate "$work/bids"
echo "veredo-cli check --labour ..." >&2
"$cli" check --labour --out "$work/check.mdb" "$work/bids" >/dev/null 2>"$work/check.txt"
sqlite3 "$work/check.mdb" \
    "UPDATE 清单计价表 SET 单价 = 单价 + (CAST(substr(来源,1,4) AS INTEGER) % 3) * 0.3;"
# Both sides read the database from the page cache.
cat "$work/check.mdb" >/dev/null

echo "sqlite3 baseline, the report queries as CSV ..." >&2
mkdir "$work/baseline"
start=$(now)
for v in "${views[@]}"; do
    sqlite3 -csv -header "$work/check.mdb" "SELECT * FROM \"$v\"" >"$work/baseline/$v.csv"
done
baseline=$(echo "$(now) - $start" | bc -l)

for kind in xls xlsx; do
    echo "export to .$kind ..." >&2
    /usr/bin/time -v -o "$work/$kind-time.txt" \
        "$driver" "$work/check.mdb" "$work/out.$kind" >"$work/$kind.txt"
done

echo "== rows per report tab"
awk -F'\t' '/^[0-9]-/ {printf "  %s\t%s\n", $1, $2}' "$work/xls.txt"
printf '%-52s %s\n' \
    "sqlite3 CSV baseline: seconds" "$(printf '%.3f' "$baseline")" \
    "load of the reports, not in the export: seconds" "$(field "$work/xls.txt" "load seconds")"
for kind in xls xlsx; do
    seconds=$(field "$work/$kind.txt" "export seconds")
    goal=$([ "$kind" = xls ] && echo 1 || echo 2)
    printf '%-52s %s\n' \
        ".$kind export: seconds" "$seconds" \
        ".$kind export / baseline (goal <= $goal)" "$(ratio "$seconds" "$baseline")" \
        ".$kind: peak memory, load included (goal < 250 MB)" "$(peak_mb "$work/$kind-time.txt") MB" \
        ".$kind: memory after the load" "$(field "$work/$kind.txt" "rss after load MB") MB" \
        ".$kind: file" "$(field "$work/$kind.txt" "file MB") MB" \
        ".$kind: sheets that continue a report" "$(field "$work/$kind.txt" "sheets continued")"
done

if "$cli" report --help 2>&1 | grep -q -- '--xls'; then
    echo "veredo-cli report --xls ..." >&2
    /usr/bin/time -v -o "$work/cli-time.txt" \
        "$cli" report "$work/check.mdb" --tolerance 0.5 --xls "$work/cli.xls" >/dev/null 2>&1
    printf '%-52s %s\n' \
        "veredo-cli report --xls (load and export): seconds" "$(wall "$work/cli-time.txt")" \
        "veredo-cli report --xls: peak memory (goal < 250 MB)" "$(peak_mb "$work/cli-time.txt") MB"
fi
