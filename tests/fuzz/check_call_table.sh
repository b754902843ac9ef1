#!/bin/sh
# The API fuzzer's call table is written from the public header; a routine
# whose argument kind the generator or the fuzz target does not know stops
# the fuzz build, which only CI's smoke step makes. This writes the table and
# compiles the fuzz target's source against it, so the ordinary test run
# catches such a routine as soon as it is declared.
#   check_call_table.sh SOURCE_DIR WORK_DIR CXX
set -e
src=$1 work=$2 cxx=${3:-g++}
mkdir -p "$work"
/usr/bin/python3 "$src/tools/fuzz_dispatch.py" "$src/include/vexlar.h" "$work/api_dispatch.inc"
"$cxx" -std=c++20 -fsyntax-only -I"$src" -I"$src/include" -I"$work" \
    -DVEXLAR_DATA_DIR="\"$src/data\"" "$src/tests/fuzz/api_sequence_fuzz.cpp"
