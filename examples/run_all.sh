#!/usr/bin/env bash
# Runs the examples of the gallery (C programs, Python and Perl scripts)
# with the output folder as the working directory: all of them, or those
# named after OUT_DIR (file names, e.g. world_map.c world_map.py).
# Nothing about the library's data folder is set here: the library finds it
# itself, as it does for every user. Fails, naming the example, when an
# example fails or prints a warning (the end-of-run protocol that a quick
# plot leaves on is no warning).
# A sanitizer runtime to be loaded first (VEXLAR_EXAMPLE_PRELOAD, or
# LD_PRELOAD as it comes) goes to the examples only: loaded into this shell,
# its tools and the interpreters' launchers, it costs each of them a large
# part of a second.
# The Python examples run under VEXLAR_PYTHON when it is set, else under
# the interpreter that python3 starts.
# An example with an input file beside it (screen_wait.input for
# screen_wait.c) reads its screen input from there (VEXLAR_INPUT), in
# strict mode: a wait that the file leaves without input fails the example.
# Usage: run_all.sh BUILD_DIR OUT_DIR [EXAMPLE...]
set -euo pipefail
preload=${VEXLAR_EXAMPLE_PRELOAD:-${LD_PRELOAD:-}}
unset LD_PRELOAD VEXLAR_EXAMPLE_PRELOAD
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
out=$(realpath -m "$2")
shift 2
only=" $* "
mkdir -p "$out"
# Input files of the examples (the FITS image).
cp "$here"/*.fits "$out"/

problems=()
# The gallery check runs this script once per example: the loops below
# name each candidate with shell expansions, not a basename process per
# file (a hundred processes a call, seconds of CPU time).
# run NAME COMMAND...: one example, its output shown as it comes.
run() {
  local name=$1 log status=0 input
  shift
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || return 0
  input="$here/${name%.*}.input"
  log=$(cd "$out" && if [ -n "$preload" ]; then export LD_PRELOAD=$preload; fi &&
        if [ -f "$input" ]; then export VEXLAR_INPUT=$input VEXLAR_WINDOWS_STRICT=1; fi && "$@" 2>&1) || status=$?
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
  name=${exe##*/}
  run "${name#example_}.c" "$exe"
done
py3=""
for d in "$build"/python/py3*; do
  [ -e "$d" ] && py3=$d
  break
done
python=${VEXLAR_PYTHON:-}
for script in "$here"/*.py; do
  [ -e "$script" ] && [ -n "$py3" ] || continue
  [ "$only" = "  " ] || [[ "$only" == *" ${script##*/} "* ]] || continue
  # The interpreter itself, not a launcher script in front of it (pyenv's
  # shim starts dozens of processes).
  [ -n "$python" ] || python=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null) || python=python3
  run "${script##*/}" env PYTHONPATH="$py3" "$python" "$script"
done
for script in "$here"/*.pl; do
  [ -e "$script" ] && [ -d "$build/perl/lib" ] || continue
  run "${script##*/}" perl -I"$build/perl/lib" "$script"
done

if [ ${#problems[@]} -ne 0 ]; then
  echo "examples that failed or printed warnings:"
  printf '  %s\n' "${problems[@]}"
  exit 1
fi
