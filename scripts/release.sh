#!/usr/bin/env bash
# Makes the release of the plug-in into dist/ (of this checkout, from any folder):
#   zdl_pendant-<version>-setup.exe   the installer (NSIS): the DLL into the host's PlugIns folder,
#                                     the guide, zdl-settings.exe and the uninstaller into a folder
#                                     of the plug-in's own
#   zdl_pendant-<version>-win32.zip   the stripped DLL, its debug information, zdl-settings.exe
#                                     (the settings as a file), the operator's guide as one HTML
#                                     page, LICENSE, the third-party notices and CHANGELOG.md
#   SHA256SUMS                        of both
# The version is the project's (CMakeLists.txt). The same commit gives the same bytes, wherever
# and whenever it is built: every time written is the last commit's (SOURCE_DATE_EPOCH, when it is
# not set already), and no build folder gets into any file.
# Installs what it needs first (scripts/install-deps.sh); the build reports on standard error, the
# last lines on standard output name the files made.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fail() {
  echo "release: $*" >&2
  exit 1
}

bash scripts/install-deps.sh all >&2

version=$(sed -n 's/^project(zdl_pendant VERSION \([0-9]*\.[0-9]*\.[0-9]*\)[ )].*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version found in CMakeLists.txt"
grep -qx "## $version" CHANGELOG.md || fail "CHANGELOG.md has no section '## $version'"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    fail "not a git checkout: set SOURCE_DATE_EPOCH to the time the release stands for"
fi
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release: the checkout has uncommitted changes; this release is not its last commit's" >&2
fi
export SOURCE_DATE_EPOCH
# The type library compiler writes the time it runs into the type library unless told a time.
export WIDL_TIME_OVERRIDE="$SOURCE_DATE_EPOCH"
# Times that are written as local time are written as UTC; files get the same modes everywhere.
export TZ=UTC LC_ALL=C
umask 022

build=build/release
stage="$build/zdl_pendant-$version"
dist=dist
rm -rf "$build" "$dist"
cmake --preset release >&2
cmake --build --preset release --target zdl_pendant zdl-settings >&2
mkdir -p "$stage" "$dist"

# The DLL without its debug information, which goes into a file of its own that a debugger finds
# through the DLL's debug link.
objcopy=i686-w64-mingw32-objcopy
dll="$build/bin/zdl_pendant.dll"
"$objcopy" --only-keep-debug "$dll" "$stage/zdl_pendant.dll.debug"
"$objcopy" --strip-all --add-gnu-debuglink="$stage/zdl_pendant.dll.debug" "$dll" \
  "$stage/zdl_pendant.dll"

# The settings tool, a console program beside the DLL.
"$objcopy" --strip-all "$build/bin/zdl-settings.exe" "$stage/zdl-settings.exe"

bash packaging/guide.sh docs/operator-guide.md "zdl_pendant $version" >"$stage/operator-guide.html"
bash packaging/notices.sh >"$stage/THIRD-PARTY-NOTICES.txt"
cp LICENSE CHANGELOG.md "$stage/"

# The zip: the files in a fixed order, each with the release's time and mode 644, no extra fields
# (owners, other times), no folder entries.
zip_files=(zdl_pendant.dll zdl_pendant.dll.debug zdl-settings.exe operator-guide.html LICENSE
  THIRD-PARTY-NOTICES.txt CHANGELOG.md)
chmod 644 "$stage"/*
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
zip_name="zdl_pendant-$version-win32.zip"
(cd "$build" && zip -q -X -D -9 "$OLDPWD/$dist/$zip_name" "${zip_files[@]/#/zdl_pendant-$version/}")

setup_name="zdl_pendant-$version-setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DDLL="$stage/zdl_pendant.dll" \
  -DGUIDE="$stage/operator-guide.html" -DSETTINGS="$stage/zdl-settings.exe" \
  -DOUTFILE="$dist/$setup_name" packaging/zdl_pendant.nsi >&2

(cd "$dist" && sha256sum "$setup_name" "$zip_name" >SHA256SUMS)
echo "release $version (the time of $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')):"
(cd "$dist" && ls -l "$setup_name" "$zip_name" SHA256SUMS | awk '{ print "  " $NF " (" $5 " bytes)" }')
