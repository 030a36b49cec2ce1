#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh"
# The shell's tests need no display.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${QELCORVANE_BUILD_DIR:-$root/build}" --output-on-failure -j2
