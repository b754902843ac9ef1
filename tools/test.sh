#!/usr/bin/env bash
# Builds the library with AddressSanitizer and UBSan and runs every test:
#  - the C++ tests once, in one process per core (the ctest entries
#    cxx_shard_N, gtest shards), each with its tests in shuffled order (a
#    fixed seed, printed; VEXLAR_TEST_SEED, 1..99999, chooses another), so
#    that a test that leans on an earlier one shows; the few tests that
#    cannot share a process (label solo, tests/README.md) in their own;
#  - the Perl and Python suites and the other checks through ctest (the
#    thread tests among them, here under AddressSanitizer);
#  - the thread tests under ThreadSanitizer in a second, small build;
#  - with --fuzz [API_SECONDS READER_SECONDS], the fuzz smoke run
#    (tools/fuzz_smoke.sh).
# At the end (also after a failure) it prints the wall-clock and CPU time of
# each stage, so that a slow stage shows.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz=()
if [ "${1:-}" = "--fuzz" ]; then
  fuzz=("${2:-45}" "${3:-10}")
fi
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
seed=${VEXLAR_TEST_SEED:-2026}

# Children's CPU seconds (user + system) so far, from the shell's `times`
# (run in this shell: in a pipe or $(...) it would count a subshell's).
times_file=$(mktemp)
child_cpu() {
  times >"$times_file"
  cpu_now=$(tail -n 1 "$times_file" | awk '{
    s = 0
    for (i = 1; i <= 2; ++i) { split($i, p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2] }
    printf "%.1f", s }')
}
stage_lines=()
stage_name=""
stage_start() {
  stage_name=$1
  stage_wall=$SECONDS
  child_cpu
  stage_cpu=$cpu_now
  echo "== $stage_name"
}
stage_end() {
  local cpu
  child_cpu
  cpu=$(awk -v a="$cpu_now" -v b="$stage_cpu" 'BEGIN { printf "%.0f", a - b }')
  stage_lines+=("$(printf '%-10s %6d s wall %7d s CPU' "$stage_name" $((SECONDS - stage_wall)) "$cpu")")
  stage_name=""
}
report() {
  local status=$?
  [ -n "$stage_name" ] && stage_end && stage_lines[-1]+="  (failed)"
  echo "== stages ($jobs cores)"
  printf '%s\n' "${stage_lines[@]}"
  echo "total      $SECONDS s wall"
  rm -f "$times_file"
  exit "$status"
}
trap report EXIT

stage_start build
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_SANITIZE=ON \
  -DVEXLAR_TEST_SHARDS="$jobs" -DVEXLAR_TEST_SEED="$seed" >/dev/null
cmake --build build-test -j "$jobs"
stage_end

stage_start "C++"
echo "C++ tests in $jobs processes, shuffled with seed $seed"
results=build-test/tests/shards
rm -rf "$results"
ctest --test-dir build-test --output-on-failure -j "$jobs" -L cxx
# Every test defined ran: the shards' and the lone tests' reports together
# hold as many tests as the program lists (skipped ones included, each
# printed with its reason above).
defined=$(cd build-test/tests && ./vexlar_tests --gtest_list_tests | grep -c '^  ')
ran=$(awk '/^<testsuites / { sub(/.* tests="/, ""); sub(/".*/, ""); n += $0 } END { print n + 0 }' "$results"/*.xml)
skipped=$(awk '/<testcase .*result="skipped"/ { n++ } END { print n + 0 }' "$results"/*.xml)
echo "C++ tests: $defined defined, $ran run ($skipped skipped)"
if [ "$ran" != "$defined" ]; then
  echo "the shards ran $ran of the $defined C++ tests"
  exit 1
fi
stage_end

stage_start scripts
ctest --test-dir build-test --output-on-failure -j "$jobs" -LE cxx
stage_end

stage_start TSan
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target vexlar_tsan_tests
ctest --test-dir build-tsan --output-on-failure -L tsan
stage_end

if [ ${#fuzz[@]} -gt 0 ]; then
  stage_start fuzz
  bash tools/fuzz_smoke.sh "${fuzz[@]}"
  stage_end
fi
