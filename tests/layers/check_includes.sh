#!/usr/bin/env bash
# The layers of the product, bottom to top: platform; xml and host (which do not include each
# other); pendant; then profile (on pendant and xml) and dialogs (on pendant), which do not include
# each other; then plugin. A file includes only from its own layer and the layers it is built on;
# the product includes nothing of tools, tests, bench or fuzz; only a backend itself (sim/ or
# win32/, of the platform's services or of its dialog kit, and the DLL's own Windows start-up code)
# includes a backend's headers; and the platform's services do not include its dialog kit, which
# is built on them. Prints each include against that order and fails if there is one.
#   check_includes.sh [REPOSITORY_ROOT]
#   check_includes.sh --edges [REPOSITORY_ROOT]   the layers' picture: who includes whom, how often
#   check_includes.sh --marks [REPOSITORY_ROOT]   the same picture with a mark for "includes"
set -euo pipefail
edges=0
marks=0
if [ "${1:-}" = --edges ] || [ "${1:-}" = --marks ]; then
  edges=1
  [ "$1" = --marks ] && marks=1
  shift
fi
root="${1:-$(dirname "$0")/../..}"
cd "$root"

# The layers a layer is built on, all the way down (cmake/layers.cmake links the same).
layers=(platform xml host pendant profile dialogs plugin)
below() {
  case "$1" in
    platform) echo "" ;;
    xml | host) echo "platform" ;;
    pendant) echo "platform host" ;;
    profile) echo "platform xml host pendant" ;;
    dialogs) echo "platform host pendant" ;;
    plugin) echo "platform xml host pendant profile dialogs" ;;
    *) echo "-" ;;
  esac
}
is_layer() { [ "$(below "$1")" != "-" ]; }
builds_on() { [[ " $(below "$1") " == *" $2 "* ]]; }

bad=0
seen=()
complain() {
  [ "$edges" = 1 ] || printf '%s: includes %s (%s)\n' "$1" "$2" "$3"
  bad=1
}

while IFS= read -r file; do
  layer="${file%%/*}"
  while IFS= read -r included; do
    target="${included%%/*}"
    [ "$target" != "$included" ] || continue  # a system header or a file beside it
    ! is_layer "$target" || [ "$target" = "$layer" ] || seen+=("$layer -> $target")
    case "$included" in
      platform/sim/* | platform/win32/* | platform/dialog_kit/sim/* | platform/dialog_kit/win32/*)
        backend="${included#platform/}"
        backend="${backend#dialog_kit/}"
        backend="${backend%%/*}"
        case "$file" in
          platform/"$backend"/* | platform/dialog_kit/"$backend"/* | plugin/"$backend"/*) ;;
          *) complain "$file" "$included" "a platform backend is reached only through platform/" ;;
        esac
        continue
        ;;
      platform/dialog_kit/*)
        case "$file" in
          platform/*/*) ;;
          platform/*)
            complain "$file" "$included" "the platform's services do not include its dialog kit"
            ;;
        esac
        ;;
    esac
    if ! is_layer "$target"; then
      [ -d "$target" ] || continue  # not a folder of the repository
      complain "$file" "$included" "the product does not include $target/"
    elif [ "$target" = "$layer" ] || builds_on "$layer" "$target"; then
      :
    elif builds_on "$target" "$layer"; then
      complain "$file" "$included" "$target/ lies above $layer/"
    else
      complain "$file" "$included" "$layer/ and $target/ do not include each other"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "${layers[@]}" -type f \
           \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' -o -name '*.rc' -o -name '*.in' \) | sort)

if [ "$edges" = 1 ]; then
  # One row a layer, from the bottom; a number is how many includes that row makes into the
  # layer of its column. All of them lie left of the diagonal when the layers hold.
  printf '%-10s' "includes"
  printf '%9s' "${layers[@]}"
  printf '\n'
  for from in "${layers[@]}"; do
    printf '%-10s' "$from"
    for to in "${layers[@]}"; do
      if [ "$from" = "$to" ]; then
        printf '%9s' '\'
        continue
      fi
      n=0
      for edge in "${seen[@]}"; do
        [ "$edge" = "$from -> $to" ] && n=$((n + 1))
      done
      if [ "$n" = 0 ]; then
        printf '%9s' '.'
      elif [ "$marks" = 1 ]; then
        printf '%9s' 'x'
      else
        printf '%9d' "$n"
      fi
    done
    printf '\n'
  done
  exit 0
fi
if [ "$bad" = 0 ]; then
  echo "every include follows the layer order"
fi
exit "$bad"
