#!/usr/bin/env bash
# Builds a release build in build-bench/ and runs every benchmark: the
# 1,000,000-point curve on each file format (also with the peer tools' line
# data, and 10,000,000 points on PNG and PostScript), 100,000 filled-circle
# markers on PNG, PDF and PostScript, 100,000 symbols on PNG, a wind barb
# of speed DBL_MAX on each vector format, text backgrounds and a legend
# symbol billions of plot units across on a 3D plane on PostScript, mapimg
# of pictures that claim millions of rows their files never draw on
# PostScript and VIRT and of one whose axis system shows a corner on
# PostScript, PNG and SVG (and of a GIF claiming as much on a 3D plane,
# under trfrot, singularly mapped and on a large page), contour
# lines of a 1000 x 1000 matrix at 20 levels on PNG and PDF (from C and from
# Python), crvmat of a 1000 x 1000 matrix on PNG, shaded contours of a 400 x
# 400 grid at 20 levels on PNG and PDF, 1,000,000 segments of the 3D pen
# clipped to the box on PNG and PDF, the triangulation of up to 1,000,000
# scattered points and tripts over it, 1,000,000 map points per projection
# family, evenly spaced streamlines of a 200 x 200 field and 100,000
# vectors with the automatic scale on PNG, a map curve of 1,000,000 points
# and a world map, every country of the regional map files shaded on
# PNG, land and sea of the high-resolution shorelines on PDF and of a map
# on a page of 2^20 plot units on PNG, shaded TrueType characters at
# density factors down to 1e-300 on PNG, PostScript, SVG and PDF, 200,000
# z-buffer triangles on PNG and on a PDF page raster, a depth sort of 500,000 polygons on PDF, the call overhead
# of the Python and Perl modules, and the 1,000,000-point curve on PNG from
# Python and Perl against C, and on a headless screen window against VIRT:
# the 1,000,000-point curve, rimage of a 1920 x 1080 window, a transparency
# group over the whole picture and 200,000 z-buffer triangles; item lists
# of 100,000 items and the hop to the toolkit thread; the 1,000,000-point
# curve into a scrolled draw widget against a plot window under Xvfb;
# window-font labels at changing heights and angles on a headless screen
# against PNG; the making of large tables headless and through GTK; input
# scripts with a long typing and a long window title; vexlar-setup, and
# its uninstall of a manifest of up to 1,000,000 lines.
# Prints wall time and peak memory per workload. Usage: bench/run.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
out=$(realpath -m "${1:-out/bench}")
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
mkdir -p "$out"

for format in PNG PDF POST SVG VXMF; do
  "$build/bench/bench_curve" "$format" "$out/curve.$(echo "$format" | tr 'A-Z' 'a-z')" ||
    echo "curve on $format: not available"
done
VEXLAR_WINDOWS=headless "$build/bench/bench_screen" 1000000 "$out"
# Window-font labels at changing heights and angles on the headless screen
# against PNG.
VEXLAR_WINDOWS=headless "$build/bench/bench_window_fonts"
# csrmov under a burst of XTest moves, on a display of its own.
bash tests/support/with_xvfb.sh "$build/bench/bench_screen" csrmov || echo "csrmov burst: no X display"
VEXLAR_WINDOWS=headless "$build/bench/bench_widgets"
VEXLAR_WINDOWS=headless "$build/bench/bench_widget_creators"
# wglis and scale drags through the GTK plug-in, on a display of its own.
if [ -x "$build/bench/bench_gtk_widgets" ]; then
  GTK_THEME=Adwaita GDK_SCALE=1 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory FONTCONFIG_FILE=tests/x11/dejavu_fonts.conf \
    bash tests/support/with_xvfb.sh "$build/bench/bench_gtk_widgets" || echo "GTK lists and scales: no X display"
fi
# A curve into a scrolled draw widget against a plot window, on a display
# of its own.
if [ -x "$build/bench/bench_draw_widget" ]; then
  GTK_THEME=Adwaita GDK_SCALE=1 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory FONTCONFIG_FILE=tests/x11/dejavu_fonts.conf \
    bash tests/support/with_xvfb.sh --size 2048x2048 "$build/bench/bench_draw_widget" ||
    echo "draw widget curve: no X display"
fi
VEXLAR_WINDOWS=headless "$build/bench/bench_tables"
VEXLAR_WINDOWS=headless "$build/bench/bench_tables" make
# Input scripts: typing of up to 1 MB into a dialog, and a window title of
# 20,000 characters over 90,000 steps.
"$build/bench/bench_input_script"
# The same table through the GTK plug-in, on a display of its own.
GTK_THEME=Adwaita GDK_SCALE=1 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory FONTCONFIG_FILE=tests/x11/dejavu_fonts.conf \
  VEXLAR_WINDOWS=x11 bash tests/support/with_xvfb.sh "$build/bench/bench_tables" ||
  echo "table through GTK: no X display"
GTK_THEME=Adwaita GDK_SCALE=1 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory FONTCONFIG_FILE=tests/x11/dejavu_fonts.conf \
  VEXLAR_WINDOWS=x11 bash tests/support/with_xvfb.sh "$build/bench/bench_tables" make 200 50 ||
  echo "table making through GTK: no X display"
"$build/bench/bench_symbols" "$out/symbols.png"
# A wind barb of speed DBL_MAX against one of speed 65, on each vector format.
"$build/bench/bench_barbs" "$out"
# Text backgrounds and a legend's sample symbol billions of plot units
# across on a 3D plane, against ordinary ones, on PostScript.
"$build/bench/bench_plane_areas" "$out"
# Shaded TrueType characters whose fill lines crowd the device, against the
# same text at the density factor 1, on PNG, PostScript, SVG and PDF.
"$build/bench/bench_shaded_text" "$out"
# mapimg of pictures whose headers claim millions of rows their files never
# draw, against a real picture, on PostScript and VIRT; and of a picture
# claiming 16384 x 16384 pixels whose axis system shows a corner, upright
# and turned, on PostScript, PNG and SVG; and of that picture at 1e308 user
# units a pixel, its extent past the largest double; and of a 799-byte GIF
# claiming as much on a 3D plane, under trfrot, mapped singularly and
# fitted on page(65536), against plain axes and the default page.
"$build/bench/bench_mapimg" "$out"
# The peer tools' workloads: every point of the line visible, and 100,000
# filled circles (bench/peers.sh runs them beside the peers, and
# bench/peers_x11.sh the line in an X11 window beside PLplot's xwin).
for format in PNG PDF POST VXMF; do
  "$build/bench/bench_curve" "$format" "$out/curve_peer.$(echo "$format" | tr 'A-Z' 'a-z')" 1000000 peer
done
for format in PNG PDF POST; do
  "$build/bench/bench_markers" "$format" "$out/markers.$(echo "$format" | tr 'A-Z' 'a-z')"
done
# Scale: the same line with 10,000,000 points.
for format in PNG POST; do
  "$build/bench/bench_curve" "$format" "$out/curve_1e7.$(echo "$format" | tr 'A-Z' 'a-z')" 10000000 peer
done
for format in PNG PDF; do
  "$build/bench/bench_contour" "$format" "$out/contour.$(echo "$format" | tr 'A-Z' 'a-z')"
done
"$build/bench/bench_colour_plots" crvmat PNG "$out/crvmat.png"
for format in PNG PDF; do
  "$build/bench/bench_colour_plots" conshd "$format" "$out/conshd.$(echo "$format" | tr 'A-Z' 'a-z')"
done
"$build/bench/bench_delaunay"
"$build/bench/bench_map_projections" "$out/map_projections.met"
"$build/bench/bench_streamlines" "$out"
"$build/bench/bench_map_lines" track "$out/map_track.pdf"
if [ -f data/map/map1.dat ]; then
  VEXLAR="$PWD/data" "$build/bench/bench_map_lines" world "$out/world_map.png"
  VEXLAR="$PWD/data" "$build/bench/bench_map_shading" countries "$out/map_countries.png"
  VEXLAR="$PWD/data" "$build/bench/bench_map_shading" shore "$out/map_shore.pdf"
  VEXLAR="$PWD/data" "$build/bench/bench_map_shading" huge "$out/map_huge.png"
  VEXLAR="$PWD/data" "$build/bench/bench_map_shading" round "$out/map_round"
else
  echo "world map: data/map not installed"
fi

for format in PNG PDF; do
  "$build/bench/bench_pen3d" "$format" "$out/pen3d.$(echo "$format" | tr 'A-Z' 'a-z')"
done
"$build/bench/bench_zbuffer" "$out"
for shading in FLAT SMOO; do
  "$build/bench/bench_surface" "$shading" "$out/surface_$(echo "$shading" | tr 'A-Z' 'a-z').png"
done
"$build/bench/bench_depth_sort" "$out/depth_sort.pdf"
"$build/bench/bench_isosurface" suriso "$out/isosurface.png"
"$build/bench/bench_isosurface" surmat "$out/mesh_surface.pdf"
"$build/bench/bench_isosurface" conshd3d "$out/contours_on_surface.png"
"$build/bench/bench_solids" "$out"
"$build/bench/bench_flow3d" "$out"

# The widget calls in C, the peer of the script modules' figures below.
VEXLAR_WINDOWS=headless "$build/bench/bench_bindings"
py3=$(ls -d "$build"/python/py3* 2>/dev/null | head -n 1 || true)
if [ -n "$py3" ]; then
  PYTHONPATH="$py3" python3 bench/bench_bindings.py
  PYTHONPATH="$py3" python3 bench/bench_contour.py "$out"
fi
if [ -d "$build/perl/lib" ]; then
  perl -I"$build/perl/lib" bench/bench_bindings.pl
fi
# The 1,000,000-point curve on PNG from Python and Perl against the same
# program in C, whole processes.
python3 bench/bench_scripts.py "$build" "$out"

# vexlar-setup: the whole distribution (build-bench/dist) installed into a
# scratch prefix, progress line included; goal: at most 5 s.
cmake --build "$build" --target distribution >/dev/null
python3 - "$build" <<'PY'
import os, resource, shutil, subprocess, sys, tempfile, time
build = os.path.realpath(sys.argv[1])
tmp = tempfile.mkdtemp(prefix="vexlar-bench-setup-")
try:
    env = dict(os.environ, VEXLAR_REGISTRY=os.path.join(tmp, "registry"))
    start = time.perf_counter()
    r = subprocess.run([os.path.join(build, "dist", "vexlar-setup"), "--yes", "--prefix", os.path.join(tmp, "p")],
                       cwd=os.path.join(build, "dist"), env=env, stdout=subprocess.PIPE)
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
    if r.returncode != 0:
        sys.exit("vexlar-setup failed:\n" + r.stdout.decode()[-2000:])
    print("%-36s %9.3f s  %8.1f MiB peak  (goal 5 s)" % ("setup: whole distribution", seconds, peak))
finally:
    shutil.rmtree(tmp)
PY
# Its uninstall of manifests of 10,000 to 1,000,000 lines: memory that
# follows what stays, time that follows the lines.
python3 bench/bench_uninstall.py "$build/dist/vexlar-setup"
