#!/usr/bin/env bash
# Writes a Markdown document as one HTML page to standard output: converted by cmark-gfm (the
# CommonMark dialect with tables, as the repository shows the document), with the pictures it
# shows put into the page itself, so that the page shows them wherever it is copied. Raw HTML in
# the document is left out by the converter; the page runs no script and fetches nothing.
#   packaging/guide.sh docs/operator-guide.md "zdl_pendant 1.0.0" > operator-guide.html
set -euo pipefail

markdown="${1:?usage: $0 DOCUMENT.md TITLE}"
title="${2:?usage: $0 DOCUMENT.md TITLE}"
pictures=$(dirname "$markdown")

body=$(cmark-gfm --extension table "$markdown")
for picture in $(grep -o 'src="[A-Za-z0-9_-]*\.png"' <<<"$body" | sed 's/^src="//; s/"$//' | sort -u); do
  if [ ! -r "$pictures/$picture" ]; then
    echo "guide: $markdown shows $picture, which is not in $pictures" >&2
    exit 1
  fi
  body=${body//"src=\"$picture\""/"src=\"data:image/png;base64,$(base64 -w0 "$pictures/$picture")\""}
done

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
