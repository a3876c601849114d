#!/usr/bin/env bash
# The project's C++ sources as the repository's .clang-format lays them out: clang-format
# --dry-run -Werror on every tracked .h and .cpp file. Prints each place that differs.
#   check_format.sh CLANG_FORMAT REPOSITORY_ROOT
# Exits 77 (skipped) where clang-format is missing.
set -euo pipefail
clang_format="$1"
cd "$2"
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "clang-format is not installed"
  exit 77
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.h' '*.cpp')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
fi
"$clang_format" --dry-run -Werror "${files[@]}"
echo "${#files[@]} files as .clang-format lays them out"
