#!/usr/bin/env bash
# The script syntax in the simulator's manual is the one --help prints: both come from the
# simulator's table of commands, and the manual's copy is regenerated, never edited by hand.
#   check_syntax_doc.sh PENDANT_SIM MANUAL
# With PENDANT_SIM_REGENERATE=1 the manual's syntax block is rewritten from --help instead;
# review the difference before committing it.
set -euo pipefail
sim="$1"
manual="$2"
begin='<!-- The script syntax, as pendant-sim --help prints it'
end='<!-- end of the script syntax -->'

# The syntax part of --help: from "Session script:" to the end.
syntax="$("$sim" --help | sed -n '/^Session script:/,$p')"
[ -n "$syntax" ] || { echo "FAIL: --help prints no script syntax" >&2; exit 1; }

if [ "${PENDANT_SIM_REGENERATE:-}" = 1 ]; then
  tmp="$(mktemp)"
  trap 'rm -f "$tmp"' EXIT
  SYNTAX="$syntax" awk -v begin="$begin" -v end="$end" '
    index($0, begin) == 1 { print; print "```text"; print ENVIRON["SYNTAX"]; print "```"; skip = 1; next }
    index($0, end) == 1 { skip = 0 }
    !skip { print }' "$manual" >"$tmp"
  cat "$tmp" >"$manual"
  echo "regenerated the script syntax in $manual: review it with git diff before committing"
  exit 0
fi

documented="$(awk -v begin="$begin" -v end="$end" '
  index($0, begin) == 1 { inside = 1; next }
  index($0, end) == 1 { inside = 0 }
  inside && !/^```/ { print }' "$manual")"
if [ "$documented" != "$syntax" ]; then
  echo "FAIL: the script syntax in $manual is not the one --help prints; regenerate it with" >&2
  echo "  PENDANT_SIM_REGENERATE=1 ctest --test-dir build/native -R pendant_sim_syntax_doc" >&2
  diff <(printf '%s\n' "$documented") <(printf '%s\n' "$syntax") >&2 || true
  exit 1
fi
