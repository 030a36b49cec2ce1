#!/usr/bin/env bash
# The hardening stage of CI, after the main tests:
#  1. the core, file-layer, analysis and command-line tests again, built with
#     AddressSanitizer and UndefinedBehaviorSanitizer (no recovery: the first
#     report fails the test), the Qt shell left out: the sanitizers preset;
#  2. the fuzz targets: the committed corpus and every input that ever crashed
#     a target replayed, then a short fuzz run of each (QELCORVANE_FUZZ_SECONDS,
#     default 30).
#
# Environment: QELCORVANE_ASAN_BUILD_DIR (default build-asan, the sanitizers
# preset's folder), QELCORVANE_FUZZ_SECONDS, and those of scripts/fuzz.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
"$root/scripts/install-deps.sh" hardening
started=$SECONDS

asan=${QELCORVANE_ASAN_BUILD_DIR:-$root/build-asan}
echo "== Sanitizer build ($asan)"
preset_build sanitizers "${QELCORVANE_ASAN_BUILD_DIR:-}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$asan" --output-on-failure -j2
echo "== Sanitizer stage: $((SECONDS - started)) s"

unset ASAN_OPTIONS UBSAN_OPTIONS
echo "== Fuzz targets: replay and smoke run"
"$root/scripts/fuzz.sh" "${QELCORVANE_FUZZ_SECONDS:-30}"
echo "== Hardening stage: $((SECONDS - started)) s"
