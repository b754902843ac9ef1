#!/usr/bin/env bash
# Builds the library, its modules and the examples (a Release build in
# build/, without the tests), which draws the example gallery into
# build/gallery (docs/CMakeLists.txt, tools/draw_gallery.py), and copies it
# into a folder (default: out/gallery): every picture, and index.html with
# the examples that drew them. Fails when an example fails or prints a
# warning. Where the independent readers of tools/deps.sh --test are
# installed, each picture is also compared with its reference
# (tests/examples/reference/).
# VEXLAR_JOBS: the build's parallel jobs, and the examples run at a time
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export VEXLAR_JOBS=${VEXLAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
jobs=$VEXLAR_JOBS
outdir=$(realpath -m "${1:-out/gallery}")

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF -DVEXLAR_GALLERY=ON >/dev/null
cmake --build build -j "$jobs"
rm -rf "$outdir"
mkdir -p "$outdir"
cp -a build/gallery/. "$outdir"/
echo "wrote to $outdir:"
ls -l "$outdir"
echo "the gallery page: $outdir/index.html"

readers=(gs pdftoppm rsvg-convert iperender hp2xx wmf2svg emf2svg-conv)
missing=()
for tool in "${readers[@]}"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -eq 0 ] && /usr/bin/python3 -c "import PIL, numpy" 2>/dev/null; then
  /usr/bin/python3 tests/examples/pictures.py "$outdir"
else
  echo "the pictures were not compared with their references: the readers are missing" \
       "(bash tools/deps.sh --test installs them)"
fi
