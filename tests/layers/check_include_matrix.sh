#!/usr/bin/env bash
# The include matrix in docs/architecture.md is the one the layer check draws from the includes
# themselves (check_includes.sh --marks: who includes whom, without the counts, which change with
# every include); it is renewed, never edited by hand.
#   check_include_matrix.sh REPOSITORY_ROOT
set -euo pipefail
root="$1"
bash "$root/tests/layers/check_includes.sh" --marks "$root" |
  bash "$root/tests/support/generated_block.sh" "$root/docs/architecture.md" \
    '<!-- The include matrix, as tests/layers/check_includes.sh --marks draws it' \
    '<!-- end of the include matrix -->' \
    'ZDL_RENEW=1 ctest --test-dir build/native -R Layers.IncludeMatrix'
