#!/usr/bin/env bash
# Takes docs/screenshot-trace-menu.png: the window on the sample trace with
# Trace > Delay... taking out the cable's delay and the plot beside the text
# previewing the result, on a virtual X display (Xvfb). A chart kind, an
# operation and an output may be named:
#   scripts/screenshot-trace-menu.sh phase delay=-400ps out.png
#   scripts/screenshot-trace-menu.sh logMagnitude smooth=5 out.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/screenshot.sh"
take_screenshot trace_menu "${3:-$root/docs/screenshot-trace-menu.png}" "${1:-smith}" "${2:-delay=-400ps}"
