#!/usr/bin/env bash
# Growth benchmark: the realistic tender whose bidders all price one shared bill at prices of
# their own (`veredo-benchmark generate --shared-bill`: 3 unit projects × 3 000 bill items,
# materials, measures, labour lists per bidder).
#
# Prints, in one run:
#   - the whole `veredo-cli check --labour` of 20 bidders against the sqlite3 tool's `.import`
#     of the very rows the check produced (CSV files of its seven import tables loaded into the
#     empty template): wall seconds, processor seconds (user + system) and their ratios
#     (goal ≤ 1.0); best of three rounds that time both side by side, so that a neighbour's
#     burst does not decide a ratio; and the import alone (`veredo-benchmark import`) against
#     the same baseline;
#   - the growth table: 5, 10, 20, 50 and 100 bidders checked, with the rows, wall and
#     processor seconds and the peak memory of each, and the time of 100 bidders against 20
#     (goal ≤ 5.5, linear growth) and their peak memory (flat);
#   - the peak memory of `veredo-cli report --tabs` over the report-heavy tender (45 bidders
#     generated with --findings --shared-bill, about 390 000 report rows including the tabs
#     across bids; goal ≤ 200 MB);
#   - when FUZZ_BUILD is given (a build with -DVEREDO_FUZZ=ON, see tests/fuzz/run-fuzz.sh): the
#     import fuzz target's inputs a second over its committed corpus (goal ≥ 1 000).
#
# Usage: tools/benchmark/run-growth-benchmark.sh [BUILD_DIR [FUZZ_BUILD]]   (default: build)
#   GROWTH="5 10 20" limits the growth table to those tenders.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fuzz_build=${2:-}
cmake --build "$build" --target veredo-benchmark veredo-cli veredo_templates >/dev/null

bench=$build/tools/benchmark/veredo-benchmark
cli=$build/bin/veredo-cli
template=$build/bin/data/access01.dat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tables=(工程项目简介表 专业工程列表 总价汇总表 清单计价表 措施费表 主材表 工料机表)
growth=(${GROWTH:-5 10 20 50 100})

# timed OUT COMMAND...: runs the command under /usr/bin/time; OUT gets "wall cpu peak_kb".
timed() {
    local out=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$out.time" "$@"
    awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$out.time" >"$out"
}
# best A B: the smaller of two numbers.
best() { echo "if ($1 < $2) $1 else $2" | bc -l; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
rows_of() {
    local n=0 t
    for t in "${tables[@]}"; do
        n=$((n + $(sqlite3 "$1" "SELECT count(*) FROM $t")))
    done
    echo "$n"
}
# check BIDS DB OUT: `veredo-cli check` twice; OUT gets the better wall and cpu and the larger peak.
check() {
    local bids=$1 db=$2 out=$3 w1 c1 m1 w2 c2 m2
    timed "$out.1" "$cli" check --labour --out "$db" "$bids" >/dev/null 2>&1
    timed "$out.2" "$cli" check --labour --out "$db" "$bids" >/dev/null 2>&1
    read -r w1 c1 m1 <"$out.1"
    read -r w2 c2 m2 <"$out.2"
    echo "$(best "$w1" "$w2") $(best "$c1" "$c2") $((m1 > m2 ? m1 : m2))" >"$out"
}

echo "shared-bill tender of 20 bidders: generating ..." >&2
"$bench" generate "$work/bids20" 20 --shared-bill
# The generated files reach the disk before anything is timed: their write-back would otherwise
# fall into the first timed runs (and their syncs), which would then measure the generator.
sync
echo "veredo-cli check ..." >&2
# A first check gives the rows the baseline loads; the check and the baseline are then timed in
# three rounds side by side (below).
timed "$work/check20.0" "$cli" check --labour --out "$work/check.mdb" "$work/bids20" >/dev/null 2>&1
rows=$(rows_of "$work/check.mdb")
# The import alone (the files read, mapped and written, no checks or analyses), best of two.
timed "$work/import.1" "$bench" import "$work/bids20" "$template" "$work/import.mdb" >/dev/null
timed "$work/import.2" "$bench" import "$work/bids20" "$template" "$work/import.mdb" >/dev/null
read -r iw1 ic1 _ <"$work/import.1"
read -r iw2 ic2 _ <"$work/import.2"
import_wall=$(best "$iw1" "$iw2")
import_cpu=$(best "$ic1" "$ic2")
rm -f "$work/import.mdb"

echo "sqlite3 .import baseline ..." >&2
mkdir "$work/csv"
: >"$work/import.sql"
for t in "${tables[@]}"; do
    sqlite3 -csv "$work/check.mdb" "SELECT * FROM $t" >"$work/csv/$t.csv"
    echo ".import --csv $work/csv/$t.csv $t" >>"$work/import.sql"
done
# Round by round, the check and then the baseline, each into a file of its own that is removed
# (and the removal synced) before the next run: a shared machine's slower minutes fall on both
# sides alike, and no run pays for freeing the blocks of the one before. Each side keeps its best
# round (wall and processor time apart); the peak is the largest.
read -r check_wall check_cpu check_peak <"$work/check20.0"
base_wall="" base_cpu=""
for round in 1 2 3; do
    echo "check and baseline, round $round of 3 ..." >&2
    rm -f "$work/round.mdb" "$work/baseline.mdb"
    sync
    timed "$work/check20.$round" "$cli" check --labour --out "$work/round.mdb" "$work/bids20" \
        >/dev/null 2>&1
    read -r w c m <"$work/check20.$round"
    check_wall=$(best "$check_wall" "$w")
    check_cpu=$(best "$check_cpu" "$c")
    check_peak=$((m > check_peak ? m : check_peak))
    rm -f "$work/round.mdb"
    cp "$template" "$work/baseline.mdb"
    sync
    timed "$work/baseline.$round" sqlite3 "$work/baseline.mdb" <"$work/import.sql"
    read -r w c _ <"$work/baseline.$round"
    base_wall=$(best "${base_wall:-$w}" "$w")
    base_cpu=$(best "${base_cpu:-$c}" "$c")
done
base_rows=$(rows_of "$work/baseline.mdb")
rm -rf "$work/csv" "$work/baseline.mdb"

printf '%-52s %s\n' \
    "shared-bill tender (20 bidders): rows" "$rows (baseline loaded $base_rows)" \
    "veredo-cli check: wall / cpu seconds" "$check_wall / $check_cpu" \
    "sqlite3 .import baseline: wall / cpu seconds" "$base_wall / $base_cpu" \
    "ratio check / baseline, wall (goal <= 1.0)" "$(ratio "$check_wall" "$base_wall")" \
    "ratio check / baseline, cpu" "$(ratio "$check_cpu" "$base_cpu")" \
    "import alone: wall / cpu seconds" "$import_wall / $import_cpu" \
    "ratio import alone / baseline, cpu" "$(ratio "$import_cpu" "$base_cpu")" \
    "peak memory of the check run" "$(printf '%.1f MB' "$(echo "$check_peak / 1024" | bc -l)")"

echo
printf '%-8s %10s %10s %10s %10s\n' bidders rows wall_s cpu_s peak_MB
declare -A wall_of peak_of
for n in "${growth[@]}"; do
    echo "growth: $n bidders ..." >&2
    if [ "$n" = 20 ]; then
        bids=$work/bids20
    else
        bids=$work/bids$n
        "$bench" generate "$bids" "$n" --shared-bill
        sync
    fi
    check "$bids" "$work/growth.mdb" "$work/growth$n"
    read -r w c m <"$work/growth$n"
    wall_of[$n]=$w
    peak_of[$n]=$m
    printf '%-8s %10s %10s %10s %10.1f\n' "$n" "$(rows_of "$work/growth.mdb")" "$w" "$c" \
        "$(echo "$m / 1024" | bc -l)"
    rm -rf "$work/growth.mdb"
    [ "$n" = 20 ] || rm -rf "$bids"
done
if [ -n "${wall_of[20]:-}" ] && [ -n "${wall_of[100]:-}" ]; then
    printf '%-52s %s\n' \
        "time of 100 bidders / 20 (goal <= 5.5)" "$(ratio "${wall_of[100]}" "${wall_of[20]}")" \
        "peak memory of 100 bidders / 20" "$(ratio "${peak_of[100]}" "${peak_of[20]}")"
fi
rm -rf "$work/bids20" "$work/check.mdb"

echo "report-heavy tender (45 bidders, --findings --shared-bill): generating ..." >&2
"$bench" generate "$work/heavy" 45 --findings --shared-bill
"$cli" check --labour --out "$work/heavy.mdb" "$work/heavy" >/dev/null 2>&1
rm -rf "$work/heavy"
report_rows=$("$cli" report "$work/heavy.mdb" 2>/dev/null | awk -F'\t' '{s += $3} END {print s}')
timed "$work/report" "$cli" report "$work/heavy.mdb" --tabs "$work/tabs" >/dev/null 2>&1
read -r rw rc rm_kb <"$work/report"
echo
printf '%-52s %s\n' \
    "report-heavy tender: report rows" "$report_rows" \
    "veredo-cli report --tabs: wall / cpu seconds" "$rw / $rc" \
    "peak memory of report --tabs (goal <= 200 MB)" "$(printf '%.1f MB' "$(echo "$rm_kb / 1024" | bc -l)")"
rm -rf "$work/heavy.mdb" "$work/tabs"

if [ -n "$fuzz_build" ]; then
    fuzzer=$fuzz_build/tests/fuzz/fuzz_import
    corpus=$root/tests/fuzz/corpus/import
    echo "fuzz_import over its corpus ..." >&2
    export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
    mkdir "$work/fuzz"
    cp "$corpus"/* "$work/fuzz/"
    # Mutations for 20 s after the corpus is loaded, with the flags of tests/fuzz/run-fuzz.sh;
    # libFuzzer reports its executions a second.
    "$fuzzer" -max_total_time=20 -print_final_stats=1 -reload=0 "$work/fuzz" >"$work/fuzz.log" 2>&1 || true
    printf '%-52s %s\n' \
        "fuzz_import: inputs/s (goal >= 1000)" \
        "$(awk '/stat::average_exec_per_sec/ {print $2}' "$work/fuzz.log")" \
        "fuzz_import: inputs run in 20 s" \
        "$(awk '/stat::number_of_executed_units/ {print $2}' "$work/fuzz.log")"
fi
