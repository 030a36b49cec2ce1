#!/usr/bin/env bash
# Takes docs/screenshot-live-checks.png: the window on the sample trace with
# slips typed into it, on a virtual X display (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/screenshot.sh"
take_screenshot live_checks "$root/docs/screenshot-live-checks.png"
