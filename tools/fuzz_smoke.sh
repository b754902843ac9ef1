#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each for a
# short time from its seed corpus: a crash, a sanitizer report or a call
# sequence that runs longer than its time-out fails. Skipped (exit 0, with a
# note) where clang++ is not installed.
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
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# run NAME SECONDS TIMEOUT SEED_DIR...: new inputs go to a scratch corpus,
# the committed seeds are only read.
run() {
  local name=$1 seconds=$2 timeout=$3
  shift 3
  mkdir -p "$work/$name"
  echo "fuzzing $name for $seconds s"
  (cd "$work" && "$OLDPWD/build-fuzz/$name" -max_total_time="$seconds" -timeout="$timeout" -seed="$seed" \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$OLDPWD/" "$work/$name" "$@" 2>"$work/$name.log") || {
    tail -n 60 "$work/$name.log"
    echo "fuzz target $name failed"
    exit 1
  }
  grep -E "^(stat::number_of_executed_units|Done )" "$work/$name.log" || true
}
run api_sequence_fuzz "$api_seconds" 10 "$PWD/tests/fuzz/corpus/api_sequence"
run png_read_fuzz "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/png"
run fits_read_fuzz "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/fits"
run ttf_read_fuzz "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/ttf"
run bdf_read_fuzz "$reader_seconds" 10 "$PWD/data/fonts"
run image_file_fuzz "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/image_file"
for codec in bmp gif tiff; do
  run "${codec}_read_fuzz" "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/$codec"
done
run ico_read_fuzz "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/ico"
run metafile_replay_fuzz "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/metafile"
for reader in own gshhs mapg; do
  run "map_${reader}_read_fuzz" "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/map_$reader"
done
run widget_string_fuzz "$reader_seconds" 10 "$PWD/tests/fuzz/corpus/widget_string"
echo "fuzz smoke run passed"
