#!/usr/bin/env bash
# Installs what is missing, builds, and opens the bundled sample trace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QELCORVANE_BUILD_DIR=${QELCORVANE_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
sample="$root/samples/resonator.mt1"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
  echo "This is the text form of $sample as the window would show it:"
  echo
  exec "$QELCORVANE_BUILD_DIR/tools/qelcorvane-convert" show "$sample"
fi
exec "$QELCORVANE_BUILD_DIR/shell/qelcorvane" "$sample"
