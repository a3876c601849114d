#!/usr/bin/env bash
# The whole test run, from a fresh Debian 12 machine: installs what the build needs, then builds
# and tests the native build, the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs each fuzz target for a bounded time (FUZZ_SECONDS, default 60;
# 0 skips them), and tests the Windows DLL under wine.
#   scripts/test.sh            everything
#   scripts/test.sh native     the native builds and the fuzz targets only (no wine)
set -euo pipefail
cd "$(dirname "$0")/.."

what="${1:-all}"
jobs="$(nproc 2>/dev/null || echo 2)"

section() { printf '\n=== %s ===\n' "$*"; }

section "installing build dependencies"
if [ "$what" = native ]; then
  bash scripts/install-deps.sh native
else
  bash scripts/install-deps.sh all
fi

for preset in native native-asan; do
  section "$preset: configure, build, test"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

if [ "${FUZZ_SECONDS:-60}" != 0 ]; then
  section "fuzz: each target for ${FUZZ_SECONDS:-60} s"
  FUZZ_SECONDS="${FUZZ_SECONDS:-60}" bash scripts/fuzz.sh
fi

if [ "$what" != native ] && [ -f scripts/test-win32.sh ]; then
  section "win32: cross-build zdl_pendant.dll and test it under wine"
  bash scripts/test-win32.sh
fi

section "all tests passed"
