#!/usr/bin/env bash
# The built-in demo session's JSON timeline, checked line by line against the reviewed file.
#   check_demo_timeline.sh PENDANT_SIM EXPECTED
# With PENDANT_SIM_REGENERATE=1 (or --regenerate as a third argument) the expected file is
# rewritten from the simulator's output instead; review the difference before committing it.
set -euo pipefail
sim="$1"
expected="$2"
actual="$(mktemp)"
trap 'rm -f "$actual"' EXIT

"$sim" --json >"$actual"

if [ "${PENDANT_SIM_REGENERATE:-}" = 1 ] || [ "${3:-}" = --regenerate ]; then
  cp "$actual" "$expected"
  echo "regenerated $expected: review it with git diff before committing"
  exit 0
fi

if ! diff -u "$expected" "$actual"; then
  echo "the demo timeline differs from $expected (lines above: - expected, + now)" >&2
  exit 1
fi
echo "demo timeline: $(wc -l <"$expected") events as reviewed"
