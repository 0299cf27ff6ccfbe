#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Times sanivo-inspect, what users run, against the tools they would otherwise
# reach for: pdftoppm + zbarimg for PDF documents, zbarimg for images. The
# documents carry a signed certificate; every one either side reads must be
# read by ours, and ours must also read the light-on-dark code.
# Usage: bench/extractor/run.sh [BUILD_DIR]
#   (targets sanivo-inspect and tripdoc-benchdocs built; tripdoc-extract is optional)
# Needs poppler-utils, zbar-tools and python3. RUNS sets the runs per command.
set -euo pipefail

build=${1:-build}
inspect="$build/bin/sanivo-inspect"
generate="$build/bin/tripdoc-benchdocs"
extract="$build/bin/tripdoc-extract"
for tool in "$inspect" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build sanivo-inspect and tripdoc-benchdocs first" >&2; exit 2; }
done
for tool in pdftoppm zbarimg python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (poppler-utils, zbar-tools, python3)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
docs="$work/docs"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$generate" "$docs"
expected=$(cat "$docs/expected.txt")

pipeline() { # the peer for PDF documents
    rm -rf "$work/pages" && mkdir "$work/pages"
    pdftoppm -r 150 -png "$1" "$work/pages/p" && zbarimg -q --raw "$work/pages"/p*.png
}
export -f pipeline
export work

peer_command() {
    case "$1" in
    *.pdf) echo "pipeline $1" ;;
    *) echo "zbarimg -q --raw $1" ;;
    esac
}

# The certificate texts sanivo-inspect reports, one a line.
inspected() {
    "$inspect" "$1" 2>/dev/null | python3 -c '
import base64, json, sys
for line in sys.stdin:
    if line.strip():
        print(base64.b64decode(json.loads(line)["properties"]["rawData"]).decode())'
}

# Targets: PDF import at most a quarter of the pipeline's time (a tenth for
# three pages), photos at most half of zbarimg's, small images no slower.
documents=("$docs"/*.pdf "$docs"/*.png "$docs"/*.jpg)

echo "== reading"
status=0
for f in "${documents[@]}"; do
    ours=$(inspected "$f" || true)
    peer=$(bash -c "$(peer_command "$f")" 2>/dev/null || true)
    plain=-
    if [ -x "$extract" ]; then
        plain=$([ "$("$extract" "$f" 2>/dev/null || true)" = "$expected" ] && echo yes || echo NO)
    fi
    printf '%-20s inspect: %-4s extract: %-4s peer: %s\n' "$(basename "$f")" \
        "$([ "$ours" = "$expected" ] && echo yes || echo NO)" "$plain" \
        "$([ "$peer" = "$expected" ] && echo yes || echo no)"
    [ "$ours" = "$expected" ] || status=1
done

echo "== timing (median wall time of ${RUNS:-21} runs, ms; ours and peer run in turns so load shifts hit both)"
python3 - "$inspect" "$work" "${RUNS:-21}" "${documents[@]}" <<'PY'
import os, statistics, subprocess, sys, time

inspect, work, runs, documents = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]

def target(name):
    if name == "three-pages.pdf":
        return 0.10
    if name.endswith(".pdf"):
        return 0.25
    if name.startswith("photo"):
        return 0.50
    return 1.00

def peer(path):
    if path.endswith(".pdf"):
        return ["bash", "-c", "pipeline " + path]
    return ["zbarimg", "-q", "--raw", path]

def elapsed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000

print("%-20s %10s %10s %8s %8s" % ("document", "ours_ms", "peer_ms", "ratio", "target"))
for path in documents:
    ours, theirs = [], []
    for i in range(runs + 2):
        a, b = elapsed([inspect, path]), elapsed(peer(path))
        if i >= 2:  # warm-up
            ours.append(a)
            theirs.append(b)
    o, t = statistics.median(ours), statistics.median(theirs)
    name = os.path.basename(path)
    ratio = o / t
    print("%-20s %10.1f %10.1f %8.3f %8.2f %s" % (name, o, t, ratio, target(name), "ok" if ratio <= target(name) else "MISSED"))
PY
exit $status
