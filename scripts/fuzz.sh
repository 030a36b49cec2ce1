#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), replays the committed corpus and every input
# that ever crashed a target, then fuzzes each target for a while.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target, default 30; 0 only replays. TARGET: mem_trace_reader,
# text_reader, open_text, text_round_trip, text_check, touchstone_reader,
# citi_reader, csv_reader (default: all). More libFuzzer
# options can be given in QELCORVANE_FUZZ_ARGS (e.g. "-runs=10000000").
# The growing corpus is kept in the build folder, not in the repository; new
# crashes land in $build/artifacts/TARGET/ and belong in fuzz/crashes/TARGET/.
# The targets are the fuzz preset's, built in build-fuzz/ (or
# $QELCORVANE_FUZZ_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
build=${QELCORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-30}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(mem_trace_reader text_reader open_text text_round_trip text_check touchstone_reader citi_reader csv_reader)
fi

"$root/scripts/install-deps.sh" hardening
preset_build fuzz "${QELCORVANE_FUZZ_BUILD_DIR:-}" -- --target "${targets[@]/#/fuzz_}" >/dev/null

# A count read from a file must be checked before it can allocate: 64 MB is far
# above any valid trace and far below what a wrapped count would ask for.
limits=(-timeout=25 -rss_limit_mb=2560 -malloc_limit_mb=64)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$target"
  seeds="$root/fuzz/corpus/$target"
  crashes="$root/fuzz/crashes/$target"
  inputs=()
  for folder in "$seeds" "$crashes"; do
    if [[ -d $folder ]]; then
      while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$folder" -type f -print0 | sort -z)
    fi
  done
  echo "== $target: replaying ${#inputs[@]} inputs"
  if ((${#inputs[@]})) && ! "$binary" "${limits[@]}" "${inputs[@]}" >"$build/replay-$target.log" 2>&1; then
    echo "FAILED: $target on a committed input; see $build/replay-$target.log"
    tail -n 40 "$build/replay-$target.log"
    status=1
    continue
  fi
  ((seconds > 0)) || continue

  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: fuzzing for ${seconds} s"
  # shellcheck disable=SC2086
  if ! "$binary" "${limits[@]}" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" ${QELCORVANE_FUZZ_ARGS:-} "$corpus" "$seeds" >"$build/fuzz-$target.log" 2>&1; then
    echo "FAILED: $target found a crash; input in $artifacts/, log $build/fuzz-$target.log"
    tail -n 40 "$build/fuzz-$target.log"
    status=1
    continue
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$build/fuzz-$target.log" | tr '\n' ' '
  echo
done
exit $status
