#!/usr/bin/env bash
# A block of a document that a program generates (the script syntax, the include matrix), kept
# the same as the program's output: the block stands between a line starting with BEGIN and one
# starting with END, in a text fence (or, with FENCE given empty, as it is: a Markdown table).
#   generated_block.sh DOCUMENT BEGIN END HOW_TO_RENEW [FENCE] < generated-text
# With ZDL_RENEW=1 the block is rewritten from the text instead; review the difference before
# committing it.
set -euo pipefail
doc="$1"
begin="$2"
end="$3"
renew="$4"
fence="${5-text}"
generated="$(cat)"
[ -n "$generated" ] || { echo "FAIL: nothing generated for $doc" >&2; exit 1; }
for marker in "$begin" "$end"; do
  awk -v marker="$marker" 'index($0, marker) == 1 { found = 1 } END { exit !found }' "$doc" ||
    { echo "FAIL: $doc has no line starting with: $marker" >&2; exit 1; }
done

if [ "${ZDL_RENEW:-}" = 1 ]; then
  tmp="$(mktemp)"
  trap 'rm -f "$tmp"' EXIT
  GENERATED="$generated" awk -v begin="$begin" -v end="$end" -v fence="$fence" '
    index($0, begin) == 1 {
      print
      if (fence != "") print "```" fence
      print ENVIRON["GENERATED"]
      if (fence != "") print "```"
      skip = 1
      next
    }
    index($0, end) == 1 { skip = 0 }
    !skip { print }' "$doc" >"$tmp"
  cat "$tmp" >"$doc"
  echo "renewed the generated block in $doc: review it with git diff before committing"
  exit 0
fi

documented="$(awk -v begin="$begin" -v end="$end" -v fence="$fence" '
  index($0, begin) == 1 { inside = 1; next }
  index($0, end) == 1 { inside = 0 }
  inside && !(fence != "" && /^```/) { print }' "$doc")"
if [ "$documented" != "$generated" ]; then
  echo "FAIL: the generated block in $doc is out of date; renew it with" >&2
  echo "  $renew" >&2
  diff <(printf '%s\n' "$documented") <(printf '%s\n' "$generated") >&2 || true
  exit 1
fi
