#!/usr/bin/env bash
# Runs every example of the gallery (C programs, Python and Perl scripts)
# with the output folder as the working directory.
# Usage: run_all.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
# Input files of the examples (the FITS image).
cp "$here"/*.fits "$out"/
for exe in "$build"/examples/example_*; do
  [ -x "$exe" ] || continue
  (cd "$out" && "$exe")
done
py3=$(ls -d "$build"/python/py3* 2>/dev/null | head -n 1 || true)
for script in "$here"/*.py; do
  [ -e "$script" ] || continue
  if [ -n "$py3" ]; then (cd "$out" && PYTHONPATH="$py3" python3 "$script"); fi
done
for script in "$here"/*.pl; do
  [ -e "$script" ] || continue
  if [ -d "$build/perl/lib" ]; then (cd "$out" && perl -I"$build/perl/lib" "$script"); fi
done
