#!/usr/bin/env bash
# The README's main command: on a fresh Debian 12 machine it installs what the native build needs,
# builds the host simulator with the plug-in it loads, and runs the simulator. Without arguments
# that is the built-in demo pendant session; any arguments go to pendant-sim as they are, e.g.
#   bash scripts/demo.sh --interactive
#   bash scripts/demo.sh --json
#   bash scripts/demo.sh my-session.txt
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target pendant-sim
exec build/native/tools/pendant-sim/pendant-sim "$@"
