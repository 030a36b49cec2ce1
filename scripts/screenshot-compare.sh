#!/usr/bin/env bash
# Takes docs/screenshot-compare.png: the window on the sample trace with two
# overlays, three markers with their table and a limit mask, on a virtual X
# display (Xvfb). An output may be named: scripts/screenshot-compare.sh out.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/screenshot.sh"
take_screenshot compare "${1:-$root/docs/screenshot-compare.png}"
