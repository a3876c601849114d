#!/usr/bin/env bash
# Builds a layer's link check that must fail, and passes when the linker refused it for a symbol
# of a layer above, not for any other reason.
#   check_link_order.sh CMAKE BUILD_DIR LINK_CHECK_TARGET
set -uo pipefail
cmake="$1"
build="$2"
target="$3"
if output=$("$cmake" --build "$build" --target "$target" 2>&1); then
  echo "the link check $target linked, though its layer calls into a layer above"
  exit 1
fi
if ! grep -q "undefined reference to .profile::LoadSettings" <<<"$output"; then
  echo "the link check $target failed, but not for the call into the profile layer:"
  tail -n 20 <<<"$output"
  exit 1
fi
echo "the linker refused $target: $(grep -m1 'undefined reference' <<<"$output")"
