#!/usr/bin/env bash
# The operator's guide against the product.
#   check_guide.sh REPO messages   every message box the plug-in can show (dialogs/messages.h) is
#                                  in the guide's Messages, and every message there is one of
#                                  them; the same for the reasons a profile could not be written:
#                                  the lower-case sentences of the DLL's platform/, xml/ and
#                                  profile/ sources (a number put into one, as Windows' error, is
#                                  *n*) against the quoted reasons of the guide's table of reasons; a
#                                  text the operator does not see is in the guide only in quotes,
#                                  with why; and every message box of plugin/, dialogs/, profile/
#                                  shows a text of dialogs/messages.h
#   check_guide.sh REPO wiring     docs/wiring.svg is the picture packaging/wiring.sh draws from
#                                  the product's connections, and the guide and the README show
#                                  its table and the picture
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "${1:?usage: $0 REPO messages|wiring}" && pwd)"
what="${2:?usage: $0 REPO messages|wiring}"
guide="$repo/docs/operator-guide.md"
# shellcheck source=../support/check.sh
source "$here/../support/check.sh"

# The text of one section ("## NAME" up to the next "## ") of the guide.
section() { awk -v name="## $1" '$0 == name { inside = 1; next } /^## / { inside = 0 } inside' "$guide"; }

# same_set WHAT PRODUCT GUIDE: the two lists (one item a line) hold the same items.
same_set() {
  local missing extra
  missing=$(comm -23 <(sort -u <<<"$2") <(sort -u <<<"$3"))
  extra=$(comm -13 <(sort -u <<<"$2") <(sort -u <<<"$3"))
  [ -z "$missing$extra" ] && return 0
  [ -z "$missing" ] || { echo "the product's $1 that the guide does not list:"; sed 's/^/  /' <<<"$missing"; }
  [ -z "$extra" ] || { echo "$1 in the guide that the product cannot show:"; sed 's/^/  /' <<<"$extra"; }
  return 1
}

case "$what" in
  messages)
    # "shown|text" or "not_shown|text", one a constant of dialogs/messages.h; a line break in a
    # text is a space, the fields {file} and {reason} stay.
    product_boxes=$(awk '
      /^namespace not_shown/ { hidden = 1 } /\/\/ namespace not_shown/ { hidden = 0 }
      /inline constexpr const char\* k[A-Za-z]* =/ { collecting = 1; text = "" }
      collecting {
        line = $0
        while (match(line, /"([^"\\]|\\.)*"/)) { text = text substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH) }
        if ($0 ~ /;[[:space:]]*$/) {
          gsub(/\\n/, " ", text); gsub(/\\"/, "\"", text)
          print (hidden ? "not_shown" : "shown") "|" text
          collecting = 0
        }
      }' "$repo/dialogs/messages.h")
    shown=$(sed -n 's/^shown|//p' <<<"$product_boxes")
    not_shown=$(sed -n 's/^not_shown|//p' <<<"$product_boxes")
    messages=$(section Messages)
    # The guide's messages: each a paragraph in bold, its lines joined, *file* and *reason* the
    # fields.
    guide_boxes=$(awk '
      /^\*\*/ { collecting = 1; text = "" }
      collecting { text = text (text == "" ? "" : " ") $0 }
      collecting && /\*\*$/ { print substr(text, 3, length(text) - 4); collecting = 0 }' <<<"$messages" |
      sed 's/\*file\*/{file}/g; s/\*reason\*/{reason}/g')
    # The reasons: the lower-case sentences of the sources the DLL is built from.
    product_reasons=$(
      cd "$repo"
      for file in platform/*.h platform/*.cpp platform/win32/*.h platform/win32/*.cpp \
        platform/dialog_kit/*.h platform/dialog_kit/win32/*.cpp xml/*.h xml/*.cpp \
        profile/*.h profile/*.cpp; do
        sed 's@^\([^"]*\)//.*$@\1@' "$file" | tr '\n' ' ' |
          sed -E 's/" *\+ *[^"+]+ *\+ *"/*n*/g; s/" +"//g' | grep -oE '"([^"\\]|\\.)*"' |
          { grep -E '^"[a-z][^"]* ' || true; } | sed 's/^"//; s/"$//'
      done)
    # The guide's reasons: the quoted texts in the first column of the table after "| reason |".
    guide_reasons=$(awk '/^\| reason \|/ { table = 1; next } table && !/^\|/ { table = 0 } table && !/^\|---/' <<<"$messages" |
      awk -F' \\| ' '{ print substr($1, 3) }' | grep -oE '"[^"]*"' | sed 's/^"//; s/"$//')
    check "the guide's messages are the message boxes the plug-in shows ($(wc -l <<<"$shown"))" \
      same_set "message boxes" "$shown" "$guide_boxes"
    check "the guide's reasons are those the plug-in gives for a profile not written ($(wc -l <<<"$(sort -u <<<"$product_reasons")"))" \
      same_set reasons "$product_reasons" "$guide_reasons"
    joined=$(tr '\n' ' ' <<<"$messages")
    told_not_shown() {
      local text
      while IFS= read -r text; do
        [ -n "$text" ] || continue
        grep -qF "\"$text\"" <<<"$joined" || { echo "the guide does not say that \"$text\" is not shown"; return 1; }
      done <<<"$not_shown"
    }
    check "the texts the operator does not see are in the guide in quotes, with why" told_not_shown
    # A box shown with a text of its own would escape the table.
    boxes_from_the_table() {
      local calls
      calls=$(cd "$repo" && grep -rn --include='*.cpp' --include='*.h' 'ShowMessageBox(' plugin dialogs profile |
        grep -vE 'ShowMessageBox\((dialogs::)?messages::' || true)
      [ -z "$calls" ] || { echo "message boxes not shown from dialogs/messages.h:"; echo "$calls"; return 1; }
    }
    check "every message box of the plug-in shows a text of dialogs/messages.h" boxes_from_the_table
    ;;
  wiring)
    check "docs/wiring.svg is the picture of the product's connections (renew: bash packaging/wiring.sh --svg > docs/wiring.svg)" \
      equal "$(bash "$repo/packaging/wiring.sh" --svg)" "$(cat "$repo/docs/wiring.svg")"
    table=$(bash "$repo/packaging/wiring.sh" --table)
    # grep -F with a text of several lines finds each line: the lines are checked in order too.
    in_order() {
      local found
      found=$(grep -A "$(($(wc -l <<<"$table") - 1))" -xF -- "$(head -n 1 <<<"$table")" "$1")
      equal "$table" "$found"
    }
    check "the guide's wiring table is the product's" in_order "$guide"
    check "the README's wiring table is the product's" in_order "$repo/README.md"
    check "the guide shows the picture" grep -qF '](wiring.svg)' "$guide"
    check "the README shows the picture" grep -qF '](docs/wiring.svg)' "$repo/README.md"
    ;;
  *)
    echo "usage: $0 REPO messages|wiring" >&2
    exit 2
    ;;
esac
checks_done
