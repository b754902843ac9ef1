#!/usr/bin/env bash
# Builds the library with AddressSanitizer and UBSan and runs every test
# (C++, Perl and Python suites) through ctest, each C++ test in a process of
# its own; then the C++ test program once more as one process with the
# tests in shuffled order (a fixed seed, printed; VEXLAR_TEST_SEED, 1..99999, chooses
# another), so that a test that leans on an earlier one shows; then the
# thread tests under ThreadSanitizer in a second, small build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

seed=${VEXLAR_TEST_SEED:-2026}
echo "C++ tests in one process, shuffled with seed $seed"
data="$(pwd)/data"
(cd build-test/tests && VEXLAR="$data" VEXLAR_FIXED_TIME=2026-01-02T03:04:05 \
    ./vexlar_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target vexlar_tsan_tests
ctest --test-dir build-tsan --output-on-failure -L tsan
