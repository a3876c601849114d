#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Safe to run again:
# packages already installed are skipped, and nothing is asked on standard input.
set -euo pipefail

# chromium: the host simulator's session report is tested in the headless browser.
native_pkgs="cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev clang-format tmux chromium"
win32_pkgs="g++-mingw-w64-i686-win32 mingw-w64-tools wine wine32:i386 xvfb fonts-wine x11-apps imagemagick"

want="$native_pkgs"
case "${1:-all}" in
  native) ;;
  all|win32) want="$native_pkgs $win32_pkgs" ;;
  *) echo "usage: $0 [native|win32|all]" >&2; exit 2 ;;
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
