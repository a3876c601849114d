#!/usr/bin/env bash
# The simulated host's starting values in the simulator's manual are the ones --help prints: both
# come from the simulator's one table of them, and the manual's copy is renewed, never edited by
# hand.
#   check_host_doc.sh PENDANT_SIM MANUAL
set -euo pipefail
"$1" --help | sed -n '/^The simulated host at its start/,/^$/p' | sed '/^$/d' |
  bash "$(dirname "$0")/../../support/generated_block.sh" "$2" \
    "<!-- The simulated host's starting values, as pendant-sim --help prints them" '<!-- end of the starting values -->' \
    'ZDL_RENEW=1 ctest --test-dir build/native -R pendant_sim_host_doc'
