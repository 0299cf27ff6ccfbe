#!/bin/bash
# Times sanivo-inspect, what users run, against the tools they would otherwise
# reach for: pdftoppm + zbarimg for PDF documents, zbarimg for images. The
# documents carry a signed certificate; every one either side reads must be
# read by ours, and ours must also read the light-on-dark code.
# Usage: bench/extractor/run.sh [BUILD_DIR]
#   (targets sanivo-inspect and tripdoc-benchdocs built; tripdoc-extract is optional)
# Needs poppler-utils, zbar-tools and python3; hyperfine when installed. RUNS sets the runs per command.
set -euo pipefail

build=${1:-build}
inspect="$build/bin/sanivo-inspect"
generate="$build/bin/tripdoc-benchdocs"
extract="$build/bin/tripdoc-extract"
for tool in "$inspect" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build sanivo-inspect and tripdoc-benchdocs first" >&2; exit 2; }
done
for tool in pdftoppm zbarimg python3 bc; do
    command -v "$tool" >/dev/null || { echo "missing $tool (poppler-utils, zbar-tools, python3, bc)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
docs="$work/docs"
QT_QPA_PLATFORM=offscreen "$generate" "$docs"
expected=$(cat "$docs/expected.txt")
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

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

# Ratio each document must stay within: PDF import a quarter of the pipeline
# (a tenth for three pages), photos half of zbarimg, small images no slower.
target() {
    case "$(basename "$1")" in
    three-pages.pdf) echo 0.10 ;;
    *.pdf) echo 0.25 ;;
    photo*) echo 0.50 ;;
    *) echo 1.00 ;;
    esac
}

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

echo "== timing (median wall time, ms)"
time_ms() {
    if command -v hyperfine >/dev/null; then
        hyperfine -N -i -w 2 -r "${RUNS:-15}" --export-json "$work/t.json" "$1" >/dev/null 2>&1 ||
            hyperfine -i -w 2 -r "${RUNS:-15}" --export-json "$work/t.json" "$1" >/dev/null 2>&1
        python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$work/t.json"
    else
        local runs=${RUNS:-15} start end
        start=$(date +%s%N)
        for _ in $(seq "$runs"); do bash -c "$1" >/dev/null 2>&1 || true; done
        end=$(date +%s%N)
        echo "scale=1; ($end - $start) / $runs / 1000000" | bc
    fi
}
printf '%-20s %10s %10s %8s %8s\n' document ours_ms peer_ms ratio target
for f in "${documents[@]}"; do
    ours=$(time_ms "$inspect $f")
    case "$f" in
    *.pdf) peer=$(time_ms "bash -c 'pipeline $f'") ;;
    *) peer=$(time_ms "zbarimg -q --raw $f") ;;
    esac
    ratio=$(echo "scale=3; $ours / $peer" | bc)
    goal=$(target "$f")
    verdict=ok
    [ "$(echo "$ratio <= $goal" | bc)" = 1 ] || verdict=MISSED
    printf '%-20s %10s %10s %8s %8s %s\n' "$(basename "$f")" "$ours" "$peer" "$ratio" "$goal" "$verdict"
done
exit $status
