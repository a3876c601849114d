#!/usr/bin/env bash
# Builds the Windows plug-in (zdl_pendant.dll) with the win32 preset and runs its tests under
# wine, in a private wine prefix (and a private virtual display) that exist for this run only.
# Extra arguments go to ctest, e.g. scripts/test-win32.sh -R Msxml
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

start=$(date +%s)
cmake --preset win32
cmake --build --preset win32
# shellcheck source=wine-env.sh
source scripts/wine-env.sh
ctest --preset win32 "$@"
echo "test-win32: passed in $(($(date +%s) - start)) s"
