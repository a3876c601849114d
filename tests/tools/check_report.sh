#!/usr/bin/env bash
# The session report in a real browser: the demo's report is one file that fetches and runs
# nothing, headless Chromium opens it without a console message (a page that breaks the rules is
# seen to produce them), and its keypad, its three plots and its timeline rows are there.
#   check_report.sh PENDANT_SIM [SCREENSHOT]
# With a second argument the report's first screen is saved there as a PNG (docs/ keeps one).
# Exits 77 (skipped) where Chromium is not installed.
set -euo pipefail
sim="$1"
shot="${2:-}"
browser="$(command -v chromium || true)"
[ -n "$browser" ] || { echo "chromium not installed: skipped"; exit 77; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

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
events="$("$sim" --json | grep -vc '"event":"\(keypad\|summary\)"')"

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
[ "$(grep -c '<svg class="plot"' "$dir/report.dom")" = 3 ] || fail "the report does not have its three plots"
grep -q '<svg class="keypad"' "$dir/report.dom" || fail "the report has no keypad picture"
for series in code X Y Z; do
  points="$(grep -o "data-series=\"$series\" points=\"[^\"]*\"" "$dir/report.dom" | head -1 | tr -cd ',' | wc -c)"
  [ "$points" -ge 10 ] || fail "the plot of $series has $points points"
done
rows="$(sed -n '/<table id="timeline">/,/<\/table>/p' "$dir/report.dom" | grep -c '<tr class=')"
[ "$rows" = "$events" ] || fail "the timeline table has $rows rows for $events events"

# The first screen as the browser draws it.
out="${shot:-$dir/report.png}"
run_browser --hide-scrollbars --window-size=1100,1250 --screenshot="$out" "file://$dir/report.html" >/dev/null 2>"$dir/shot.err" ||
  fail "chromium made no screenshot: $(tail -3 "$dir/shot.err")"
[ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the screenshot is no PNG"
[ "$(wc -c <"$out")" -gt 50000 ] || fail "the screenshot is nearly empty ($(wc -c <"$out") bytes)"
echo "report: opens in Chromium without console messages, keypad, 3 plots and $rows timeline rows"
