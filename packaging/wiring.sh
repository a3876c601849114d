#!/usr/bin/env bash
# The wiring of the pendant's six lines, drawn from the product's table of connections
# (pendant/connections.h, read through the C preprocessor, so that the rows are the ones the
# plug-in is built with): for each connection, which port and pin of the host carries which bit
# of the pendant's code.
#   packaging/wiring.sh --svg     the picture, as SVG (docs/wiring.svg is this, committed)
#   packaging/wiring.sh --table   the table of the operator's guide, as Markdown
# The test Guide.WiringIsTheProducts holds docs/wiring.svg and the guide's table to this output.
# To renew the picture: bash packaging/wiring.sh --svg > docs/wiring.svg
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
what="${1:---svg}"

# One line a connection: number|name|port,pin of bit 0|...|of bit 5
rows=$(printf '%s\n' '#include "pendant/connections.h"' \
  '#define ZDL_WIRING_ROW(number, name, width, ...) @ROW number|name|__VA_ARGS__' \
  'ZDL_CONNECTIONS(ZDL_WIRING_ROW)' |
  "${CPP:-cpp}" -P -I"$repo" - | tr '@' '\n' | sed -n 's/^ROW *//p' |
  sed -E 's/ *$//; s/"//g' |
  awk -F'|' '{ n = split($3, v, / *, */); line = $1 "|" $2; for (i = 1; i < n; i += 2) line = line "|" v[i] "," v[i + 1]; print line }')
[ -n "$rows" ] || { echo "wiring: no connection read from pendant/connections.h" >&2; exit 1; }

case "$what" in
  --table)
    printf '| bit |'
    while IFS='|' read -r _ name _; do printf ' "%s": port, pin |' "$name"; done <<<"$rows"
    printf '\n|---|'
    while IFS='|' read -r _; do printf -- '---|'; done <<<"$rows"
    printf '\n'
    for bit in 0 1 2 3 4 5; do
      printf '| %d |' "$bit"
      while IFS='|' read -r -a fields; do
        printf ' %s |' "${fields[bit + 2]/,/, }"
      done <<<"$rows"
      printf '\n'
    done
    ;;
  --svg)
    awk -F'|' '
      function esc(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); return s }
      { count++; name[count] = $2; for (b = 0; b < 6; b++) { split($(b + 3), pp, ","); port[count, b] = pp[1]; pin[count, b] = pp[2] } }
      END {
        row = 22; panel = 8 * row + 40; width = 560
        printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" font-family=\"Segoe UI, Tahoma, sans-serif\" font-size=\"13\">\n", width, count * panel + 10, width, count * panel + 10
        printf "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n"
        for (c = 1; c <= count; c++) {
          top = (c - 1) * panel + 10
          printf "<text x=\"10\" y=\"%d\" font-weight=\"bold\">Connection %d: %s</text>\n", top + 14, c - 1, esc(name[c])
          # The pendant: its six lines, bit 0 at the top.
          boxTop = top + 28
          printf "<rect x=\"10\" y=\"%d\" width=\"150\" height=\"%d\" fill=\"#eef3fa\" stroke=\"#34558b\"/>\n", boxTop, 7 * row
          printf "<text x=\"20\" y=\"%d\" font-weight=\"bold\">pendant</text>\n", boxTop + 16
          for (b = 0; b < 6; b++) {
            y[b] = boxTop + (b + 1) * row + 11
            printf "<text x=\"20\" y=\"%d\">bit %d</text>\n", y[b] + 4, b
            printf "<circle cx=\"160\" cy=\"%d\" r=\"3\" fill=\"#34558b\"/>\n", y[b]
          }
          # The host: one box a port, its pins in order.
          delete used; n = 0
          for (b = 0; b < 6; b++) used[port[c, b]] = 1
          np = 0; for (p in used) ports[++np] = p + 0
          for (i = 1; i <= np; i++) for (j = i + 1; j <= np; j++) if (ports[j] < ports[i]) { t = ports[i]; ports[i] = ports[j]; ports[j] = t }
          yy = boxTop
          for (i = 1; i <= np; i++) {
            p = ports[i]; nb = 0
            for (b = 0; b < 6; b++) if (port[c, b] == p) order[++nb] = b
            for (k = 1; k <= nb; k++) for (m = k + 1; m <= nb; m++) if (pin[c, order[m]] + 0 < pin[c, order[k]] + 0) { t = order[k]; order[k] = order[m]; order[m] = t }
            printf "<rect x=\"380\" y=\"%d\" width=\"170\" height=\"%d\" fill=\"#f4f4f4\" stroke=\"#555555\"/>\n", yy, (nb + 1) * row
            printf "<text x=\"390\" y=\"%d\" font-weight=\"bold\">host: port %d</text>\n", yy + 16, p
            for (k = 1; k <= nb; k++) {
              b = order[k]; py = yy + k * row + 11
              printf "<circle cx=\"380\" cy=\"%d\" r=\"3\" fill=\"#555555\"/>\n", py
              printf "<text x=\"390\" y=\"%d\">pin %d</text>\n", py + 4, pin[c, b]
              printf "<path d=\"M160 %d C270 %d 270 %d 380 %d\" fill=\"none\" stroke=\"#34558b\" stroke-width=\"1.5\"/>\n", y[b], y[b], py, py
            }
            yy += (nb + 1) * row + 6
          }
        }
        printf "</svg>\n"
      }' <<<"$rows"
    ;;
  *)
    echo "usage: $0 --svg|--table" >&2
    exit 2
    ;;
esac
