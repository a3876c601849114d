#!/usr/bin/env bash
# The session report in a real browser: the demo's report is one file that fetches and runs
# nothing, headless Chromium opens it without a console message (a page that breaks the rules is
# seen to produce them), and its keypad, its plots and its timeline rows are there. Laid out in
# windows of 1280, 700 and 480 px, the demo's report and a crowded one of failing checks fit the
# window, no label is drawn under 9 px, and no label covers another, a trace or a line; the jogs have a readable plot of their
# own, each press on the code plot is named by its button, a failed check reads whole, and the
# report prints on A4.
#   check_report.sh PENDANT_SIM [SCREENSHOT]
# With a second argument the report's first screen is saved there as a PNG (docs/ keeps one).
# Exits 77 (skipped) where Chromium is not installed.
set -euo pipefail
sim="$1"
shot="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
browser="$(command -v chromium || true)"
[ -n "$browser" ] || { echo "chromium not installed: skipped"; exit 77; }
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

# A fresh profile of its own for each start; no sandbox only where Chromium refuses it (as root).
run_browser() {
  local profile
  profile="$(mktemp -d "$dir/profile.XXXXXX")"
  local sandbox=()
  [ "$(id -u)" != 0 ] || sandbox=(--no-sandbox)
  timeout 120 "$browser" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    "${sandbox[@]}" --user-data-dir="$profile" --enable-logging=stderr --v=0 "$@" </dev/null
}

"$sim" --report "$dir/report.html" >/dev/null || fail "pendant-sim --report failed"
"$sim" --json >"$dir/demo.jsonl"
events="$(grep -vc '"event":"\(keypad\|summary\)"' "$dir/demo.jsonl")"

# Self-contained: nothing to fetch, nothing to run.
! grep -qiE '<script|<link|<img|<iframe|src=|href=|url\(|@import' "$dir/report.html" ||
  fail "the report refers to something outside itself: $(grep -oiE '<script|<link|<img|<iframe|src=[^ ]*|href=[^ ]*|url\([^)]*|@import' "$dir/report.html" | head -3)"

# The browser tells a page's faults on its console: a page that breaks the rules is seen to.
cat >"$dir/faulty.html" <<'HTML'
<!DOCTYPE html><html><head><meta http-equiv="Content-Security-Policy" content="default-src 'none'"></head>
<body><img src="http://example.invalid/x.png"><p>faulty</p></body></html>
HTML
run_browser --dump-dom "file://$dir/faulty.html" >"$dir/faulty.dom" 2>"$dir/faulty.err" || fail "chromium did not open a page: $(tail -3 "$dir/faulty.err")"
grep -q ':CONSOLE' "$dir/faulty.err" || fail "chromium shows no console message for a faulty page: the check below would see nothing"

run_browser --dump-dom "file://$dir/report.html" >"$dir/report.dom" 2>"$dir/report.err" || fail "chromium did not open the report: $(tail -3 "$dir/report.err")"
! grep ':CONSOLE' "$dir/report.err" || fail "the report gives console messages (above)"
# The code, the positions, all velocities, and the jogs at their own scale (the demo's rapid
# moves are ten times its fastest jog).
[ "$(grep -c '<svg class="plot" id="plot-[a-z]*"' "$dir/report.dom")" = 4 ] || fail "the report does not have its four plots"
# Each drawn for the wide, the middle and the narrow window, the style showing one.
for r in mid narrow; do
  [ "$(grep -c "<svg class=\"plot\" id=\"plot-[a-z]*-$r\"" "$dir/report.dom")" = 4 ] || fail "the report does not have its four plots for a $r window"
done
grep -q '<svg class="plot" id="plot-jog"' "$dir/report.dom" || fail "the jogs have no plot of their own"
[ "$(grep -c '<svg class="keypad-page"' "$dir/report.dom")" = 2 ] || fail "the report has no picture of both keypad pages"
for series in code X Y Z; do
  points="$(grep -o "data-series=\"$series\" points=\"[^\"]*\"" "$dir/report.dom" | sed -n 1p | tr -cd ',' | wc -c)"
  [ "$points" -ge 10 ] || fail "the plot of $series has $points points"
done
rows="$(sed -n '/<table id="timeline">/,/<\/table>/p' "$dir/report.dom" | grep -c '<tr class=')"
[ "$rows" = "$events" ] || fail "the timeline table has $rows rows for $events events"

# Each press, push and step of the demo named on the code plot by its button, as the script
# names it; only presses too close to the one after them for a label of their own are left off.
code_plot="$(sed -n '/<svg class="plot" id="plot-code"/,/<\/svg>/p' "$dir/report.dom")"
for name in "Ref X" "Load Material" "Ref XY upper" "Output 2 upper" "flag on" "Run" "Reset" \
  "stick 2- slow" "stick 3+" "step 3-" "Ref Z upper"; do
  grep -qF ">$name</text>" <<<"$code_plot" || fail "the code plot does not name '$name'"
done
pushes="$(grep '"event":"pendant"' "$dir/demo.jsonl" | grep -v '"action":"deflected"' | grep -c '"code":[1-9]')"
named="$(grep -c 'class="name"' <<<"$code_plot" || true)"
# The wide rendering's note comes first.
left_off="$(grep -o '[0-9]* press\(es\)\? \(is\|are\) not named' "$dir/report.dom" | sed -n 1p | grep -o '^[0-9]*' || echo 0)"
[ "$((named + left_off))" = "$pushes" ] || fail "the code plot names $named and leaves off $left_off of $pushes presses"
[ "$left_off" -le 1 ] || fail "the code plot leaves $left_off presses unnamed"

# A crowded session: a soft limit, a refused line, a failed check and the jog timer's end close
# together, and failed checks that saw more than a line of the terminal holds.
cat >"$dir/crowded.txt" <<'SCRIPT'
0.2s  position X 0
      limit X 0 0.3
0.3s  stick 1+ 31 for 500ms   # X runs into the limit
0.9s  step 1+ for 100ms       # a line beyond it: refused
1s    expect no stop          # the release asked all six axes to stop
1.1s  stick 1- 16
1.2s  host pause for 1s       # the jog timer gives up
2.5s  expect no jog
      centre
3s    end
SCRIPT
"$sim" --report "$dir/crowded.html" "$dir/crowded.txt" >"$dir/crowded.out" 2>&1 && fail "the crowded session's checks passed"
checks="$(sed -n '/<table id="checks">/,/<\/table>/p' "$dir/crowded.html")"
! grep -q '\.\.\.\|and [0-9]* more' <<<"$checks" || fail "the report cuts a failed check short: $(grep -o '[^>]*\(\.\.\.\|and [0-9]* more\)[^<]*' <<<"$checks" | head -1)"
for axis in X Y Z A B C; do
  grep -q "expect no stop: FAILED: .*$axis stop request" <<<"$checks" || fail "the failed check does not list $axis's stop request"
done
jog_start="$(grep -o 'X jog starts, direction - ([^)]*)' "$dir/crowded.out" | head -1)"
[ -n "$jog_start" ] || fail "the crowded session has no jog start: $(tail -5 "$dir/crowded.out")"
grep -qF "expect no jog: FAILED: from 1 s (the expect lines then) to 2.5 s, there was one jog start: $jog_start" <<<"$checks" || fail "the failed check does not show '$jog_start' whole"
for mark in "soft limit" "line refused" "check failed" "jog timer stopped"; do
  grep -q "class=\"mark\"[^>]*>$mark</text>" "$dir/crowded.html" || fail "the crowded report does not label '$mark'"
done

# Laid out by the browser: the measuring script in a copy of the report (the report runs none).
measure() {
  local report="$1" width="$2"
  {
    sed -e '/Content-Security-Policy/d' -e '/^<\/body>$/d' -e '/^<\/html>$/d' "$report"
    printf '<script>\n'
    cat "$here/report_measure.js"
    printf '</script>\n</body>\n</html>\n'
  } >"$dir/measure.html"
  run_browser --window-size="$width,1000" --dump-dom "file://$dir/measure.html" >"$dir/measure.dom" 2>"$dir/measure.err" ||
    fail "chromium did not open the report at $width px: $(tail -3 "$dir/measure.err")"
  local found
  found="$(sed -n '/<pre id="measured">/,/<\/pre>/p' "$dir/measure.dom" | sed -e 's/<[^>]*>//g')"
  [ -n "$found" ] || fail "the measuring script did not run at $width px: $(tail -3 "$dir/measure.err")"
  [ "$found" = ok ] || fail "$(basename "$report") at $width px:"$'\n'"$found"
}
for width in 1280 700 480; do
  measure "$dir/report.html" "$width"
  measure "$dir/crowded.html" "$width"
done

# Printed, the report's pages are A4 (595 x 842 points), not the browser's own Letter.
run_browser --no-pdf-header-footer --print-to-pdf="$dir/report.pdf" "file://$dir/report.html" >/dev/null 2>"$dir/pdf.err" ||
  fail "chromium did not print the report: $(tail -3 "$dir/pdf.err")"
boxes="$(grep -ao '/MediaBox \[[^]]*\]' "$dir/report.pdf" | sort -u)"
[ -n "$boxes" ] && ! grep -qv '/MediaBox \[0 0 59[45]\.[0-9]* 84[12]\.[0-9]*\]' <<<"$boxes" ||
  fail "the printed report's pages are not A4: $boxes"

# The first screen as the browser draws it.
out="${shot:-$dir/report.png}"
run_browser --hide-scrollbars --window-size=1100,1250 --screenshot="$out" "file://$dir/report.html" >/dev/null 2>"$dir/shot.err" ||
  fail "chromium made no screenshot: $(tail -3 "$dir/shot.err")"
[ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the screenshot is no PNG"
[ "$(wc -c <"$out")" -gt 50000 ] || fail "the screenshot is nearly empty ($(wc -c <"$out") bytes)"
echo "report: opens in Chromium without console messages, keypad, 4 plots and $rows timeline rows; fits 1280, 700 and 480 px with no label under 9 px or over another; prints on A4"
