#!/usr/bin/env bash
# Configures and builds the default preset: build/, RelWithDebInfo.
#
#   scripts/build.sh [CMAKE-CONFIGURE-ARGUMENT...]
#
# Environment: QELCORVANE_BUILD_DIR (another build folder),
# QELCORVANE_BUILD_TYPE (another build type).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
configure=("$@")
if [[ -n ${QELCORVANE_BUILD_TYPE:-} ]]; then
  configure+=(-DCMAKE_BUILD_TYPE="$QELCORVANE_BUILD_TYPE")
fi
preset_build default "${QELCORVANE_BUILD_DIR:-}" "${configure[@]}"
