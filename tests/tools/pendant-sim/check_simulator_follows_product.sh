#!/usr/bin/env bash
# The simulator follows the product: a rule of the decoder changed in pendant/ alone changes what
# pendant-sim says, with no edit in tools/. In a scratch copy of this checkout (its files as git
# sees them, committed or not) pendant-sim is built once as it stands, then rebuilt for each
# one-line variant of pendant/ in turn, and run on a short session that shows the rule:
#   - keypad buttons admitted while the stick is off centre: the Ref X that came after the
#     stick's selection is no longer explained away, it is DoButton(1022);
#   - the repeat threshold 0: a held Ref X acts at every Update instead of once.
# A variant's line must be in the product exactly once as written, so that a moved line fails
# here instead of leaving a variant that changes nothing.
#   tests/tools/pendant-sim/check_simulator_follows_product.sh [WORK]   the copy in WORK (made anew; by
#                                                            default a temporary folder)
# ZDL_JOBS bounds the build's parallel jobs (else CMAKE_BUILD_PARALLEL_LEVEL, as scripts/test.sh
# sets it; else half the processors).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
# shellcheck source=../../support/check.sh
source "$repo/tests/support/check.sh"
if [ -n "${1:-}" ]; then
  dir="$(realpath -m "$1")"
  rm -rf "$dir"
  mkdir -p "$dir"
else
  scratch_dir simulator-variants
fi
processors="$(nproc 2>/dev/null || echo 2)"
jobs="${ZDL_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(((processors + 1) / 2))}}"
src="$dir/zdl_pendant"
build="$dir/build"
sim="$build/tools/pendant-sim/pendant-sim"

# The copy: the checkout's files as git sees them (tracked, and new ones not ignored), so that a
# change not yet committed is tested too; no build/ folder. (A file deleted but not yet committed
# is not copied.)
copy_checkout() {
  git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "$repo is not a git checkout"; return 1; }
  mkdir -p "$src"
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$src" -xf -
  [ -f "$src/pendant/decoder.cpp" ] && [ ! -e "$src/build" ]
}

# The build: pendant-sim and the plug-in it loads, nothing else; the native build's flags but no
# debug information, which only makes the build slower.
configure() {
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
    -DZDL_BUILD_TESTS=OFF -DZDL_BUILD_TOOLS=ON -DZDL_BUILD_BENCH=OFF -DZDL_BUILD_FUZZ=OFF \
    >"$dir/configure.log" 2>&1 || { tail -n 30 "$dir/configure.log"; return 1; }
}
build() {
  cmake --build "$build" --target pendant-sim -j "$jobs" >"$dir/build.log" 2>&1 ||
    { grep -E -A8 'error|FAILED' "$dir/build.log" | head -n 40; return 1; }
}
configure_and_build() {
  configure && build
}

# The sessions, and what pendant-sim says of them: the timeline's lines.
declare -A sessions=(
  # The stick pushed, centred, pushed again, then code 5 (Ref X) without the stick centred.
  [off_centre]='1s code 32\n1.03s code 0\n1.09s code 32\n1.3s code 5\n2s release\n'
  # Ref X held for four Update calls.
  [held]='0.5s press Ref X for 400ms\n'
)
timeline() { # NAME: the session's timeline into $dir/NAME.out
  printf '%b' "${sessions[$1]}" >"$dir/$1.txt"
  "$sim" "$dir/$1.txt" >"$dir/$1.full" 2>"$dir/$1.err" || { cat "$dir/$1.err"; return 1; }
  grep -E '^ +[0-9]+\.[0-9]{3} +[0-9]+ ' "$dir/$1.full" >"$dir/$1.out"
}
# The times of the DoButton(1022) Ref X lines, and the reason given for code 5.
ref_x_times() {
  sed -nE 's/^ +([0-9]+\.[0-9]{3}) +[0-9]+ +DoButton\(1022\)  Ref X$/\1/p' "$dir/$1.out" | paste -sd ' '
}
code_5_reason() {
  sed -nE 's/^ +[0-9.]+ +5 +nothing done with code 5 \(Ref X, lower page\): ([^,]*),.*/\1/p' "$dir/$1.out"
}

# What the unmodified product says.
says_as_product() {
  timeline off_centre && timeline held &&
    equal "it came after the stick's selection without the stick centred in between" \
      "$(code_5_reason off_centre)" &&
    equal "" "$(ref_x_times off_centre)" &&
    equal "0.500" "$(ref_x_times held)"
}

# variant FILE LINE NEW: the one line LINE of the copy's FILE (under pendant/) becomes NEW.
variant() {
  local file="$src/$1" found
  case "$1" in pendant/*) ;; *) echo "a variant is made in pendant/ only, not in $1"; return 1 ;; esac
  found="$(grep -cxF -- "$2" "$file" || true)"
  [ "$found" = 1 ] || { echo "$1 holds the line ${found} times, not once (has it moved?): $2"; return 1; }
  cp "$file" "$dir/original"
  OLD="$2" NEW="$3" awk '$0 == ENVIRON["OLD"] { print ENVIRON["NEW"]; next } { print }' \
    "$dir/original" >"$file"
  [ "$(diff "$dir/original" "$file" | grep -c '^[<>]')" = 2 ] || { echo "the variant of $1 did not apply"; return 1; }
  echo "$1" >"$dir/changed"
}
# The variant undone; the file gets a new time, so that the build takes it up again.
undo_variant() {
  cp "$dir/original" "$src/$(cat "$dir/changed")"
}

off_centre_admits_buttons() {
  timeline off_centre &&
    equal "" "$(code_5_reason off_centre)" &&
    equal "1.300" "$(ref_x_times off_centre)"
}
held_repeats() {
  timeline held &&
    equal "0.500 0.600 0.700 0.800" "$(ref_x_times held)"
}

require "a copy of the checkout" copy_checkout
require "pendant-sim built as the product stands ($jobs jobs)" configure_and_build
check "as the product stands: code 5 after the stick's selection is explained, a held Ref X acts once" says_as_product

require "variant: keypad buttons taken up while the stick is off centre" variant pendant/decoder.cpp \
  '    return action == CodeAction::kStick || action == CodeAction::kSlowStick ||' \
  '    return action == CodeAction::kButton || action == CodeAction::kStick || action == CodeAction::kSlowStick ||'
require "  pendant-sim rebuilt" build
check "  code 5 after the stick's selection: DoButton(1022) Ref X, no reason" off_centre_admits_buttons
undo_variant

require "variant: the repeat threshold 0" variant pendant/controller.h \
  'inline constexpr std::int32_t kRepeatThreshold = 4;' \
  'inline constexpr std::int32_t kRepeatThreshold = 0;'
require "  pendant-sim rebuilt" build
check "  a held Ref X: DoButton(1022) at every Update" held_repeats
checks_done
