#!/usr/bin/env bash
# Takes docs/screenshot-plot.png: the window on the sample trace with its
# Smith chart beside the text, on a virtual X display (Xvfb). A chart kind
# and an output may be named: scripts/screenshot-plot.sh logMagnitude out.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/screenshot.sh"
take_screenshot plot "${2:-$root/docs/screenshot-plot.png}" "${1:-smith}"
