#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# The figures behind the PDF reader's time limit: how long the reader takes on the
# longest legitimate document (a 200-page scan, the code on its last page), on
# all processors and on one, and how long sanivo-inspect takes on 50 small
# hostile documents that keep a reader busy until it is stopped.
# Usage: bench/extractor/limits.sh [BUILD_DIR]  (targets sanivo-inspect and tripdoc-benchdocs built)
set -euo pipefail

build=${1:-build}
reader="$build/libexec/sanivo/sanivo-pdf-reader"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/tripdoc-benchdocs" "$work" --limits 2>/dev/null

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >"$work/out" 2>/dev/null || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

scan="$work/limits/scan-200-pages.pdf"
echo "200-page scan, all processors: $(seconds "$reader" <"$scan") s, codes: $(grep -c 'HC1:' "$work/out")"
echo "200-page scan, one processor:  $(seconds taskset -c 0 "$reader" <"$scan") s, codes: $(grep -c 'HC1:' "$work/out")"

mkdir "$work/hostile"
for i in $(seq -w 1 50); do
    cp "$work/limits/hostile-image.pdf" "$work/hostile/h$i.pdf"
done
echo "sanivo-inspect on 50 hostile PDFs: $(seconds "$build/bin/sanivo-inspect" "$work"/hostile/*.pdf) s"
