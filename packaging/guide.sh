#!/usr/bin/env bash
# Writes a Markdown document as one HTML page to standard output: converted by cmark-gfm (the
# CommonMark dialect with tables, as the repository shows the document), with the pictures it
# shows (PNG and SVG) put into the page itself, so that the page shows them wherever it is copied,
# and a table of contents before the first section, whose entries lead to the sections' anchors
# (each section's id made from its title). Raw HTML in the document is left out by the converter;
# the page runs no script and fetches nothing.
#   packaging/guide.sh docs/operator-guide.md "zdl_pendant 1.0.0" > operator-guide.html
set -euo pipefail

markdown="${1:?usage: $0 DOCUMENT.md TITLE}"
title="${2:?usage: $0 DOCUMENT.md TITLE}"
pictures=$(dirname "$markdown")

body=$(cmark-gfm --extension table "$markdown")
for picture in $(grep -oE 'src="[A-Za-z0-9_-]*\.(png|svg)"' <<<"$body" | sed 's/^src="//; s/"$//' | sort -u); do
  if [ ! -r "$pictures/$picture" ]; then
    echo "guide: $markdown shows $picture, which is not in $pictures" >&2
    exit 1
  fi
  case "$picture" in
    *.png) type=image/png ;;
    *.svg) type=image/svg+xml ;;
  esac
  body=${body//"src=\"$picture\""/"src=\"data:$type;base64,$(base64 -w0 "$pictures/$picture")\""}
done

# The sections: each <h2> and <h3> gets an id from its title (lower case, words joined by '-', as
# the repository's view of the document makes them), and the contents list the <h2> in order.
body=$(awk '
  function slug(title, s) {
    s = tolower(title); gsub(/<[^>]*>/, "", s); gsub(/&[a-z]+;/, "", s)
    gsub(/[^a-z0-9]+/, "-", s); gsub(/^-|-$/, "", s); return s
  }
  { lines[++n] = $0 }
  /^<h2>.*<\/h2>$/ { title = substr($0, 5, length($0) - 9); id = slug(title); ids[n] = id; titles[++t] = title; slugs[t] = id }
  /^<h3>.*<\/h3>$/ { ids[n] = slug(substr($0, 5, length($0) - 9)) }
  END {
    placed = 0
    for (i = 1; i <= n; i++) {
      if (i in ids) {
        if (!placed && lines[i] ~ /^<h2>/) {
          print "<nav>"
          print "<h2 id=\"contents\">Contents</h2>"
          print "<ol>"
          for (k = 1; k <= t; k++) print "<li><a href=\"#" slugs[k] "\">" titles[k] "</a></li>"
          print "</ol>"
          print "</nav>"
          placed = 1
        }
        print substr(lines[i], 1, 3) " id=\"" ids[i] "\">" substr(lines[i], 5)
      } else {
        print lines[i]
      }
    }
  }' <<<"$body")

cat <<EOF
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>$title: the operator's guide</title>
<style>
body { font-family: "Segoe UI", Tahoma, sans-serif; line-height: 1.45; max-width: 52em; margin: 2em auto; padding: 0 1em; color: #1b1b1b; }
h1, h2 { border-bottom: 1px solid #ccc; padding-bottom: .2em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: .3em .6em; text-align: left; vertical-align: top; }
th { background: #f0f0f0; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f4f4f4; }
pre { padding: .6em; overflow-x: auto; }
img { display: block; margin: 1em 0; border: 1px solid #ddd; }
</style>
</head>
<body>
$body
<p><small>$title</small></p>
</body>
</html>
EOF
