#!/usr/bin/env bash
# Builds the library with AddressSanitizer and UBSan and runs every test
# (C++, Perl and Python suites) through ctest; then runs the thread tests
# under ThreadSanitizer in a second, small build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target vexlar_tsan_tests
ctest --test-dir build-tsan --output-on-failure -L tsan
