#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Safe to run again:
# packages already installed are skipped, and nothing is asked on standard input.
set -euo pipefail

#   install-deps.sh build    what the native build (and so the host simulator) needs
#   install-deps.sh native   that, and what its tests need
#   install-deps.sh all      that, and the Windows cross-build with wine (the default), which
#                            compiles pugixml from Debian's source package of the version the
#                            native build links (fetched into build/deps/, see below)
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

# The Windows DLL carries pugixml compiled from Debian's source package of exactly the version of
# libpugixml-dev installed for the native build, so that both builds run the same XML library.
# apt fetches it with a source list, package lists and cache of its own under build/deps/apt (the
# machine's apt sources stay as they are); apt checks the archive's signature with the Debian
# archive keyring and the package's checksums against the signed index. The unpacked source goes
# to build/deps/pugixml, with the package version in build/deps/pugixml/.debian-version. Nothing
# of it is part of the repository.
fetch_pugixml_source() {
  local root deps version source_pkg stamp apt_dir line mirror suite component
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  deps="$root/build/deps"
  version="$(dpkg-query -W -f='${Version}' libpugixml-dev)"
  source_pkg="$(dpkg-query -W -f='${source:Package}' libpugixml-dev)"
  stamp="$deps/pugixml/.debian-version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    return 0
  fi
  # The archive the installed binary package came from ("URI suite/component arch Packages").
  line="$(apt-cache madison libpugixml-dev | awk -F' [|] ' -v v="$version" '$2 == v { print $3; exit }')"
  mirror="http://deb.debian.org/debian"
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  component="main"
  if [ -n "$line" ]; then
    read -r mirror suite _ <<<"$line"
    component="${suite#*/}"
    suite="${suite%%/*}"
    [ "$component" != "$suite" ] || component="main"
  fi
  apt_dir="$deps/apt"
  rm -rf "$apt_dir" "$deps/pugixml"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
    "$apt_dir/download"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite $component" \
    >"$apt_dir/sources.list"
  local apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
  )
  # As root, apt downloads as its own unprivileged user, which must be able to write there.
  if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$apt_dir/download"
  fi
  apt-get "${apt_opts[@]}" -q update
  (cd "$apt_dir/download" && apt-get "${apt_opts[@]}" -q source "$source_pkg=$version")
  local unpacked
  unpacked="$(find "$apt_dir/download" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  if [ -z "$unpacked" ] || [ ! -f "$unpacked/src/pugixml.cpp" ]; then
    echo "install-deps: the $source_pkg $version source package did not unpack" >&2
    exit 1
  fi
  mv "$unpacked" "$deps/pugixml"
  echo "$version" >"$stamp"
  rm -rf "$apt_dir"
}

if [ -n "${fetch_pugixml:-}" ]; then
  fetch_pugixml_source
fi
