#!/usr/bin/env bash
# Builds the library with AddressSanitizer and UBSan and runs every test
# (C++, Perl and Python suites) through ctest, each C++ test in a process of
# its own; then the C++ test program once more, in one process per core
# (gtest shards), with the tests in shuffled order (a fixed seed, printed;
# VEXLAR_TEST_SEED, 1..99999, chooses another), so that a test that leans on
# an earlier one shows; then the thread tests under ThreadSanitizer in a
# second, small build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

seed=${VEXLAR_TEST_SEED:-2026}
# One shard per core: each shard is one process that runs its share of the
# tests in shuffled order, so order dependence still shows within a shard
# while the run takes a core's share of the time.
echo "C++ tests in $jobs processes, shuffled with seed $seed"
data="$(pwd)/data"
shard_logs=$(mktemp -d)
pids=()
for ((shard = 0; shard < jobs; ++shard)); do
  (cd build-test/tests && GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$shard" \
      VEXLAR="$data" VEXLAR_FIXED_TIME=2026-01-02T03:04:05 \
      ./vexlar_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1) \
      >"$shard_logs/$shard" 2>&1 &
  pids+=($!)
done
failed=0
for ((shard = 0; shard < jobs; ++shard)); do
  if ! wait "${pids[$shard]}"; then
    echo "shard $shard of $jobs failed:"
    cat "$shard_logs/$shard"
    failed=1
  fi
done
rm -rf "$shard_logs"
[ "$failed" = 0 ]

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target vexlar_tsan_tests
ctest --test-dir build-tsan --output-on-failure -L tsan
