#!/usr/bin/env bash
# Renders the glyph sheets of the vector fonts: one page per font and
# alphabet, the outline fonts once more with shaded characters, and a page
# of the 35 PostScript fonts (tools/glyph_sheets.cpp), as PostScript (the
# PostScript fonts also as PDF) and, when the library's raster device writes
# PNG files, as PNG. The sheets are for checking the glyphs by eye; nothing
# here is part of the tests.
#
# Usage: tools/glyph_sheets.sh [OUT_DIR] [FONT ...]   (default out/glyphs)
set -euo pipefail
cd "$(dirname "$0")/.."
outdir=$(realpath -m "${1:-out/glyphs}")
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
build=build-glyphs

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target vexlar_core >/dev/null
# The tool calls the character step directly, so it links the objects
# rather than the shared library (which exports the public routines only).
mapfile -t objects < <(find "$build/CMakeFiles/vexlar_core.dir" -name '*.o' | sort)
c++ -std=c++20 -O1 -DVXL_BUILDING=1 -I. -Iinclude tools/glyph_sheets.cpp "${objects[@]}" \
  -lz -lpthread -lm -o "$build/glyph_sheets"

mkdir -p "$outdir"
"$build/glyph_sheets" "$outdir" POST "$@"
if [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qx postscript; then
  "$build/glyph_sheets" "$outdir" PDF postscript
fi
# PNG sheets only when the raster device really writes PNG files.
"$build/glyph_sheets" "$outdir" PNG "$@" >/dev/null 2>&1 || true
png_ok=0
for f in "$outdir"/*.png; do
  [ -e "$f" ] || continue
  if [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; then
    png_ok=1
  else
    rm -f "$f"
  fi
done
if [ "$png_ok" = 1 ]; then
  echo "PNG sheets written by the raster device"
else
  echo "no PNG sheets: the raster device does not write PNG files in this build"
fi
ls "$outdir" | head -n 80
