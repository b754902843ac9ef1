#!/usr/bin/env bash
# Builds the library and renders the example gallery into a folder
# (default: out/gallery), lists what it wrote and compares each picture with
# its reference (tests/examples/reference/). Fails when an example fails or
# prints a warning, or when a picture differs from its reference.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
outdir=$(realpath -m "${1:-out/gallery}")

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
cmake --build build -j "$jobs"
mkdir -p "$outdir"
# Screen and dialog examples draw into windows in memory, never on the
# display; each reads its user's steps from the input file beside it
# (examples/*.input, see run_all.sh), and the window pictures that rimage
# keeps (*.img) stay in the folder with the others.
VEXLAR_WINDOWS=headless VEXLAR_GALLERY_OUT="$outdir" bash examples/run_all.sh build "$outdir"
echo "wrote to $outdir:"
ls -l "$outdir"
/usr/bin/python3 tests/examples/pictures.py "$outdir"
