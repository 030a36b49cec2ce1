#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QELCORVANE_BUILD_DIR=${QELCORVANE_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
# The shell's tests need no display.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$QELCORVANE_BUILD_DIR" --output-on-failure -j2
