#!/usr/bin/env bash
# Runs the dialog tests of the Windows build on their own (the tests labelled "gui"), in a
# private wine prefix with a private virtual display, and turns the pictures they take of the
# dialogs into PNG files in build/win32/screenshots (the build folder's).
#   scripts/test-win32-gui.sh                  the dialog tests and their pictures
#   scripts/test-win32-gui.sh --update-docs    the same, then the pictures replace those in docs/
#   scripts/test-win32-gui.sh --convert DIR    only turn the pictures in DIR into PNG files
# Extra arguments go to ctest. ZDL_WIN32_BUILD_DIR builds elsewhere than build/win32.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The BMP pictures the tests wrote become PNG files, without time stamps, so that an unchanged
# dialog gives an unchanged file.
convert_shots() {
  local dir=$1 shot
  command -v convert >/dev/null 2>&1 || { echo "test-win32-gui: no ImageMagick, pictures left as BMP" >&2; return 0; }
  for shot in "$dir"/*.bmp; do
    [ -e "$shot" ] || continue
    convert "$shot" -strip "${shot%.bmp}.png"
    rm -f "$shot"
  done
}

if [ "${1:-}" = --convert ]; then
  convert_shots "${2:?usage: $0 --convert DIR}"
  exit 0
fi
update_docs=0
if [ "${1:-}" = --update-docs ]; then
  update_docs=1
  shift
fi

build_dir=${ZDL_WIN32_BUILD_DIR:-build/win32}
# The cross compilers, wine and Debian's pugixml source (in build/deps/) first; quick when there.
bash scripts/install-deps.sh win32
mkdir -p "$(dirname "$build_dir")"
(
  flock 9
  cmake --preset win32 -B "$build_dir"
  cmake --build "$build_dir"
) 9>"$build_dir.lock"
# shellcheck source=wine-env.sh
source scripts/wine-env.sh
export ZDL_SCREENSHOT_DIR="$PWD/$build_dir/screenshots"
rm -rf "$ZDL_SCREENSHOT_DIR"
mkdir -p "$ZDL_SCREENSHOT_DIR"
ctest --test-dir "$build_dir" -L gui --output-on-failure --no-tests=error --timeout 120 "$@"
convert_shots "$ZDL_SCREENSHOT_DIR"
if [ "$update_docs" = 1 ]; then
  mkdir -p docs
  cp "$ZDL_SCREENSHOT_DIR"/*.png docs/
  echo "test-win32-gui: docs/ has the new pictures:" "$(cd "$ZDL_SCREENSHOT_DIR" && ls ./*.png)"
fi
