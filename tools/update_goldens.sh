#!/usr/bin/env bash
# Writes the writer goldens of tests/output/golden/ afresh: builds the test
# drawings of tools/byte_identity_page.c in a build folder (default
# build-test), draws them under the fixed clock and keeps one file of every
# writer (tests/output/writer_goldens.py says which). Commit the goldens
# with the change that altered the bytes; ctest's writer_goldens compares
# them.
#
# Usage: bash tools/update_goldens.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
cmake --build "$build" --target byte_identity_page -j "${VEXLAR_JOBS:-3}" >/dev/null
exec /usr/bin/python3 tests/output/writer_goldens.py "$build/tests/byte_identity_page" --update
