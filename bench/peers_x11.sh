#!/usr/bin/env bash
# The 1,000,000-point curve with axes (the peer tools' W1 data) in an X11
# window of 853 x 603 pixels: Vexlar (bench_curve XWIN, from a release build
# in build-bench/) against PLplot's X driver xwin called from C
# (../shared/peers/plp_screen.c, built here when libplplot-dev is installed)
# and from Python (bench/peer_w1_xwin.py), each a whole process, on an Xvfb
# of their own that resets when its last client leaves (a bare server, no
# window manager).
#
# The runs are paired: every round runs each program once, in turn, so that
# a busy machine slows them alike; the figures are the medians over the
# rounds. Both programs first make the same 2,000,000 sines: the "data only"
# row (bench_curve DATA) is that floor, and the goals are on the time above
# it: Vexlar's at most 0.8 of PLplot's from C, aiming at 0.6.
#
# Usage: bench/peers_x11.sh [ROUNDS]     (default 15)
# Environment: PEERS as for bench/peers.sh; BUILD another release build to
# take bench_curve from (default build-bench, built here). The peers:
# tools/deps.sh --bench (and libplplot-dev for PLplot from C).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-15}
if [ -z "${VEXLAR_PEERS_X11_INNER:-}" ]; then
  build=${BUILD:-build-bench}
  if [ -z "${BUILD:-}" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target bench_curve vexlar_x11 >/dev/null
  fi
  VEXLAR_PEERS_X11_INNER=$build exec bash tests/support/with_xvfb.sh --reset bash "$0" "$rounds"
fi
build=$VEXLAR_PEERS_X11_INNER
peers=$(realpath -m "${PEERS:-$root/../shared/peers}")
if [ -z "${PEERS:-}" ] && [ ! -d "$peers" ]; then
  common=$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  [ -n "$common" ] && peers=$(realpath -m "$common/../../shared/peers")
fi
py=/usr/bin/python3
if [ ! -f "$peers/timeit.py" ]; then
  echo "no peer scripts in $peers" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
unset VEXLAR_WINDOWS VEXLAR_PLUGIN_DIR VEXLAR_INPUT

curve="$root/$build/bench/bench_curve"
labels=("Vexlar XWIN" "data only")
commands=("$curve XWIN $out/curve 1000000 peer" "$curve DATA - 1000000 peer")
plp_c=""
if [ -f "$peers/plp_screen.c" ] && pkg-config --exists plplot 2>/dev/null &&
  cc -O2 "$peers/plp_screen.c" -o "$out/plp_screen" $(pkg-config --cflags --libs plplot) -lm 2>/dev/null; then
  plp_c="$out/plp_screen"
  labels+=("PLplot xwin from C")
  commands+=("$plp_c s1 xwin")
else
  echo "PLplot from C (libplplot-dev, plplot-driver-xwin) is not installed" >&2
fi
if $py -c 'import plplot' 2>/dev/null; then
  labels+=("PLplot xwin from Python")
  commands+=("$py $root/bench/peer_w1_xwin.py")
fi

# One round: each program once under the peers' timer, its wall time on a
# line "INDEX SECONDS".
declare -A walls=()
for ((r = 0; r < rounds + 1; ++r)); do
  for i in "${!commands[@]}"; do
    wall=$(cd "$peers" && $py timeit.py -n 1 --warmup 0 --timeout 900 -- ${commands[$i]} 2>&1 |
      awk '$1 == "A" && $2 == "wall" { print $5 }')
    # The first round warms the caches and the server: not counted.
    [ "$r" -gt 0 ] && walls[$i]+="${wall:-0} "
  done
done

median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "curve, 1,000,000 points with axes, in an X11 window (medians of $rounds paired rounds):" >&2
declare -a med=()
for i in "${!commands[@]}"; do
  med[$i]=$(median "${walls[$i]}")
  printf '%-34s %8.4f s\n' "${labels[$i]}" "${med[$i]}" >&2
done
floor=${med[1]}
above() { awk -v a="$1" -v f="$floor" 'BEGIN { printf "%.4f", a - f }'; }
printf '%-34s %8s s\n' "Vexlar above the data floor" "$(above "${med[0]}")" >&2
for i in "${!commands[@]}"; do
  [ "$i" -ge 2 ] || continue
  printf '%-34s %8s s\n' "${labels[$i]} above the floor" "$(above "${med[$i]}")" >&2
  awk -v a="${med[0]}" -v b="${med[$i]}" -v f="$floor" -v l="Vexlar / ${labels[$i]}" 'BEGIN {
    if (b > 0) printf "%-34s %8.2f whole, %5.2f above the floor\n", l, a / b, (b > f) ? (a - f) / (b - f) : 0 }' >&2
done
[ -n "$plp_c" ] && echo "goal: above the floor at most 0.8 of PLplot from C, aiming at 0.6" >&2
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
