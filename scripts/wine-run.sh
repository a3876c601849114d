#!/usr/bin/env bash
# Runs one Windows program under wine and passes its exit code on; ctest uses it as the emulator
# of the win32 build. It runs in the prefix that scripts/wine-env.sh set up; without one, it sets
# up a private prefix for this one program (slower, but a test started by hand still works).
set -u
if [ -z "${ZDL_WINE_READY:-}" ] || [ ! -d "${WINEPREFIX:-/nonexistent}/drive_c" ]; then
  unset ZDL_WINE_READY
  # shellcheck source=wine-env.sh
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" || exit 1
fi
wine "$@"
exit $?
