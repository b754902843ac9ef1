#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz and runs each for a short time
# from its seed corpus: a crash, a sanitizer report, a call sequence that
# runs longer than its time-out or a target that leaves anything in its
# temporary folder fails. Skipped (exit 0, with a note) where
# clang++ is not installed.
# The targets are part of the sanitizer build that tools/test.sh makes
# (build-test, clang, VEXLAR_FUZZ): they link the library objects the tests
# ran, so after tools/test.sh nothing is compiled here. Without that build
# (or VEXLAR_FUZZ_BUILD=DIR) a build of that kind is configured.
#   tools/fuzz_smoke.sh [API_SECONDS] [READER_SECONDS]
# The mutations follow a fixed seed (VEXLAR_FUZZ_SEED, default 1), so that a
# CI run explores the same inputs each time; long runs with any seed are for
# tests/fuzz/README.md's way.
set -euo pipefail
cd "$(dirname "$0")/.."
api_seconds=${1:-60}
reader_seconds=${2:-30}
seed=${VEXLAR_FUZZ_SEED:-1}
if ! command -v clang++ >/dev/null; then
  echo "fuzz smoke run skipped: clang++ is not installed"
  exit 0
fi
jobs=${VEXLAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${VEXLAR_FUZZ_BUILD:-build-test}
fuzz_build() { grep -q "^VEXLAR_FUZZ:BOOL=ON" "$1/CMakeCache.txt" 2>/dev/null; }
if ! fuzz_build "$build"; then
  # Another kind of build there (GCC's, say): the fuzz targets get their own,
  # configured afresh unless it is one already.
  [ ! -f "$build/CMakeCache.txt" ] || build=build-fuzz
  if ! fuzz_build "$build"; then
    [ "$build" != build-fuzz ] || rm -rf build-fuzz
    generator=(-G "Unix Makefiles")
    if command -v ninja >/dev/null; then
      generator=(-G Ninja)
    fi
    cmake -S . -B "$build" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_SANITIZE=ON -DVEXLAR_FUZZ=ON \
      -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
  fi
fi
cmake --build "$build" -j "$jobs" --target vexlar_fuzz_targets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets run side by side, up to one per core (VEXLAR_FUZZ_JOBS to
# change that), each for its whole time: a target's time is wall-clock time
# of its own, so running it beside others only lowers its count of inputs.
# The longest starts first. Each target keeps a log of its own; the
# summaries follow in the order of the list below, whatever order the
# targets end in.
fuzz_jobs=${VEXLAR_FUZZ_JOBS:-$jobs}
# An input that runs longer than its time-out counts as a hang. The limit is
# wall-clock time, and side by side (with the other targets, and whatever
# else the machine runs) an input gets only part of a core: an input of 3 s
# of CPU time took 12 s on a loaded core. So the time-out is the 10 s an
# input may take on a core of its own, times a margin for load (3 when
# targets share the cores; VEXLAR_FUZZ_TIMEOUT sets the seconds). A real
# hang still fails the run, only later.
if [ -n "${VEXLAR_FUZZ_TIMEOUT:-}" ]; then
  timeout=$VEXLAR_FUZZ_TIMEOUT
elif [ "$fuzz_jobs" -gt 1 ]; then
  timeout=30
else
  timeout=10
fi
targets=()
# add NAME SECONDS TIMEOUT SEED_DIR...: new inputs go to a scratch corpus,
# the committed seeds are only read.
add() {
  targets+=("$1")
  printf '%s\n' "$@" >"$work/$1.args"
}
add api_sequence_fuzz "$api_seconds" "$timeout" "$PWD/tests/fuzz/corpus/api_sequence"
# The fills start from ordinary plots only: corpus/fill_found holds fills
# that run past any time-out, for long runs.
add fill_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/fill"
add png_read_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/png"
add fits_read_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/fits"
add ttf_read_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/ttf"
add bdf_read_fuzz "$reader_seconds" "$timeout" "$PWD/data/fonts"
add image_file_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/image_file"
for codec in bmp gif tiff; do
  add "${codec}_read_fuzz" "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/$codec"
done
add ico_read_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/ico"
add metafile_replay_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/metafile"
for reader in own gshhs mapg; do
  add "map_${reader}_read_fuzz" "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/map_$reader"
done
add widget_string_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/widget_string"
add szdd_expand_fuzz "$reader_seconds" "$timeout" "$PWD/tests/fuzz/corpus/szdd"

# run NAME: one target from its argument file; its exit status goes to
# NAME.status. Each runs in a folder of its own (libFuzzer writes its
# scratch files into the working folder), with a temporary folder of its
# own (TMPDIR), which it must leave as it found it, empty: what a target
# left there is told and fails the run.
run() {
  local name=$1 seconds timeout status=0 left
  local -a args
  mapfile -t args <"$work/$name.args"
  seconds=${args[1]} timeout=${args[2]}
  mkdir -p "$work/$name" "$work/$name.cwd" "$work/$name.tmp"
  (cd "$work/$name.cwd" && TMPDIR="$work/$name.tmp" "$root/$build/fuzz/$name" -max_total_time="$seconds" \
      -timeout="$timeout" -seed="$seed" -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$root/" \
      "$work/$name" "${args[@]:3}" >"$work/$name.log" 2>&1) || status=$?
  left=$(ls -A "$work/$name.tmp")
  if [ "$status" = 0 ] && [ -n "$left" ]; then
    printf 'left in its temporary folder: %s\n' $left >>"$work/$name.log"
    status="0, but it left files in its temporary folder"
  fi
  echo "$status" >"$work/$name.status"
}
root=$PWD
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$fuzz_jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzzing $name for $(sed -n 2p "$work/$name.args") s (time-out $timeout s an input)"
  run "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  status=$(cat "$work/$name.status" 2>/dev/null || echo "no status")
  if [ "$status" != 0 ]; then
    echo "---- $name (exit status $status), the end of its log:"
    tail -n 60 "$work/$name.log"
    failed+=("$name")
  else
    echo "$name:"
    grep -E "^(stat::number_of_executed_units|Done )" "$work/$name.log" || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
echo "fuzz smoke run passed"
