#!/usr/bin/env bash
# Builds the benchmarks (the benchmarks preset: Release), runs them all and
# writes docs/performance.md. With --build-only (as CI does) it only builds them.
#
#   bash scripts/bench.sh [--build-only]
#
# Environment:
#   QELCORVANE_BENCH_BUILD_DIR   build folder (default: build-bench, the preset's)
#   QELCORVANE_BENCH_MAX_LOAD    wait until the 1-minute load is below this (default 0.5)
#   QELCORVANE_BENCH_WAIT        wait for that at most this many seconds (default 1200; 0: do not wait)
#   QELCORVANE_BENCH_REPETITIONS repetitions of each benchmark, the median counts (default 3)
#   QELCORVANE_BENCH_FILES       how many traces the command-line run converts (default 1000)
#   QELCORVANE_BENCH_DIR         folder on the normal file system for files (default: <build>/bench-files)
#   QELCORVANE_BENCH_TMPFS_DIR   folder on tmpfs for files (default: /dev/shm/qelcorvane-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
build_only=false
case ${1:-} in
  "") ;;
  --build-only) build_only=true ;;
  *) echo "usage: bash scripts/bench.sh [--build-only]" >&2; exit 2 ;;
esac
build=${QELCORVANE_BENCH_BUILD_DIR:-$root/build-bench}
max_load=${QELCORVANE_BENCH_MAX_LOAD:-0.5}
max_wait=${QELCORVANE_BENCH_WAIT:-1200}
repetitions=${QELCORVANE_BENCH_REPETITIONS:-3}
file_count=${QELCORVANE_BENCH_FILES:-1000}
disk_dir=${QELCORVANE_BENCH_DIR:-$build/bench-files}
tmpfs_dir=${QELCORVANE_BENCH_TMPFS_DIR:-/dev/shm/qelcorvane-bench}
results=$build/bench-results

"$root/scripts/install-deps.sh" bench

echo "== Building (Release) in $build"
preset_build benchmarks "${QELCORVANE_BENCH_BUILD_DIR:-}"
if $build_only; then
  exit 0
fi

load1() { cut -d' ' -f1 /proc/loadavg; }
waited=0
while awk -v l="$(load1)" -v m="$max_load" 'BEGIN { exit !(l >= m) }' && ((waited < max_wait)); do
  echo "== Load $(load1) is not below $max_load; waiting ($waited of $max_wait s)"
  sleep 30
  waited=$((waited + 30))
done

rm -rf "$results" "$disk_dir" "$tmpfs_dir"
mkdir -p "$results" "$disk_dir" "$tmpfs_dir"
{
  echo "date=$(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "cores=$(nproc)"
  echo "memory_gib=$(awk '/MemTotal/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)"
  echo "kernel=$(uname -r)"
  echo "compiler=$(c++ --version | head -1)"
  echo "load_before=$(cut -d' ' -f1-3 /proc/loadavg)"
  echo "waited_s=$waited"
  echo "disk_dir=$disk_dir"
  echo "disk_fs=$(df -T "$disk_dir" | awk 'NR == 2 { print $2 }')"
  echo "tmpfs_dir=$tmpfs_dir"
  echo "tmpfs_fs=$(df -T "$tmpfs_dir" | awk 'NR == 2 { print $2 }')"
  echo "repetitions=$repetitions"
} >"$results/env.txt"

common=(--benchmark_repetitions="$repetitions" --benchmark_display_aggregates_only=true
        --benchmark_out_format=json)

# Peak heap comes from a separate pass without repetitions: Google Benchmark
# 1.7 reports the memory figures of repeated runs wrongly.
memory=(--benchmark_min_time=0.05 --benchmark_format=json)

echo "== Core"
QELCORVANE_BENCH_DIR="$disk_dir/core" QELCORVANE_BENCH_TMPFS_DIR="$tmpfs_dir/core" \
  "$build/bench/qelcorvane_bench_core" "${common[@]}" --benchmark_out="$results/core.json"
QELCORVANE_BENCH_DIR="$disk_dir/core" QELCORVANE_BENCH_TMPFS_DIR="$tmpfs_dir/core" \
  "$build/bench/qelcorvane_bench_core" "${memory[@]}" >"$results/core-memory.json"
# The building of fresh lists once more with the C library keeping freed heap
# (64 MiB of top pad) instead of handing it back to the kernel after each call:
# the difference is what the kernel's fresh pages cost.
MALLOC_TOP_PAD_=$((64 << 20)) QELCORVANE_BENCH_DIR="$disk_dir/core" QELCORVANE_BENCH_TMPFS_DIR="$tmpfs_dir/core" \
  "$build/bench/qelcorvane_bench_core" "${common[@]}" --benchmark_filter='^(BuildTextLines|OpenMemTrace)/[^/]*/ours/' \
  --benchmark_out="$results/core-kept-heap.json" >/dev/null

echo "== Live checks"
"$build/bench/qelcorvane_bench_text_check" "${common[@]}" --benchmark_out="$results/text-check.json"

echo "== Analysis: operations, comparison, measurement, limit check"
"$build/bench/qelcorvane_bench_analysis" "${common[@]}" --benchmark_out="$results/analysis.json"

echo "== Plot (its Qt-free share)"
"$build/bench/qelcorvane_bench_plot" "${common[@]}" --benchmark_out="$results/plot.json"

if [[ -x $build/bench/qelcorvane_bench_window ]]; then
  echo "== Window (offscreen)"
  export QT_QPA_PLATFORM=offscreen
  "$build/bench/qelcorvane_bench_window" "${common[@]}" --benchmark_out="$results/window.json" \
    2> >(grep -v 'propagateSizeHints' >&2)
  "$build/bench/qelcorvane_bench_window" "${memory[@]}" >"$results/window-memory.json" 2>/dev/null
  echo "== Plot in the window (offscreen)"
  "$build/bench/qelcorvane_bench_plot_window" "${common[@]}" --benchmark_out="$results/plot-window.json" \
    2> >(grep -v 'propagateSizeHints' >&2)
  echo "== Trace menu: the preview in the window (offscreen)"
  "$build/bench/qelcorvane_bench_trace_preview" "${common[@]}" --benchmark_out="$results/trace-preview.json" \
    2> >(grep -v 'propagateSizeHints' >&2)
  echo "== Traces compared in the window (offscreen)"
  "$build/bench/qelcorvane_bench_compare_window" "${common[@]}" --benchmark_out="$results/compare-window.json" \
    2> >(grep -v 'propagateSizeHints' >&2)
  for _ in $(seq 20); do
    QELCORVANE_LAUNCH_NS=$(date +%s%N) "$build/bench/qelcorvane_bench_window" --startup-probe 2>/dev/null
  done >"$results/startup.txt"
fi

if [[ -x $build/tools/qelcorvane-convert ]]; then
  echo "== Command line: to-text on $file_count traces"
  for where in disk tmpfs; do
    if [[ $where == disk ]]; then folder=$disk_dir/cli; else folder=$tmpfs_dir/cli; fi
    "$build/bench/qelcorvane_bench_make_traces" "$folder" "$file_count"
    for run in $(seq "$repetitions"); do
      rm -f "$folder"/*.txt "$folder"/*.mtrhdr
      sync
      start=$(date +%s%N)
      /usr/bin/time -f '%U %S' -o "$results/cli-time.txt" \
        "$build/tools/qelcorvane-convert" --quiet to-text "$folder"/*.mt1
      end=$(date +%s%N)
      echo "where=$where run=$run files=$file_count wall_ms=$(((end - start) / 1000000)) user_sys_s=$(tr ' ' ',' <"$results/cli-time.txt")"
    done
  done >"$results/cli.txt"
  rm -f "$results/cli-time.txt"
fi

echo "== Exchange formats: import and export of $file_count files, and the same in Python"
QELCORVANE_BENCH_DIR="$disk_dir" QELCORVANE_BENCH_FILES="$file_count" \
  "$build/bench/qelcorvane_bench_exchange" "${common[@]}" --benchmark_out="$results/exchange.json"
# Debian's python3, which has scikit-rf, before another one on PATH.
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import skrf' >/dev/null 2>&1; then
    for run in $(seq "$repetitions"); do
      rm -rf "$disk_dir/exchange/skrf"
      sync
      "$python" "$root/bench/import_export_skrf.py" "$disk_dir/exchange/touchstone" "$disk_dir/exchange/traces" \
        "$disk_dir/exchange/skrf"
    done | tee "$results/exchange-skrf.txt"
    break
  fi
done
echo "== transform on tmpfs, where no sync waits for a disk, and the same in Python"
QELCORVANE_BENCH_DIR="$tmpfs_dir" QELCORVANE_BENCH_PLACE=tmpfs QELCORVANE_BENCH_FILES="$file_count" \
  "$build/bench/qelcorvane_bench_exchange" "${common[@]}" --benchmark_filter='Transform|Copy' \
  --benchmark_out="$results/exchange-tmpfs.json"
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import skrf' >/dev/null 2>&1; then
    for run in $(seq "$repetitions"); do
      rm -rf "$tmpfs_dir/exchange/skrf"
      "$python" "$root/bench/import_export_skrf.py" "$tmpfs_dir/exchange/touchstone" "$tmpfs_dir/exchange/traces" \
        "$tmpfs_dir/exchange/skrf" transform
    done | tee "$results/exchange-skrf-tmpfs.txt"
    break
  fi
done

echo "== Command line: peak memory on the largest hostile inputs"
mkdir -p "$disk_dir/memory"
"$build/bench/qelcorvane_bench_memory" "$disk_dir/memory" | tee "$results/memory.txt"

echo "load_after=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$results/env.txt"
rm -rf "$disk_dir" "$tmpfs_dir"

python3 "$root/scripts/bench_report.py" "$results" >"$root/docs/performance.md"
echo "== Wrote docs/performance.md"
