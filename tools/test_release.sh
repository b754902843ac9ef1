#!/usr/bin/env bash
# The C++ tests (vexlar_tests) once more, in a Release build (GCC, -O3, no
# sanitizers, the library's warnings as errors) in build-release/: the
# optimiser changes what a test can see (a freed block handed back at once,
# an order the checks of the sanitizer build keep), so the suite must pass
# there too. The same shards and seed as tools/test.sh.
#
# Not part of tools/test.sh, whose sanitizer build is the one developers
# run after each change: on two cores it costs about seven minutes more (a
# build from nothing and one run). .ci/run runs it after tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --test
# VEXLAR_JOBS: the parallel jobs of the build and the tests (default: every
# core), as for tools/test.sh.
jobs=${VEXLAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
seed=${VEXLAR_TEST_SEED:-2026}
generator=(-G "Unix Makefiles")
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
start=$SECONDS
cmake -S . -B build-release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVEXLAR_WERROR=ON \
  -DVEXLAR_TEST_SHARDS=$((2 * jobs)) -DVEXLAR_TEST_SEED="$seed" >/dev/null
cmake --build build-release -j "$jobs" --target vexlar_tests
built=$SECONDS
rm -rf build-release/tests/shards
ctest --test-dir build-release --output-on-failure -j "$jobs" -L cxx
echo "C++ tests in a Release build: built in $((built - start)) s, run in $((SECONDS - built)) s"
