#!/bin/sh
# Whole-process load figures, as a user meets them: "brisolt info FILE" from
# start to exit (freeing included) against parse_only, the parse-only floor of
# the same file, for a generated GAEB DA XML tender (34 MB) and GAEB 2000
# tender (33 MB) of about 20,000 positions each. The two programs run in turn,
# RUNS times each (default 5); the table shows the medians of wall time and of
# peak resident set (from /usr/bin/time -v) and how they compare.
#   bench/whole_process.sh [BUILD_DIR] [RUNS]      (BUILD_DIR: build-release)
set -eu
build=${1:-build-release}
runs=${2:-5}
cli=$build/src/cli/brisolt
floor=$build/bench/parse_only
gen=$build/bench/brisolt_gen
for p in "$cli" "$floor" "$gen"; do
    [ -x "$p" ] || { echo "$p fehlt (cmake --build $build)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time fehlt (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" xml 32.5 "$work/lv.X83"
"$gen" p2000 31.5 "$work/lv.P83"

# One run: wall seconds and peak resident set in KiB, on one line.
measure() {
    start=$(date +%s%N)
    /usr/bin/time -v -o "$work/time" "$@" > /dev/null
    stop=$(date +%s%N)
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    echo "$(( (stop - start) / 1000 )) $rss"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-7s %9s %9s %8s %8s %9s %9s %8s %8s %8s\n' format MB info_s floor_s ratio MB/s info_MB floor_MB xfile floorx
for f in X83:xml P83:p2000; do
    ext=${f%%:*}
    kind=${f#*:}
    file=$work/lv.$ext
    : > "$work/cli"
    : > "$work/floor"
    i=0
    while [ $i -lt "$runs" ]; do
        measure "$cli" info "$file" >> "$work/cli"
        measure "$floor" "$kind" "$file" >> "$work/floor"
        i=$((i + 1))
    done
    bytes=$(stat -c %s "$file")
    cli_us=$(cut -d' ' -f1 "$work/cli" | median)
    floor_us=$(cut -d' ' -f1 "$work/floor" | median)
    cli_kb=$(cut -d' ' -f2 "$work/cli" | median)
    floor_kb=$(cut -d' ' -f2 "$work/floor" | median)
    awk -v k="$kind" -v b="$bytes" -v cu="$cli_us" -v fu="$floor_us" -v ck="$cli_kb" -v fk="$floor_kb" 'BEGIN {
        printf "%-7s %9.1f %9.3f %8.3f %8.2f %9.0f %9.1f %8.1f %8.2f %8.2f\n", k, b / 1e6, cu / 1e6, fu / 1e6,
            cu / fu, b / (cu / 1e6) / 1e6, ck / 1024, fk / 1024, ck * 1024 / b, fk * 1024 / b }'
done
echo "ratio: info time over floor time; xfile, floorx: peak resident set over the file size"
