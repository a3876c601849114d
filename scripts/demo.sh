#!/usr/bin/env bash
# The README's main command: on a fresh Debian 12 machine it installs what the native build needs,
# builds the host simulator with the plug-in it loads (and zdl-settings beside it), and runs the
# simulator. Without arguments that is the built-in demo pendant session; any arguments go to pendant-sim as they are, e.g.
#   bash scripts/demo.sh --interactive
#   bash scripts/demo.sh --json | jq .
#   bash scripts/demo.sh my-session.txt --profile my-profile.xml
# The install and the build report on standard error, so that standard output carries only the
# simulator's own output. The simulator runs in the folder this script was started from, so that
# the files named on the command line are the caller's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

(
  cd "$root"
  bash scripts/install-deps.sh build
  cmake --preset native >/dev/null
  cmake --build --preset native --target pendant-sim zdl-settings
) >&2
exec "$root/build/native/tools/pendant-sim/pendant-sim" "$@"
