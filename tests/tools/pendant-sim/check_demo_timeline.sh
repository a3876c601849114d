#!/usr/bin/env bash
# The built-in demo session: its own expect lines pass (exit status 0), and its JSON timeline is
# the reviewed file's, line by line (pendant-sim --check), made as the file records (the rate,
# the plug-in's version, the built-in profile's digest).
#   check_demo_timeline.sh PENDANT_SIM EXPECTED
# With PENDANT_SIM_REGENERATE=1 (or --regenerate as a third argument) the expected file is
# rewritten from the simulator's output instead; review the difference before committing it.
set -euo pipefail
sim="$1"
expected="$2"

if [ "${PENDANT_SIM_REGENERATE:-}" = 1 ] || [ "${3:-}" = --regenerate ]; then
  # What it is made with, as --update records it, then the timeline with its script lines, which
  # --check leaves aside, for the review.
  # shellcheck source=../../support/check.sh
  source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
  scratch_dir
  "$sim" --update "$dir/made.jsonl" >/dev/null 2>&1
  { head -n 1 "$dir/made.jsonl"; "$sim" --json; } >"$expected"
  echo "regenerated $expected: review it with git diff before committing"
  exit 0
fi

if ! "$sim" --json --check "$expected" >/dev/null; then
  echo "the demo timeline differs from $expected, or one of its checks failed (above)" >&2
  exit 1
fi
