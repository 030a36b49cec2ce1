#!/usr/bin/env bash
# Takes docs/screenshot-live-checks.png: the window on the sample trace with
# slips typed into it, on a virtual X display (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v xvfb-run >/dev/null || apt-get install -y xvfb xauth
"$root/scripts/build.sh"
build=${QELCORVANE_BUILD_DIR:-$root/build}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/shell/tests/qelcorvane_screenshot_live_checks" \
  "$root/samples/resonator.mt1" "$root/docs/screenshot-live-checks.png"
