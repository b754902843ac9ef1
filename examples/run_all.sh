#!/usr/bin/env bash
# Runs every example program of the gallery with the output folder as the
# working directory. Usage: run_all.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
for exe in "$build"/examples/example_*; do
  [ -x "$exe" ] || continue
  (cd "$out" && "$exe")
done
