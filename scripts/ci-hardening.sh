#!/usr/bin/env bash
# The hardening stage of CI, after the main tests:
#  1. the core, file-layer and command-line tests again, built with
#     AddressSanitizer and UndefinedBehaviorSanitizer (no recovery: the first
#     report fails the test), the Qt shell left out;
#  2. the fuzz targets: the committed corpus and every input that ever crashed
#     a target replayed, then a short fuzz run of each (QELCORVANE_FUZZ_SECONDS,
#     default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
started=$SECONDS

asan=${QELCORVANE_ASAN_BUILD_DIR:-$root/build-asan}
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
echo "== Sanitizer build ($asan)"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELCORVANE_BUILD_SHELL=OFF \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$asan" -j2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$asan" --output-on-failure -j2
echo "== Sanitizer stage: $((SECONDS - started)) s"

unset ASAN_OPTIONS UBSAN_OPTIONS
echo "== Fuzz targets: replay and smoke run"
"$root/scripts/fuzz.sh" "${QELCORVANE_FUZZ_SECONDS:-30}"
echo "== Hardening stage: $((SECONDS - started)) s"
