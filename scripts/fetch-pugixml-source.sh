#!/usr/bin/env bash
# The Windows DLL carries pugixml compiled from Debian's source package of exactly the version of
# libpugixml-dev installed for the native build, so that both builds run the same XML library.
# apt fetches it with a source list, package lists and cache of its own under build/deps/apt (the
# machine's apt sources stay as they are); apt checks the archive's signature with the Debian
# archive keyring and the package's checksums against the signed index. The unpacked source goes
# to build/deps/pugixml, with the package version in build/deps/pugixml/.debian-version. Nothing
# of it is part of the repository.
#   fetch-pugixml-source.sh    quick when build/deps/pugixml holds that version already
# It needs libpugixml-dev and dpkg-dev installed (scripts/install-deps.sh win32 installs them,
# then runs this script).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/build/deps"
version="$(dpkg-query -W -f='${Version}' libpugixml-dev)"
source_pkg="$(dpkg-query -W -f='${source:Package}' libpugixml-dev)"
stamp="$deps/pugixml/.debian-version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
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
apt_opts=(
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
unpacked="$(find "$apt_dir/download" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
if [ -z "$unpacked" ] || [ ! -f "$unpacked/src/pugixml.cpp" ]; then
  echo "fetch-pugixml-source: the $source_pkg $version source package did not unpack" >&2
  exit 1
fi
mv "$unpacked" "$deps/pugixml"
echo "$version" >"$stamp"
rm -rf "$apt_dir"
