#!/usr/bin/env bash
# Byte-identity check: renders the example gallery and the test drawings of
# tools/byte_identity_page.c with a base revision and with the working tree,
# every file format the library writes, and compares the files byte by byte
# (PDFs whose deflated streams differ: by their streams inflated by qpdf).
#
# Usage: bash tools/byte_identity.sh [BASE_REV]      (default: main)
#
# The base revision is exported with git archive and built once into
# out/byte_identity/<sha>/ (the build is kept for the next run); the
# working tree is built in build-identity/. Both render with the drawing
# program of the working tree. Both builds are Release builds without tests.
# Dates and times are fixed with VEXLAR_FIXED_TIME so that runs compare.
# Exit status 0 when every file is identical and both runs wrote the same
# set of files, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
base_rev=${1:-main}
jobs=${VEXLAR_IDENTITY_JOBS:-4}
base_sha=$(git rev-parse --verify "$base_rev^{commit}")
top="$root/out/byte_identity"
base_dir="$top/$base_sha"
export VEXLAR_FIXED_TIME=2026-01-02T03:04:05
export VEXLAR="$root/data"
# The window examples draw into the headless back end: on a display they
# would open windows, and without one they warn that they drew off screen,
# which the examples' runner counts as a failure.
export VEXLAR_WINDOWS=headless

build() { # SRC BUILD
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
    cmake --build "$2" -j "$jobs" >"$2/identity-build.log" 2>&1 || { tail -40 "$2/identity-build.log"; exit 1; }
}

render() { # SRC BUILD OUT
    local src=$1 bld=$2 out=$3
    rm -rf "$out"
    mkdir -p "$out/gallery" "$out/drawings"
    if ! VEXLAR_GALLERY_OUT="$out/gallery" bash "$src/examples/run_all.sh" "$bld" "$out/gallery" >"$out.examples.log" 2>&1; then
        tail -40 "$out.examples.log"
        echo "the examples of $src did not all run (log: $out.examples.log)"
        exit 1
    fi
    cc -O1 -o "$out/byte_identity_page" "$root/tools/byte_identity_page.c" -I"$src/include" \
        -L"$bld" -Wl,-rpath,"$bld" -lvexlar -lm
    (cd "$out/drawings" && "$out/byte_identity_page" >/dev/null)
    rm -f "$out/byte_identity_page"
}

if [ ! -f "$base_dir/built" ]; then
    rm -rf "$base_dir"
    mkdir -p "$base_dir/src"
    git archive "$base_sha" | tar -x -C "$base_dir/src"
    echo "building $base_rev ($base_sha)"
    build "$base_dir/src" "$base_dir/build"
    touch "$base_dir/built"
fi
render "$base_dir/src" "$base_dir/build" "$base_dir/files"

echo "building the working tree"
build "$root" "$root/build-identity"
render "$root" "$root/build-identity" "$top/work"

status=0
if ! diff <(cd "$base_dir/files" && find . -type f | sort) <(cd "$top/work" && find . -type f | sort); then
    echo "the two runs wrote different sets of files"
    status=1
fi
# Two PDFs whose streams inflate to the same bytes: qpdf writes both again
# with every stream uncompressed.
same_pdf_content() {
    command -v qpdf >/dev/null || return 1
    cmp -s <(qpdf --static-id --stream-data=uncompress --object-streams=disable "$1" - 2>/dev/null) \
           <(qpdf --static-id --stream-data=uncompress --object-streams=disable "$2" - 2>/dev/null)
}

same=0
inflated=0
while IFS= read -r f; do
    if [ -f "$top/work/$f" ]; then
        if cmp -s "$base_dir/files/$f" "$top/work/$f"; then
            same=$((same + 1))
        elif [[ "$f" == *.pdf ]] && same_pdf_content "$base_dir/files/$f" "$top/work/$f"; then
            # Deflated streams may differ by the compressor; what they hold may not.
            inflated=$((inflated + 1))
        else
            echo "differs: $f"
            status=1
        fi
    fi
done < <(cd "$base_dir/files" && find . -type f | sort)
echo "$same files identical to $base_rev ($base_sha), $inflated more PDFs with identical inflated streams"
exit $status
