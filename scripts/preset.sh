# shellcheck shell=bash
# Sourced by the build scripts: configures and builds with a preset of
# CMakePresets.json.
#
#   preset_build PRESET FOLDER [CONFIGURE-ARGUMENT...] [-- BUILD-ARGUMENT...]
#
# With FOLDER empty this is `cmake --preset PRESET` and `cmake --build --preset
# PRESET`, in the preset's own folder. A FOLDER (the scripts' *_BUILD_DIR
# overrides) moves the same build there; a build preset always builds in its
# configure preset's folder, so the build step then names the folder instead.

preset_build() {
  local preset=$1 folder=$2
  shift 2
  local configure=()
  while (($#)) && [[ $1 != -- ]]; do
    configure+=("$1")
    shift
  done
  if (($#)); then shift; fi
  (
    cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit
    if [[ -z $folder ]]; then
      cmake --preset "$preset" "${configure[@]}" >/dev/null
      cmake --build --preset "$preset" "$@"
    else
      cmake --preset "$preset" -B "$folder" "${configure[@]}" >/dev/null
      cmake --build "$folder" --parallel 2 "$@"
    fi
  )
}
