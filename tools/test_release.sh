#!/usr/bin/env bash
# The C++ tests (vexlar_tests) once more, in a Release build (GCC, -O3, no
# sanitizers, the library's warnings as errors) in build-release/: the
# optimiser changes what a test can see (a freed block handed back at once,
# an order the checks of the sanitizer build keep), so the suite must pass
# there too. The same shards and seed as tools/test.sh.
#
# The build compiles the library as unity files (VEXLAR_UNITY_LIBRARY: a
# group of sources parses the standard headers once) and the suites' own
# code at -O1 (VEXLAR_TESTS_OPTIMIZE): together they take half the time of
# a build a source at a time at -O3, for the same library code. It also
# checks GCC's warnings, the optimiser's among them, on every library
# source: tools/test.sh --release leaves that check out of its
# ThreadSanitizer build.
#
#   tools/test_release.sh            build, then run the tests
#   tools/test_release.sh --build    only build (tools/test.sh --release does
#                                    this in the background)
#   tools/test_release.sh --run      only run the tests of that build
#
# Not part of tools/test.sh alone, whose sanitizer build is the one
# developers run after each change; .ci/run runs both (tools/test.sh
# --release).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}
case "$mode" in
  all|--build|--run) ;;
  *) echo "usage: tools/test_release.sh [--build | --run]" >&2; exit 2 ;;
esac
# VEXLAR_JOBS: the parallel jobs of the build and the tests (default: every
# core), as for tools/test.sh.
jobs=${VEXLAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
seed=${VEXLAR_TEST_SEED:-2026}
start=$SECONDS
if [ "$mode" != --run ]; then
  [ "$mode" = --build ] || bash tools/deps.sh --test
  generator=(-G "Unix Makefiles")
  if command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  # A folder that another generator or compiler configured (an older
  # tree's) is configured afresh.
  cache=build-release/CMakeCache.txt
  if [ -f "$cache" ] && { ! grep -q "^CMAKE_GENERATOR:INTERNAL=${generator[1]}\$" "$cache" ||
      [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache" | xargs basename)" != g++ ]; }; then
    echo "build-release was made by another generator or compiler: configured afresh"
    rm -rf "$cache" build-release/CMakeFiles
  fi
  cmake -S . -B build-release "${generator[@]}" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=Release -DVEXLAR_WERROR=ON -DVEXLAR_UNITY_LIBRARY=ON -DVEXLAR_TESTS_OPTIMIZE=-O1 \
    -DVEXLAR_TEST_SHARDS=$((2 * jobs)) -DVEXLAR_TEST_SEED="$seed" >/dev/null
  cmake --build build-release -j "$jobs" --target vexlar_tests
  echo "C++ tests in a Release build: built in $((SECONDS - start)) s"
fi
if [ "$mode" != --build ]; then
  run_start=$SECONDS
  rm -rf build-release/tests/shards
  ctest --test-dir build-release --output-on-failure -j "$jobs" -L cxx
  echo "C++ tests in a Release build: run in $((SECONDS - run_start)) s"
fi
