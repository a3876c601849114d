#!/usr/bin/env bash
# The include matrix in docs/architecture.md is the one the layer check draws from the includes
# themselves (check_includes.sh --marks: who includes whom, without the counts, which change with
# every include); it is regenerated, never edited by hand.
#   check_include_matrix.sh REPOSITORY_ROOT
# With ZDL_REGENERATE=1 the document's matrix is rewritten instead; review the difference before
# committing it.
set -euo pipefail
root="$1"
doc="$root/docs/architecture.md"
begin='<!-- The include matrix, as tests/layers/check_includes.sh --marks draws it'
end='<!-- end of the include matrix -->'

matrix="$(bash "$root/tests/layers/check_includes.sh" --marks "$root")"

if [ "${ZDL_REGENERATE:-}" = 1 ]; then
  tmp="$(mktemp)"
  trap 'rm -f "$tmp"' EXIT
  MATRIX="$matrix" awk -v begin="$begin" -v end="$end" '
    index($0, begin) == 1 { print; print "```text"; print ENVIRON["MATRIX"]; print "```"; skip = 1; next }
    index($0, end) == 1 { skip = 0 }
    !skip { print }' "$doc" >"$tmp"
  cat "$tmp" >"$doc"
  echo "regenerated the include matrix in $doc: review it with git diff before committing"
  exit 0
fi

documented="$(awk -v begin="$begin" -v end="$end" '
  index($0, begin) == 1 { inside = 1; next }
  index($0, end) == 1 { inside = 0 }
  inside && !/^```/ { print }' "$doc")"
if [ "$documented" != "$matrix" ]; then
  echo "FAIL: the include matrix in $doc is not the one the includes give; regenerate it with" >&2
  echo "  ZDL_REGENERATE=1 ctest --test-dir build/native -R Layers.IncludeMatrix" >&2
  diff <(printf '%s\n' "$documented") <(printf '%s\n' "$matrix") >&2 || true
  exit 1
fi
