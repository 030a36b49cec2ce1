#!/usr/bin/env bash
# Takes docs/screenshot-plot.png: the window on the sample trace with its
# Smith chart beside the text, on a virtual X display (Xvfb). A chart kind
# and an output may be named: scripts/screenshot-plot.sh logMagnitude out.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v xvfb-run >/dev/null || apt-get install -y xvfb xauth
"$root/scripts/build.sh"
build=${QELCORVANE_BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/shell/tests/qelcorvane_screenshot_plot" \
  "$root/samples/resonator.mt1" "${2:-$root/docs/screenshot-plot.png}" "${1:-smith}"
