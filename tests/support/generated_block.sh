#!/usr/bin/env bash
# A block of a document that a program generates (the script syntax, the include matrix), kept
# the same as the program's output: the block stands between a line starting with BEGIN and one
# starting with END, in a text fence.
#   generated_block.sh DOCUMENT BEGIN END HOW_TO_RENEW < generated-text
# With ZDL_RENEW=1 the block is rewritten from the text instead; review the difference before
# committing it.
set -euo pipefail
doc="$1"
begin="$2"
end="$3"
renew="$4"
generated="$(cat)"
[ -n "$generated" ] || { echo "FAIL: nothing generated for $doc" >&2; exit 1; }

if [ "${ZDL_RENEW:-}" = 1 ]; then
  tmp="$(mktemp)"
  trap 'rm -f "$tmp"' EXIT
  GENERATED="$generated" awk -v begin="$begin" -v end="$end" '
    index($0, begin) == 1 { print; print "```text"; print ENVIRON["GENERATED"]; print "```"; skip = 1; next }
    index($0, end) == 1 { skip = 0 }
    !skip { print }' "$doc" >"$tmp"
  cat "$tmp" >"$doc"
  echo "renewed the generated block in $doc: review it with git diff before committing"
  exit 0
fi

documented="$(awk -v begin="$begin" -v end="$end" '
  index($0, begin) == 1 { inside = 1; next }
  index($0, end) == 1 { inside = 0 }
  inside && !/^```/ { print }' "$doc")"
if [ "$documented" != "$generated" ]; then
  echo "FAIL: the generated block in $doc is out of date; renew it with" >&2
  echo "  $renew" >&2
  diff <(printf '%s\n' "$documented") <(printf '%s\n' "$generated") >&2 || true
  exit 1
fi
