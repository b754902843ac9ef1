#!/usr/bin/env bash
# The 1,000,000-point curve with axes (the peer tools' W1 data) in an X11
# window of 853 x 603 pixels: Vexlar (bench_curve XWIN, from a release build
# in build-bench/) against PLplot's X driver xwin (bench/peer_w1_xwin.py;
# Debian packages python3-plplot plplot-driver-xwin), each a whole process
# under the peers' timer, side by side in one run, on an Xvfb of their own
# that resets when its last client leaves (a bare server, no window
# manager). Prints the median wall times, the ratio Vexlar / PLplot (goal:
# at most 0.6) and the "data only" floors (the same processes making their
# data and drawing nothing).
#
# Usage: bench/peers_x11.sh [RUNS]     (default 9)
# Environment: PEERS as for bench/peers.sh. The peers: tools/deps.sh --bench.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-9}
if [ -z "${VEXLAR_PEERS_X11_INNER:-}" ]; then
  build=build-bench
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target bench_curve vexlar_x11 >/dev/null
  VEXLAR_PEERS_X11_INNER=$build exec bash tests/support/with_xvfb.sh --reset bash "$0" "$runs"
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

# median LABEL COMMAND...: the command's median wall time under the timer.
median() {
  local label=$1
  shift
  local wall
  wall=$(cd "$peers" && $py timeit.py -n "$runs" --timeout 900 -- "$@" 2>&1 |
    awk '$1 == "A" && $2 == "wall" { print $5 }')
  printf '%-34s %8s s\n' "$label" "${wall:-none}" >&2
  echo "${wall:-0}"
}

curve="$root/$build/bench/bench_curve"
have_plp=0
$py -c 'import plplot' 2>/dev/null && have_plp=1
echo "curve, 1,000,000 points with axes, in an X11 window (medians of $runs runs):" >&2
vx=$(median "Vexlar XWIN" "$curve" XWIN "$out/curve" 1000000 peer)
vx_floor=$(median "Vexlar data only" "$curve" DATA - 1000000 peer)
if [ $have_plp = 1 ]; then
  plp=$(median "PLplot xwin" $py "$root/bench/peer_w1_xwin.py")
  plp_floor=$(median "PLplot data only" $py "$root/bench/peer_w1_xwin.py" none)
  awk -v a="$vx" -v b="$plp" 'BEGIN { if (b > 0) printf "%-34s %8.2f (goal 0.6)\n", "Vexlar / PLplot xwin", a / b }' >&2
else
  echo "PLplot (python3-plplot, plplot-driver-xwin) is not installed" >&2
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
