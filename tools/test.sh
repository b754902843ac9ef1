#!/usr/bin/env bash
# Builds the library with AddressSanitizer and UBSan (clang) and runs every
# test:
#  - the C++ tests once, in two processes per core (the ctest entries
#    cxx_shard_N, gtest shards), each with its tests in shuffled order (a
#    fixed seed, printed; VEXLAR_TEST_SEED, 1..99999, chooses another), so
#    that a test that leans on an earlier one shows; the few tests that
#    cannot share a process (label solo, tests/README.md) in their own;
#  - beside them, in the same ctest run, the Perl and Python suites and the
#    other checks (the thread tests among them, here under
#    AddressSanitizer);
#  - the windows on an X server (label x11), each test with an Xvfb of its
#    own, side by side;
#  - the thread tests under ThreadSanitizer in a second, small build (GCC),
#    which also checks with GCC that the library and the plug-ins compile
#    without a warning;
#  - with --fuzz [API_SECONDS READER_SECONDS], the fuzz smoke run
#    (tools/fuzz_smoke.sh) of the fuzz targets, which the first build links
#    from the same library objects as the tests;
#  - with --release, the C++ tests once more in a Release build
#    (tools/test_release.sh), built in the background after the
#    ThreadSanitizer build. That build compiles every library source with
#    GCC and warnings as errors, so the ThreadSanitizer build then checks
#    only the plug-ins' warnings (VEXLAR_OTHER_LIBRARY_WARNINGS=OFF).
# .ci/run: tools/test.sh --fuzz 45 10 --release
# The Python suites run under Python 3 and under a Python 2.7 with its
# headers where the build finds one (VEXLAR_PYTHON2=<interpreter> names
# it); without one the script says that the 2.7 module and its suites are
# skipped, and why, after configuring and again at the end.
# The ThreadSanitizer build runs in the background, at low priority, during
# the C++ and script passes; the stage "bg builds" is the time still waited
# for it afterwards, and its CPU time.
# At the end (also after a failure) it prints the wall-clock and CPU time of
# each stage, so that a slow stage shows.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz=()
release=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fuzz)
      fuzz=(45 10)
      if [[ "${2:-}" =~ ^[0-9]+$ ]]; then fuzz[0]=$2; shift; fi
      if [[ "${2:-}" =~ ^[0-9]+$ ]]; then fuzz[1]=$2; shift; fi ;;
    --release) release=1 ;;
    *) echo "usage: tools/test.sh [--fuzz [API_SECONDS READER_SECONDS]] [--release]" >&2; exit 2 ;;
  esac
  shift
done
bash tools/deps.sh --test
# VEXLAR_JOBS: the parallel jobs of the builds, the tests and the fuzz run
# (default: every core).
jobs=${VEXLAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
seed=${VEXLAR_TEST_SEED:-2026}

# Children's CPU seconds (user + system) so far, from the shell's `times`
# (run in this shell: in a pipe or $(...) it would count a subshell's).
times_file=$(mktemp)
tests_log=$(mktemp)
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
  if [ -n "${later_pid:-}" ]; then
    kill -- -"$later_pid" 2>/dev/null || true
    wait "$later_pid" 2>/dev/null || true
  fi
  rm -f "${later_log:-}"
  [ -n "$stage_name" ] && stage_end && stage_lines[-1]+="  (failed)"
  py2_note
  echo "== stages ($jobs cores)"
  printf '%s\n' "${stage_lines[@]}"
  echo "total      $SECONDS s wall"
  rm -f "$times_file" "$tests_log"
  exit "$status"
}
# Why the Python 2.7 module and its suites are left out, when they are.
py2_note() {
  local why
  why=$(sed -n 's/^VEXLAR_PYTHON2_SKIPPED:INTERNAL=//p' build-test/CMakeCache.txt 2>/dev/null)
  [ -z "$why" ] || echo "Python 2.7: the module and its test suites are skipped: $why"
}
trap report EXIT

# Line tables only (-g1): sanitizer reports still name files and lines, and
# compiling and linking take a fifth less than with full debug information.
# A warning in the library fails the build.
debug_flags=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
# Ninja: on two cores it builds the same in less time than make, and
# starts far fewer processes.
generator=(-G "Unix Makefiles")
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
# fresh_cache DIR COMPILER: a build folder made by another generator or
# compiler (an older tree's) is configured afresh.
fresh_cache() {
  local cache=$1/CMakeCache.txt
  [ -f "$cache" ] || return 0
  local compiler
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  if ! grep -q "^CMAKE_GENERATOR:INTERNAL=${generator[1]}\$" "$cache" || [ "${compiler##*/}" != "$2" ]; then
    echo "$1 was made by another generator or compiler: configured afresh"
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}
# Two shards per core: the tests differ widely in length, and with more,
# smaller shards the cores finish nearly together.
shards=$((2 * jobs))

py2_option=()
[ -z "${VEXLAR_PYTHON2:-}" ] || py2_option=(-DVEXLAR_PYTHON2="$VEXLAR_PYTHON2")

stage_start build
# clang: its sanitizer objects are also libFuzzer's (VEXLAR_FUZZ), and it
# compiles them faster than GCC.
fresh_cache build-test clang++
cmake -S . -B build-test "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DVEXLAR_SANITIZE=ON -DVEXLAR_FUZZ=ON -DVEXLAR_WERROR=ON "${debug_flags[@]}" \
  -DVEXLAR_TEST_SHARDS="$shards" -DVEXLAR_TEST_SEED="$seed" "${py2_option[@]}" >/dev/null
py2_note
cmake --build build-test -j "$jobs"
stage_end

# The ThreadSanitizer build (and with --release the Release build after it)
# needs nothing from the passes before it: it is built in the background at
# low priority while the C++ tests and the scripts run, on the cores those
# leave idle (a shard that ends before the others, the long gallery test,
# the waits of the window tests). Its output goes to a log, shown when the
# build fails.
# later_builds JOBS RELEASE CMAKE_OPTION...
later_builds='set -e
jobs=$1
release=$2
shift 2
cmake -S . -B build-tsan "$@" >/dev/null
cmake --build build-tsan -j "$jobs" --target vexlar_tsan_tests vexlar_other_warnings
if [ -n "$release" ]; then
  bash tools/test_release.sh --build
fi'
# The ThreadSanitizer build compiles only the library sources that the thread
# tests link: the list the build above wrote when it linked them. It is
# GCC's, with warnings as errors, and checks the library's other sources and
# the plug-ins for GCC's warnings too (vexlar_other_warnings: the front
# end's warnings only, no code is made for them).
fresh_cache build-tsan g++
# Its library sources compile as unity files (VEXLAR_UNITY_LIBRARY), in half
# the time of one a source.
tsan_options=("${generator[@]}" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug
  -DVEXLAR_TSAN=ON -DVEXLAR_WERROR=ON -DVEXLAR_UNITY_LIBRARY=ON "${debug_flags[@]}"
  -DVEXLAR_TSAN_SOURCES_FILE="$PWD/build-test/tests/tsan_library_sources.txt")
if [ -n "$release" ]; then
  tsan_options+=(-DVEXLAR_OTHER_LIBRARY_WARNINGS=OFF)
else
  tsan_options+=(-DVEXLAR_OTHER_LIBRARY_WARNINGS=ON)
fi
later_log=$(mktemp)
# A session of its own (its process group is its number), so that a failed
# run stops the whole build.
setsid nice -n 15 bash -c "$later_builds" later-builds "$jobs" "$release" "${tsan_options[@]}" >"$later_log" 2>&1 &
later_pid=$!
later_wait() {
  [ -n "$later_pid" ] || return 0
  local status=0
  wait "$later_pid" || status=$?
  later_pid=""
  if [ "$status" -ne 0 ]; then
    cat "$later_log"
    echo "the ThreadSanitizer build (or GCC's warnings check, or the Release build) failed"
    return 1
  fi
}

# The C++ shards and the script tests (Perl, Python, gallery, layer, export,
# data and generator checks, the thread tests under AddressSanitizer) run in
# one ctest, the shards first (tests/CMakeLists.txt gives them the highest
# cost): a core that a shard leaves idle near the end takes the next script
# test instead of waiting for the slowest shard. Each test's time is summed
# per part below.
stage_start tests
echo "C++ tests in $shards processes, shuffled with seed $seed, beside the script tests ($jobs at a time)"
results=build-test/tests/shards
rm -rf "$results"
ctest --test-dir build-test --output-on-failure -j "$jobs" -LE x11 | tee "$tests_log"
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
# The two parts' own times (each test's wall-clock time, summed): what the
# stage would take with each part alone is about its sum / cores.
cxx_tests=" $(ctest --test-dir build-test -N -L cxx | awk '/Test +#/ { printf "%s ", $3 }')"
stage_lines+=("$(awk -v cxx="$cxx_tests" '
  /Test +#[0-9]+: / && / sec$/ {
    t = $(NF - 1); name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    if (index(cxx, " " name " ")) c += t; else o += t }
  END { printf "  of it     %6d s C++ shards, %d s scripts (each test'"'"'s time, summed)", c, o }' "$tests_log")")

# Xlib keeps allocations for the life of the process: no leak check here
# (the tests' own environment says so too); the headless suites check ours.
stage_start x11
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-test --output-on-failure -j "$jobs" -L x11
stage_end

stage_start "bg builds"
later_wait
stage_end

stage_start TSan
# Built already (above); this only checks that nothing is left to do.
cmake -S . -B build-tsan "${tsan_options[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target vexlar_tsan_tests vexlar_other_warnings
ctest --test-dir build-tsan --output-on-failure -L tsan
stage_end

if [ -n "$release" ]; then
  stage_start release
  # Built already (above).
  bash tools/test_release.sh --run
  stage_end
fi

if [ ${#fuzz[@]} -gt 0 ]; then
  stage_start fuzz
  bash tools/fuzz_smoke.sh "${fuzz[@]}"
  stage_end
fi
