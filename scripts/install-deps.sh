#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Safe to run again:
# packages already installed are skipped, and nothing is asked on standard input.
set -euo pipefail

#   install-deps.sh build    what the native build (and so the host simulator) needs
#   install-deps.sh native   that, and what its tests need
#   install-deps.sh all      that, and the Windows cross-build with wine (the default), which
#                            compiles pugixml from Debian's source package of the version the
#                            native build links (fetched into build/deps/ by
#                            scripts/fetch-pugixml-source.sh)
# The native configure finds GoogleTest even when only the simulator is built.
build_pkgs="cmake ninja-build g++ libpugixml-dev libgtest-dev"
# clang for the fuzz targets; tmux for the simulator's interactive screen test; chromium: the
# simulator's session report is tested in the headless browser.
native_pkgs="$build_pkgs clang libclang-rt-14-dev libgmock-dev libbenchmark-dev clang-format tmux chromium"
# wine64 beside wine32: the tests run in a 64-bit prefix too, as a 32-bit program on 64-bit
# Windows. dpkg-dev unpacks the pugixml source package (dpkg-source). nsis builds the installer,
# cmark-gfm the operator's guide as HTML, zip the release.
win32_pkgs="g++-mingw-w64-i686-win32 mingw-w64-tools wine wine32:i386 wine64 xvfb fonts-wine x11-apps imagemagick dpkg-dev"
release_pkgs="nsis cmark-gfm zip"

case "${1:-all}" in
  build) want="$build_pkgs" ;;
  native) want="$native_pkgs" ;;
  all|win32) want="$native_pkgs $win32_pkgs $release_pkgs"; fetch_pugixml=1 ;;
  *) echo "usage: $0 [build|native|win32|all]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

if [[ " $want " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  need_update=1
fi

missing=""
for p in $want; do
  dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends $missing
elif [ -n "${need_update:-}" ]; then
  $sudo apt-get update -q
fi

# The Windows DLL's pugixml, from Debian's source package of the native build's version, into
# build/deps/ (scripts/fetch-pugixml-source.sh).
if [ -n "${fetch_pugixml:-}" ]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/fetch-pugixml-source.sh"
fi
