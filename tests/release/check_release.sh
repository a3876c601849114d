#!/usr/bin/env bash
# The release, made as a user makes it: scripts/release.sh in two clones of the last commit, in
# folders of different names and depths, one after the other (so at different times), the second
# with another time zone, locale and umask. Their dist/ files must be the same bytes, and
# complete: the installer, the zip with its seven files, SHA256SUMS.
# Then a release of the same commit under an older version number, for the installer's upgrade
# test. Leaves both in OUT: OUT/current and OUT/previous (each a dist/ folder).
#   tests/release/check_release.sh OUT
# The clones hold the last commit only: changes not committed yet are not in them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="${1:?usage: $0 OUT}"
# shellcheck source=checks.sh
source "$here/checks.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zdl-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$repo" rev-parse HEAD)
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "note: the checkout has uncommitted changes; the release is made of the last commit"

clone() {
  git clone -q "$repo" "$1"
  git -C "$1" checkout -q --detach "$commit"
}

# release CLONE [ENV...]: scripts/release.sh in that clone, with its log beside it.
release() {
  local dir="$1"
  shift
  env -u SOURCE_DATE_EPOCH "$@" bash "$dir/scripts/release.sh" >"$dir.log" 2>&1 ||
    { tail -n 30 "$dir.log"; return 1; }
}

first="$work/a"
second="$work/another/place/zdl-pendant-second"
clone "$first"
clone "$second"
require "the release is made in the first clone" release "$first"
started_first=$(stat -c %Y "$first/dist/SHA256SUMS")
require "the release is made in the second clone, later, elsewhere" \
  release "$second" TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 bash -c 'umask 077; exec "$@"' -
echo "        (the second release was made $(($(stat -c %Y "$second/dist/SHA256SUMS") - started_first)) s after the first)"

version=$(sed -n 's/^project(zdl_pendant VERSION \([0-9.]*\)[ )].*/\1/p' "$first/CMakeLists.txt")
setup="zdl_pendant-$version-setup.exe"
zip="zdl_pendant-$version-win32.zip"
check "dist/ holds the installer, the zip and SHA256SUMS, named with the version $version" \
  equal "$(printf '%s\n' SHA256SUMS "$setup" "$zip")" "$(ls "$first/dist")"
# same_zip A B: the same bytes; otherwise says which of the files inside differ.
same_zip() {
  cmp "$1" "$2" && return 0
  local where="$work/compared" member
  mkdir -p "$where/1" "$where/2"
  unzip -q -o "$1" -d "$where/1" && unzip -q -o "$2" -d "$where/2"
  (cd "$where/1" && find . -type f) | while read -r member; do
    cmp -s "$where/1/$member" "$where/2/$member" || echo "inside, $member differs"
  done
  return 1
}
for file in "$setup" SHA256SUMS; do
  check "$file is the same bytes from both clones" same_bytes "$first/dist/$file" "$second/dist/$file"
done
check "$zip is the same bytes from both clones" same_zip "$first/dist/$zip" "$second/dist/$zip"
check "SHA256SUMS holds the sums of both files" bash -c "cd '$first/dist' && sha256sum --quiet -c SHA256SUMS"

unpacked="$work/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$first/dist/$zip")
folder="$unpacked/zdl_pendant-$version"
check "the zip holds the DLL, its debug information, zdl-settings, the guide, the licence, the notices, the changelog" \
  equal "$(printf "zdl_pendant-$version/%s\n" zdl_pendant.dll zdl_pendant.dll.debug \
    zdl-settings.exe operator-guide.html LICENSE THIRD-PARTY-NOTICES.txt CHANGELOG.md)" \
  "$(unzip -Z1 "$first/dist/$zip")"

objdump=i686-w64-mingw32-objdump
sections() { "$objdump" -h "$1" | awk '$1 ~ /^[0-9]+$/ { print $2 }'; }
stripped_with_link() {
  local found
  found=$(sections "$1")
  ! grep -q '^\.debug' <<<"$found" && grep -qx .gnu_debuglink <<<"$found"
}
time_stamp() { "$objdump" -p "$1" | sed -n 's/^Time\/Date[[:space:]]*//p' | head -n 1; }
names_no_build_folder() { ! grep -rlaF "$work" "$unpacked"; }
notices="$folder/THIRD-PARTY-NOTICES.txt"
runtime_licences() {
  grep -q '^License: ZPL-2.1' "$notices" && grep -qx 'GCC RUNTIME LIBRARY EXCEPTION' "$notices" &&
    grep -q 'Hewlett-Packard Company makes no' "$notices"
}

check "the DLL is stripped, and links to its debug information" \
  stripped_with_link "$folder/zdl_pendant.dll"
check "the debug information is a file of its own" \
  grep -qx .debug_info <<<"$(sections "$folder/zdl_pendant.dll.debug")"
check "the DLL's time stamp is the last commit's" \
  equal "$(date -u -d "@$(git -C "$first" log -1 --format=%ct)" '+%a %b %e %H:%M:%S %Y')" \
  "$(time_stamp "$folder/zdl_pendant.dll")"
no_debug_information() { ! grep -q '^\.debug' <<<"$(sections "$1")"; }
check "zdl-settings.exe is stripped" no_debug_information "$folder/zdl-settings.exe"
check "zdl-settings.exe's time stamp is the last commit's" \
  equal "$(time_stamp "$folder/zdl_pendant.dll")" "$(time_stamp "$folder/zdl-settings.exe")"
check "no file of the release names the folder it was built in" names_no_build_folder
check "LICENSE is the repository's" same_bytes "$repo/LICENSE" "$folder/LICENSE"
check "CHANGELOG.md is the repository's" same_bytes "$repo/CHANGELOG.md" "$folder/CHANGELOG.md"
# The paragraph of a copyright file that gives the text of the licence named.
licence_text() { awk -v name="$1" 'BEGIN { RS = "" } index($0, "License: " name "\n ") == 1' "$2"; }
same_licence() {
  local stated
  stated=$(licence_text "$1" "$2")
  [ -n "$stated" ] && equal "$stated" "$(licence_text "$1" "$notices")"
}
check "the notices hold pugixml's licence as Debian's pugixml package states it" \
  same_licence Expat /usr/share/doc/libpugixml-dev/copyright
check "the notices hold the runtime's licences (mingw-w64, the GCC runtime exception, the STL)" \
  runtime_licences
pictures=$(grep -c "^!\[" "$repo/docs/operator-guide.md")
check "the guide is one page with its $pictures pictures inside" \
  equal "$pictures" "$(grep -oE 'src="data:image/(png|svg\+xml);base64,' "$folder/operator-guide.html" | wc -l)"

# The previous release: the same commit, told an older version, with a commit of its own.
previous_version=0.9.0
[ "$version" != "$previous_version" ] || previous_version=0.8.0
older="$work/older"
clone "$older"
sed -i "s/^project(zdl_pendant VERSION $version/project(zdl_pendant VERSION $previous_version/" \
  "$older/CMakeLists.txt"
sed -i "0,/^## /s//## $previous_version\n\nThe release the upgrade is tested from.\n\n&/" "$older/CHANGELOG.md"
git -C "$older" -c user.name=release-test -c user.email=release-test@localhost \
  commit -q -am "Release $previous_version, for the upgrade test"
require "a release under the older version $previous_version is made" release "$older"

rm -rf "$out"
mkdir -p "$out"
cp -r "$first/dist" "$out/current"
cp -r "$older/dist" "$out/previous"
checks_done
