#!/usr/bin/env bash
# Installs what is missing (Debian):
#   deps.sh               building the library, its Perl and Python modules
#                         and the examples, and drawing the gallery
#                         (tools/gallery.sh); a library built after it keeps
#                         its windows and dialogs in memory
#   deps.sh --windows     that and the development files that give windows
#                         and dialogs on an X11 display (tools/windows_packages.txt)
#   deps.sh --test        that, --windows' packages and all the tests use
#                         (tools/test.sh, .ci/run)
#   deps.sh --generators  that, --test's packages and the sources of the map
#                         data generator
#   deps.sh --bench       that, --test's packages and the peer tools of the
#                         benchmarks
set -euo pipefail

# The gallery: a compiler, CMake, the libraries the library links, Perl and
# Python with their headers for the modules, and the TrueType font of the
# fonts example. The README lists these packages.
packages=(
  build-essential cmake pkg-config zlib1g-dev libdeflate-dev
  perl libperl-dev python3 python3-dev
  fonts-dejavu-core
)

# Windows and dialogs on a display: the X11 and GTK plug-ins' libraries.
windows_packages=()
while read -r line; do
  case "$line" in \#*|"") continue ;; esac
  read -r -a words <<< "${line#*:}"
  windows_packages+=("${words[@]}")
done < "$(dirname "${BASH_SOURCE[0]}")/windows_packages.txt"

test_packages=(
  "${windows_packages[@]}"
  libgtest-dev
  # perldoc, which shows the Perl module's documentation (perl/Vexlar.pod)
  perl-doc
  # node runs the search script of the routine reference in its test
  nodejs
  # independent readers used by the tests to check our output files
  ghostscript qpdf poppler-utils pngcheck netpbm libtiff-tools hp2xx
  libxml2-utils librsvg2-bin giflib-tools default-jdk-headless ipe
  # LaTeX packages that iperender needs for the labels of IPE files
  texlive-latex-recommended texlive-fonts-recommended
  python3-pil python3-numpy python3-scipy python3-shapely python3-astropy python3-matplotlib python3-pyproj
  python3-meshio python3-skimage python3-contourpy
  libwmf-bin emf2svg imagemagick
  # the locale sources from which the tests compile a decimal-comma locale
  # (localedef) to prove that numbers are read and written without it
  locales
  # font sources of the generators in tools/, and the fonts the tests read
  hershey-fonts-data fonts-liberation fonts-liberation2 python3-fonttools
  fonts-urw-base35 otf2bdf
  # clang builds the sanitizer build of tools/test.sh and the libFuzzer
  # targets in tests/fuzz (the fuzzer and sanitizer runtimes are only
  # recommended by clang); lld links its programs, Ninja drives the builds
  clang libclang-rt-dev lld ninja-build
  # the tests of the X11 window plug-in: a virtual X server per test, the
  # tools that read windows back, and XTest for the input the tests send
  xvfb xauth libxtst-dev x11-utils
  # the pointer's shape read back in the cursor-input tests
  libxfixes-dev
  # the setup program's tests: packing files in the LZ format, checking the
  # menu entries it writes
  mscompress desktop-file-utils
  # OpenGL windows through GLX in the X11 plug-in, drawn by Mesa's llvmpipe
  # under Xvfb in the tests
  libglx-dev libgl1-mesa-dev libgl1-mesa-dri
)

case "${1:-}" in
  "") ;;
  --windows) packages+=("${windows_packages[@]}") ;;
  --test) packages+=("${test_packages[@]}") ;;
  # The sources of the map-data generator (tools/gen_map_data.py): two npm
  # packages, pinned, in a scratch folder outside the repository, the
  # Natural Earth data package of R, and the GSHHG shorelines and rivers
  # with the netCDF reader of Python (gmt-gshhg-high and gmt-gshhg-full only
  # for the files that cmake --install writes).
  --generators)
    mapsrc=${VEXLAR_MAP_SOURCES:-$HOME/.cache/vexlar/mapsrc}
    mkdir -p "$mapsrc"
    npm install --prefix "$mapsrc" --no-save --no-audit --no-fund world-atlas@2.0.2 us-atlas@3.0.1
    packages+=("${test_packages[@]}" r-cran-rnaturalearthdata r-base-core gmt-gshhg-low python3-netcdf4) ;;
  # bench/peers.sh and bench/peers_x11.sh: the peer tools that the benchmarks
  # are measured against.
  --bench) packages+=("${test_packages[@]}" gnuplot-nox python3-matplotlib python3-numpy python3-plplot
                      plplot-driver-cairo plplot-driver-xwin) ;;
  *) echo "usage: deps.sh [--windows | --test | --generators | --bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
