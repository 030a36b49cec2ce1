# shellcheck shell=bash
# Sourced by the screenshot scripts: builds, then runs one of the programs
# that take the README's pictures in the real window on a virtual X display
# (Xvfb), with the sample trace.
#
#   take_screenshot PROGRAM OUTPUT.png [ARGUMENT...]
#
# PROGRAM is a picture program of shell/tests without its prefix
# (qelcorvane_screenshot_), OUTPUT.png the picture's file.

take_screenshot() {
  local program=$1 output=$2
  shift 2
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  command -v xvfb-run >/dev/null || apt-get install -y xvfb xauth
  "$root/scripts/build.sh"
  local build=${QELCORVANE_BUILD_DIR:-$root/build}
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/shell/tests/qelcorvane_screenshot_$program" "$root/samples/resonator.mt1" "$output" "$@"
}
