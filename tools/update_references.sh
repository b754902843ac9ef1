#!/usr/bin/env bash
# Redraws the example gallery with a build (default build-test) and writes
# its pictures as the new references of tests/examples/reference/; commit
# them with the change that altered the pictures.
exec /usr/bin/python3 "$(dirname "$0")/../tests/examples/check_gallery.py" --update "${1:-build-test}" "$(dirname "$0")/.."
