#!/usr/bin/env bash
# Takes docs/screenshot-compare.png: the window on the sample trace with two
# overlays, three markers with their table and a limit mask, on a virtual X
# display (Xvfb). An output may be named: scripts/screenshot-compare.sh out.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v xvfb-run >/dev/null || apt-get install -y xvfb xauth
"$root/scripts/build.sh"
build=${QELCORVANE_BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/shell/tests/qelcorvane_screenshot_compare" \
  "$root/samples/resonator.mt1" "${1:-$root/docs/screenshot-compare.png}"
