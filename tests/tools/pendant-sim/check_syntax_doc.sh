#!/usr/bin/env bash
# The script syntax in the simulator's manual is the one --help prints: both come from the
# simulator's table of commands, and the manual's copy is renewed, never edited by hand.
#   check_syntax_doc.sh PENDANT_SIM MANUAL
set -euo pipefail
"$1" --help | sed -n '/^Session script:/,$p' |
  bash "$(dirname "$0")/../../support/generated_block.sh" "$2" \
    '<!-- The script syntax, as pendant-sim --help prints it' '<!-- end of the script syntax -->' \
    'ZDL_RENEW=1 ctest --test-dir build/native -R pendant_sim_syntax_doc'
