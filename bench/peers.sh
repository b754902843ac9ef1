#!/usr/bin/env bash
# The curve workload (1,000,000 points with axes; and 10,000,000 on PNG) and
# the marker workload (100,000 filled circles) of Vexlar side by side with
# the peer tools whose scripts are in ../shared/peers/ (matplotlib, gnuplot
# and PLplot: Debian packages gnuplot-nox python3-matplotlib python3-plplot
# plplot-driver-cairo).
# Every program runs as a whole process under the peers' timer (timeit.py:
# one warm-up run, then RUNS counted runs), all in one run of this script, so
# that the ratio Vexlar / fastest peer holds on a loaded machine. Prints a
# table of medians: wall seconds, peak MiB, and per row the ratio of
# Vexlar's time and peak memory to the fastest peer's; the "data only" rows
# are the floor of the Vexlar rows: the same programs drawing nothing.
#
# Usage: bench/peers.sh [RUNS]       (default 5)
# Environment: PEERS  the peers' folder (default ../shared/peers beside the
#                     repository, or beside the main repository of a
#                     worktree); a peer that is not installed is left out.
#              BENCH_OUT  where the files go (default out/bench-peers).
#              BUILD  another release build to take the programs from
#                     (default build-bench, built here).
# The peers are installed by tools/deps.sh --bench.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
peers=$(realpath -m "${PEERS:-$root/../shared/peers}")
# A git worktree elsewhere: beside the main repository.
if [ -z "${PEERS:-}" ] && [ ! -d "$peers" ]; then
  common=$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  [ -n "$common" ] && peers=$(realpath -m "$common/../../shared/peers")
fi
out=$(realpath -m "${BENCH_OUT:-$root/out/bench-peers}")
build=${BUILD:-build-bench}
mkdir -p "$out"
export BENCH_OUT=$out BENCH_DATA=$out/data

# The peers from Debian when they are missing (as root or with sudo).
bash tools/deps.sh --bench >/dev/null || echo "the peer tools could not be installed" >&2
if [ -z "${BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target bench_curve bench_markers >/dev/null
fi

# Debian's python3: the one that imports matplotlib and plplot.
py=/usr/bin/python3
timer="$py $peers/timeit.py"
if [ ! -f "$peers/timeit.py" ]; then
  echo "no peer scripts in $peers" >&2
  exit 1
fi
have_mpl=0 have_plp=0 have_gp=0
$py -c 'import matplotlib, numpy' 2>/dev/null && have_mpl=1
$py -c 'import plplot' 2>/dev/null && have_plp=1
command -v gnuplot >/dev/null && have_gp=1
# Set-up, not timed: gnuplot's binary data and matplotlib's font cache.
if [ $have_mpl = 1 ]; then
  (cd "$peers" && $py gen_data.py "$BENCH_DATA" >/dev/null &&
   $py -c 'import matplotlib; matplotlib.use("Agg"); import matplotlib.pyplot') || true
fi

# time LABEL COMMAND...: run it under the timer from the peers' folder and
# print "LABEL median_wall median_peak".
time_one() {
  local label=$1
  shift
  local report
  report=$(cd "$peers" && $timer -n "$runs" --timeout 600 -- "$@" 2>&1)
  local wall peak
  wall=$(awk '$1 == "A" && $2 == "wall" { print $5 }' <<<"$report")
  peak=$(awk '$1 == "A" && $2 == "peak" { print $5 }' <<<"$report")
  if [ -z "$wall" ]; then
    echo "$label: no figures" >&2
    return
  fi
  echo "$label $wall $peak"
}

# row WORKLOAD FORMAT VEXLAR_COMMAND -- PEER_LABEL PEER_COMMAND ; ...
declare -a rows=()
row() {
  local workload=$1 format=$2 vexlar=$3
  shift 3
  local lines
  lines=$(time_one vexlar $vexlar)
  while [ $# -gt 0 ]; do
    local tool=$1 need=$2 cmd=$3
    shift 3
    [ "${!need}" = 1 ] || continue
    lines+=$'\n'$(time_one "$tool" $cmd)
  done
  echo "$workload $format: $(tr '\n' ';' <<<"$lines")" >&2
  rows+=("$workload|$format|$(tr '\n' ';' <<<"$lines")")
}

curve="$root/$build/bench/bench_curve"
markers="$root/$build/bench/bench_markers"
row curve PNG "$curve PNG $out/curve.png 1000000 peer" \
  gnuplot-gd have_gp "gnuplot -c w1_gp.gp pnggd bin" \
  gnuplot-cairo have_gp "gnuplot -c w1_gp.gp png bin" \
  matplotlib have_mpl "$py w1_mpl.py png" \
  plplot have_plp "$py w1_plp.py png"
row curve PDF "$curve PDF $out/curve.pdf 1000000 peer" \
  gnuplot-cairo have_gp "gnuplot -c w1_gp.gp pdf bin" \
  matplotlib have_mpl "$py w1_mpl.py pdf" \
  plplot have_plp "$py w1_plp.py pdf"
row curve PostScript "$curve POST $out/curve.ps 1000000 peer" \
  gnuplot have_gp "gnuplot -c w1_gp.gp ps bin" \
  matplotlib have_mpl "$py w1_mpl.py ps" \
  plplot have_plp "$py w1_plp.py ps" \
  plplot-cairo have_plp "$py w1_plp.py pscairo"
row curve SVG "$curve SVG $out/curve.svg 1000000 peer" \
  gnuplot have_gp "gnuplot -c w1_gp.gp svg bin" \
  matplotlib have_mpl "$py w1_mpl.py svg" \
  plplot have_plp "$py w1_plp.py svg" \
  plplot-cairo have_plp "$py w1_plp.py svgcairo"
row curve metafile "$curve VXMF $out/curve.met 1000000 peer"
# The same line of 10,000,000 points (no peer draws it): goal at most 0.5 s
# whole process on a quiet machine, of which the caller's data (the row
# below) take some 0.35 s.
row curve-1e7 PNG "$curve PNG $out/curve_1e7.png 10000000 peer"
row curve-1e7 "data only" "$curve DATA - 10000000 peer"
row markers PNG "$markers PNG $out/markers.png" \
  gnuplot-cairo have_gp "gnuplot -c w2_gp.gp png bin" \
  matplotlib have_mpl "$py w2_mpl.py png scatter" \
  plplot have_plp "$py w2_plp.py png poin"
row markers PDF "$markers PDF $out/markers.pdf" \
  gnuplot-cairo have_gp "gnuplot -c w2_gp.gp pdf bin" \
  matplotlib have_mpl "$py w2_mpl.py pdf scatter" \
  matplotlib-plot have_mpl "$py w2_mpl.py pdf plot" \
  plplot have_plp "$py w2_plp.py pdf poin"
row markers PostScript "$markers POST $out/markers.ps"
row markers SVG "$markers SVG $out/markers.svg" \
  gnuplot-cairo have_gp "gnuplot -c w2_gp.gp svg bin" \
  matplotlib have_mpl "$py w2_mpl.py svg scatter"
# The floor of Vexlar's rows: the same processes making their data and
# drawing nothing (start-up, loading the library, the caller's arrays); the
# peers' floors beside them (start-up, imports, their data), so that the
# drawing's share of a row (its time less the floor) compares too.
row curve "data only" "$curve DATA - 1000000 peer" \
  gnuplot have_gp "gnuplot -c w1_gp.gp none bin" \
  matplotlib have_mpl "$py w1_mpl.py none" \
  plplot have_plp "$py w1_plp.py none"
row markers "data only" "$markers DATA -" \
  gnuplot have_gp "gnuplot -c w2_gp.gp none bin" \
  matplotlib have_mpl "$py w2_mpl.py none"

# The sizes of the vector files each tool wrote last (bytes).
echo "file sizes:"
for f in "$out"/curve.pdf "$out"/curve.ps "$out"/curve.svg "$out"/markers.pdf "$out"/markers.ps "$out"/markers.svg; do
  [ -f "$f" ] && printf '  vexlar %-12s %10d\n' "$(basename "$f")" "$(stat -c %s "$f")"
done
for f in "$out"/w1_*.pdf "$out"/w1_*.ps "$out"/w1_*.svg "$out"/w2_*.pdf "$out"/w2_*.svg; do
  [ -f "$f" ] && printf '  peer   %-22s %10d\n' "$(basename "$f")" "$(stat -c %s "$f")"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, medians"
printf '%-8s %-10s %-14s %8s %9s %14s %14s\n' workload format tool "wall s" "peak MiB" "Vexlar/fastest" "memory ratio"
for r in "${rows[@]}"; do
  IFS='|' read -r workload format lines <<<"$r"
  format=${format// /-}
  lines=$(tr ';' '\n' <<<"$lines")
  vex_wall=$(awk '$1 == "vexlar" { print $2 }' <<<"$lines")
  vex_peak=$(awk '$1 == "vexlar" { print $3 }' <<<"$lines")
  best=$(awk '$1 != "vexlar" && NF == 3 { print $2, $1, $3 }' <<<"$lines" | sort -g | head -n 1)
  while read -r tool wall peak; do
    [ -n "$tool" ] || continue
    ratio=""
    mem=""
    if [ "$tool" = vexlar ] && [ -n "$best" ]; then
      read -r best_wall _ best_peak <<<"$best"
      ratio=$(awk -v a="$vex_wall" -v b="$best_wall" 'BEGIN { printf "%.3f", a / b }')
      mem=$(awk -v a="$vex_peak" -v b="$(awk '$1 != "vexlar" && NF == 3 { print $3 }' <<<"$lines" | sort -g | head -n 1)" \
        'BEGIN { printf "%.3f", a / b }')
    fi
    printf '%-8s %-10s %-14s %8s %9s %14s %14s\n' "$workload" "$format" "$tool" "$wall" "$peak" "$ratio" "$mem"
  done <<<"$lines"
done
