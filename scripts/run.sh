#!/usr/bin/env bash
# Installs what is missing, builds, and opens the bundled sample trace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run
# The tests are left out: they need packages that the program does not.
"$root/scripts/build.sh" -DQELCORVANE_BUILD_TESTS=OFF
build=${QELCORVANE_BUILD_DIR:-$root/build}
sample="$root/samples/resonator.mt1"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
  echo "This is the text form of $sample as the window would show it:"
  echo
  exec "$build/tools/qelcorvane-convert" show "$sample"
fi
exec "$build/shell/qelcorvane" "$sample"
