#!/usr/bin/env bash
# The README's steps for the native zdl-settings: the program stands where the README says in the
# build, and cmake --install puts it on the PATH of a prefix beside pendant-sim, where it runs on
# a profile from any folder.
#   check_install.sh BUILD_DIR README
set -euo pipefail
build="$1"
readme="$2"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

where="$(grep -o '`build/native/tools/zdl-settings/zdl-settings`' "$readme" | head -1 | tr -d '`')"
[ -n "$where" ] || fail "the README does not say where the native zdl-settings is"
[ -x "$build/${where#build/native/}" ] || fail "no program at the README's $where"
grep -qF 'cmake --install REPO/build/native --prefix ~/.local' "$readme" || fail "no install step in the README"

cmake --install "$build" --prefix "$dir/prefix" >/dev/null || fail "cmake --install failed"
export PATH="$dir/prefix/bin:$PATH"
[ "$(command -v zdl-settings)" = "$dir/prefix/bin/zdl-settings" ] || fail "zdl-settings is not on the PATH of the prefix"
[ -x "$dir/prefix/bin/pendant-sim" ] || fail "pendant-sim is not beside it"
cd "$dir"
zdl-settings --version | grep -qE '^zdl-settings [0-9]+\.[0-9]+\.[0-9]+$' || fail "the installed program does not run"
printf '<profile><ZdlVrk420><AXIS2>5</AXIS2></ZdlVrk420></profile>' >p.xml
zdl-settings export p.xml | grep -qx 'slot 2 = C' || fail "the installed program does not export"
echo "zdl-settings: where the README says, and on the PATH after cmake --install"
