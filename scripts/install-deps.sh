#!/usr/bin/env bash
# Installs the Debian 12 packages that the named groups need, after one
# apt-get update; a second run finds them all and installs nothing.
#
#   scripts/install-deps.sh GROUP...
#
#   run        build and open the program and the command line (scripts/run.sh)
#   test       run's, and the tests' (scripts/test.sh)
#   hardening  test's, and clang for the fuzz targets (scripts/ci-hardening.sh,
#              scripts/fuzz.sh)
#   bench      run's, and the benchmarks' with their report (scripts/bench.sh)
#   package    run's, and what builds the Debian package and checks what it
#              installs (scripts/package.sh)
set -euo pipefail

# The compiler and build tools; Qt 6 (its CMake packages look some libraries up
# with pkg-config) and its SVG module for the saved plots; CLI11 for the
# command line; a font for the window and the shell's offscreen tests.
run=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libcli11-dev fonts-dejavu-core)
# scikit-rf (with numpy) is the independent reader of the exported files.
test=("${run[@]}" libgtest-dev python3-scikit-rf python3-numpy)
# clang with libFuzzer and its sanitizer runtimes; the sanitizer build of the
# tests uses g++'s.
hardening=("${test[@]}" clang-14 libclang-rt-14-dev)
# Google Benchmark; python3 writes the report, /usr/bin/time times the command line.
# scikit-rf with numpy does the same import and export as the command line.
bench=("${run[@]}" libbenchmark-dev python3 time python3-scikit-rf python3-numpy)
# dpkg-shlibdeps for the package's dependencies; the validators of the desktop
# entry and the metainfo; the MIME and desktop databases and the queries on
# them (gio answers xdg-mime's file-type query); groff checks the manual
# pages, python3 the icons.
package=("${run[@]}" dpkg-dev desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin groff-base python3)

if (($# == 0)); then
  echo "usage: scripts/install-deps.sh run|test|hardening|bench|package..." >&2
  exit 2
fi
packages=()
for group in "$@"; do
  case $group in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    hardening) packages+=("${hardening[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    package) packages+=("${package[@]}") ;;
    *)
      echo "install-deps.sh: no group '$group' (run, test, hardening, bench, package)" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
