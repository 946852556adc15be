#!/usr/bin/env bash
# Prints the user manual, docs/Vantrel_Manual.md, to a PDF: the Markdown becomes a print-ready
# HTML page (viewer/scripts/manual.mjs) and headless Chromium prints it. The PDF carries its
# creation time, so it is made when packaging rather than committed.
# Usage: tools/manual-pdf.sh <output.pdf>
# Needs Node.js 20 with npm and Debian's chromium (tools/deps.sh viewer).
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: tools/manual-pdf.sh <output.pdf>" >&2
  exit 1
fi
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
for tool in node npm chromium; do
  if ! command -v "$tool" >/dev/null; then
    echo "manual-pdf: $tool is needed to print the manual (tools/deps.sh viewer)" >&2
    exit 1
  fi
done
# The Markdown renderer is a development package of viewer/; install the locked set once.
if [[ ! -f viewer/node_modules/markdown-it/package.json || ! -f viewer/node_modules/github-slugger/package.json ]]; then
  (cd viewer && npm ci --no-audit --no-fund --loglevel=error)
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
node viewer/scripts/manual.mjs docs/Vantrel_Manual.md "$tmp/manual.html"
mkdir -p "$(dirname "$out")"
rm -f "$out"
# A profile of its own, no network, no first-run pages; the document outline gives the PDF
# bookmarks for the headings.
if ! timeout 180 chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
  --disable-component-update --no-first-run --user-data-dir="$tmp/profile" \
  --no-pdf-header-footer --generate-pdf-document-outline --print-to-pdf="$out" \
  "file://$tmp/manual.html" >"$tmp/chromium.log" 2>&1 || [[ "$(head -c 5 "$out" 2>/dev/null)" != "%PDF-" ]]; then
  cat "$tmp/chromium.log" >&2
  echo "manual-pdf: Chromium did not print $out" >&2
  exit 1
fi
echo "manual: $out"
