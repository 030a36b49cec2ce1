#!/usr/bin/env bash
# Builds the Debian package (the package preset: Release, no tests; cpack -G
# DEB) and checks what it installs, without installing it on this machine:
#  1. the icons are as res/make_icon133.py draws them;
#  2. the package depends on the libraries its binaries link (dpkg-shlibdeps);
#  3. unpacked into a scratch root (dpkg -x), it holds the expected files, the
#     same that `cmake --install --prefix` puts under a prefix of one's choice;
#     qelcorvane-convert --version and qelcorvane --help run from there;
#  4. desktop-file-validate, appstreamcli validate --no-net, groff and bash
#     accept the desktop entry, the metainfo, the manual pages and the
#     completion it installed;
#  5. with a scratch HOME and XDG folders holding only the scratch root's
#     share/ and the system's, update-mime-database and update-desktop-database
#     make the databases, and xdg-mime gives our type for a .mt1 file (in any
#     case) and our desktop entry as its default application. xdg-mime asks
#     gio for a file's type when XDG_CURRENT_DESKTOP is GNOME (without a desktop
#     it would ask file(1), which knows no shared-mime-info package); the
#     default application comes from the desktop database either way.
#
#   bash scripts/package.sh
#
# Environment: QELCORVANE_PACKAGE_BUILD_DIR (default build-package, the
# preset's folder). The package is left in that folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
"$root/scripts/install-deps.sh" package

app_id=io.github.qelcorvane.QelCorvane
build=${QELCORVANE_PACKAGE_BUILD_DIR:-$root/build-package}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

echo "== Icons"
python3 "$root/res/make_icon133.py" --check

echo "== Build ($build) and package"
preset_build package "${QELCORVANE_PACKAGE_BUILD_DIR:-}"
rm -f "$build"/qelcorvane_*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
debs=("$build"/qelcorvane_*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  fail "cpack made no single qelcorvane_*.deb in $build"
fi
deb=${debs[0]}
echo "$deb"

echo "== Dependencies"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -qxF "$library" <<<"$depended" || fail "the package does not depend on $library"
done

echo "== Files"
root_dir=$scratch/root
dpkg -x "$deb" "$root_dir"
expected=(
  bin/qelcorvane
  bin/qelcorvane-convert
  "share/applications/$app_id.desktop"
  share/bash-completion/completions/qelcorvane-convert
  "share/icons/hicolor/16x16/apps/$app_id.png"
  "share/icons/hicolor/32x32/apps/$app_id.png"
  "share/icons/hicolor/48x48/apps/$app_id.png"
  "share/icons/hicolor/64x64/apps/$app_id.png"
  "share/icons/hicolor/128x128/apps/$app_id.png"
  "share/icons/hicolor/256x256/apps/$app_id.png"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  share/man/man1/qelcorvane-convert.1.gz
  share/man/man1/qelcorvane.1.gz
  "share/metainfo/$app_id.metainfo.xml"
  "share/mime/packages/$app_id.xml"
)
packaged=$(cd "$root_dir/usr" && find . -type f | sed 's|^\./||' | sort)
diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$packaged") ||
  fail "the package's files under /usr (>) are not the expected ones (<)"
prefix=$scratch/prefix/opt/qelcorvane
cmake --install "$build" --prefix "$prefix" >/dev/null
diff <(echo "$packaged") <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
  fail "cmake --install --prefix (>) installs other files than the package (<)"

echo "== Programs"
version=$("$root_dir/usr/bin/qelcorvane-convert" --version)
echo "$version"
[[ $version == "qelcorvane-convert $(dpkg-deb --field "$deb" Version | cut -d- -f1)" ]] ||
  fail "qelcorvane-convert --version does not give the package's version"
QT_QPA_PLATFORM=offscreen "$root_dir/usr/bin/qelcorvane" --help 2>/dev/null | grep -q '^Usage: ' ||
  fail "qelcorvane --help printed no usage"

echo "== Validators"
share=$root_dir/usr/share
desktop-file-validate "$share/applications/$app_id.desktop"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml"
for page in "$share"/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done
bash -n "$share/bash-completion/completions/qelcorvane-convert"

echo "== MIME type and default application"
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share XDG_CONFIG_HOME=$scratch/home/.config
export XDG_DATA_DIRS=$share:/usr/share XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$scratch/files"
messages=$(update-mime-database "$share/mime" 2>&1)
[[ -z $messages ]] || fail "update-mime-database: $messages"
update-desktop-database "$share/applications"
# A memory-trace file starts with a binary header; the type must come from the name.
head -c 907 /dev/zero >"$scratch/files/some.mt1"
cp "$scratch/files/some.mt1" "$scratch/files/OTHER.MT8"
echo "raw header" >"$scratch/files/some.mtrhdr"
check_type() {
  local got
  got=$(xdg-mime query filetype "$scratch/files/$1")
  echo "$1: $got"
  [[ $got == "$2" ]] || fail "xdg-mime query filetype $1 gives '$got', not $2"
}
check_type some.mt1 application/x-qelcorvane-memtrace
check_type OTHER.MT8 application/x-qelcorvane-memtrace
check_type some.mtrhdr application/x-qelcorvane-trace-header
default=$(xdg-mime query default application/x-qelcorvane-memtrace)
echo "default application: $default"
[[ $default == "$app_id.desktop" ]] || fail "xdg-mime query default gives '$default', not $app_id.desktop"
echo "== Package checked: $deb"
