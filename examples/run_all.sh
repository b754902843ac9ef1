#!/usr/bin/env bash
# Runs the examples of the gallery (C programs, Python and Perl scripts)
# with the output folder as the working directory: all of them, or those
# named after OUT_DIR (file names, e.g. world_map.c world_map.py).
# Nothing about the library's data folder is set here: the library finds it
# itself, as it does for every user. Fails, naming the example, when an
# example fails or prints a warning (the end-of-run protocol that a quick
# plot leaves on is no warning).
# Usage: run_all.sh BUILD_DIR OUT_DIR [EXAMPLE...]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
out=$(realpath -m "$2")
shift 2
only=" $* "
mkdir -p "$out"
# Input files of the examples (the FITS image).
cp "$here"/*.fits "$out"/

problems=()
# run NAME COMMAND...: one example, its output shown as it comes.
run() {
  local name=$1 log status=0
  shift
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || return 0
  log=$(cd "$out" && "$@" 2>&1) || status=$?
  [ -z "$log" ] || printf '%s\n' "$log"
  if [ "$status" -ne 0 ]; then
    problems+=("$name: exit status $status")
  fi
  while IFS= read -r line; do
    problems+=("$name: $line")
  done < <(grep '<<<< Warning' <<<"$log" || true)
}

for exe in "$build"/examples/example_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  run "${name#example_}.c" "$exe"
done
py3=$(ls -d "$build"/python/py3* 2>/dev/null | head -n 1 || true)
for script in "$here"/*.py; do
  [ -e "$script" ] && [ -n "$py3" ] || continue
  run "$(basename "$script")" env PYTHONPATH="$py3" python3 "$script"
done
for script in "$here"/*.pl; do
  [ -e "$script" ] && [ -d "$build/perl/lib" ] || continue
  run "$(basename "$script")" perl -I"$build/perl/lib" "$script"
done

if [ ${#problems[@]} -ne 0 ]; then
  echo "examples that failed or printed warnings:"
  printf '  %s\n' "${problems[@]}"
  exit 1
fi
