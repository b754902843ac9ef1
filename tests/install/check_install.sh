#!/usr/bin/env bash
# An installed copy stands on its own: the build is installed into a
# temporary prefix, which is then moved, so that nothing leads back to the
# build tree, the source tree or the prefix compiled in. From there the
# world map is drawn by world_map.c built with pkg-config and with
# find_package(Vexlar), and by the Perl and Python examples through the
# installed modules, without VEXLAR; each picture must match the gallery's
# reference. Without the prefix's map files the program must warn.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset VEXLAR
export VEXLAR_FIXED_TIME=2026-01-02T03:04:05

VEXLAR_INSTALL_SHORELINES=0 cmake --install "$build" --prefix "$tmp/installed" >/dev/null
mv "$tmp/installed" "$tmp/prefix"
prefix=$tmp/prefix
pc=$(find "$prefix" -name vexlar.pc)
libdir=$(dirname "$(dirname "$pc")")

# A sanitizer build's library needs the sanitizer runtime loaded first: the
# one of the build's compiler, which the build keeps in its cache.
run=(env)
if grep -q "VEXLAR_SANITIZE:BOOL=ON" "$build/CMakeCache.txt"; then
  runtime=$(sed -n 's/^VEXLAR_ASAN_RUNTIME:INTERNAL=//p' "$build/CMakeCache.txt")
  run=(env LD_PRELOAD="$runtime" ASAN_OPTIONS=detect_leaks=0)
fi

# draw NAME COMMAND...: runs the command in a folder of its own, which must
# then hold the pictures the example writes; its output must be empty.
draw() {
  local name=$1 log
  shift
  mkdir -p "$tmp/$name"
  log=$(cd "$tmp/$name" && "${run[@]}" "$@" 2>&1) || { echo "$name failed: $log"; exit 1; }
  if [ -n "$log" ]; then
    echo "$name printed: $log"
    exit 1
  fi
}

flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs vexlar)
cc -o "$tmp/map_pc" "$source/examples/world_map.c" $flags -Wl,-rpath,"$libdir" >"$tmp/cc.log" 2>&1 ||
  { cat "$tmp/cc.log"; exit 1; }
draw pkg-config "$tmp/map_pc"

mkdir -p "$tmp/app"
cp "$source/examples/world_map.c" "$tmp/app/"
cat >"$tmp/app/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(world_map C)
find_package(Vexlar 11 REQUIRED)
add_executable(world_map world_map.c)
target_link_libraries(world_map PRIVATE Vexlar::vexlar)
CMAKE
cmake -S "$tmp/app" -B "$tmp/app/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/app/build" >/dev/null
draw find_package "$tmp/app/build/world_map"

perl_pm=$(find "$prefix" -name Vexlar.pm)
draw perl perl -I"$(dirname "$perl_pm")" "$source/examples/world_map.pl"
python_so=$(find "$prefix" -name 'vexlar*.so' -path '*python3*' ! -path '*/auto/*' | head -n 1)
if [ -n "$python_so" ]; then
  draw python env PYTHONPATH="$(dirname "$python_so")" python3 "$source/examples/world_map.py"
fi

/usr/bin/python3 - "$tmp" "$source" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(sys.argv[2], "tests", "examples"))
import pictures
tmp = sys.argv[1]
problems = []
for folder in ("pkg-config", "find_package", "perl", "python"):
    if os.path.isdir(os.path.join(tmp, folder)):
        names = os.listdir(os.path.join(tmp, folder))
        problems += ["%s: %s" % (folder, p) for p in pictures.compare(os.path.join(tmp, folder), names)]
        if not names:
            problems.append("%s: no picture was written" % folder)
if problems:
    sys.exit("\n".join(problems))
PY

# Without its map files the installed copy has no map to draw, whatever
# the source tree holds.
rm -r "$prefix/share/vexlar/map"
log=$(cd "$tmp/pkg-config" && "${run[@]}" "$tmp/map_pc" 2>&1 || true)
if ! grep -q "Warning 36" <<<"$log"; then
  echo "without the prefix's map files the map was drawn without warning 36: $log"
  exit 1
fi
echo "the installed copy draws the world map from $prefix"
