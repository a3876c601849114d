#!/usr/bin/env bash
# Builds the Windows plug-in (zdl_pendant.dll) with the win32 preset and runs its tests under
# wine, in a private wine prefix (and a private virtual display) that exist for this run only.
# Installs what it needs first (scripts/install-deps.sh win32). Extra arguments go to ctest, e.g.
#   scripts/test-win32.sh -R ProfileFile
# ZDL_WINEARCH=win64 runs them on 64-bit Windows (scripts/wine-env.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

start=$(date +%s)
# The cross compilers, wine and Debian's pugixml source (in build/deps/) first; quick when there.
bash scripts/install-deps.sh win32
# One build at a time in the build folder (the test run starts the 32-bit and the 64-bit run side
# by side).
mkdir -p build
(
  flock 9
  cmake --preset win32
  cmake --build --preset win32
) 9>build/win32.lock
# shellcheck source=wine-env.sh
source scripts/wine-env.sh
# The dialog tests leave pictures of the dialogs here, as PNG files once the run is over
# (scripts/test-win32-gui.sh --update-docs puts fresh ones into docs/).
export ZDL_SCREENSHOT_DIR="$PWD/build/win32/screenshots"
[ "$WINEARCH" = win32 ] || ZDL_SCREENSHOT_DIR="$ZDL_SCREENSHOT_DIR-$WINEARCH"
rm -rf "$ZDL_SCREENSHOT_DIR"
mkdir -p "$ZDL_SCREENSHOT_DIR"
ctest --preset win32 "$@"
bash scripts/test-win32-gui.sh --convert "$ZDL_SCREENSHOT_DIR"
# The diagnostics file the DLL wrote in the dialog tests replays in the native simulator with the
# outcomes it records (when the native build is there).
diagnostics="$ZDL_SCREENSHOT_DIR/diagnostics-from-dll.txt"
simulator=build/native/tools/pendant-sim/pendant-sim
if [ -f "$diagnostics" ] && [ -x "$simulator" ]; then
  "$simulator" --replay "$diagnostics" --quiet >/dev/null
elif [ -f "$diagnostics" ]; then
  echo "test-win32: the DLL's diagnostics file is not replayed: no native build ($simulator)"
fi
echo "test-win32 ($WINEARCH): passed in $(($(date +%s) - start)) s"
