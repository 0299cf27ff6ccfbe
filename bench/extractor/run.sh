#!/bin/bash
# Times in-process document extraction against pdftoppm + zbarimg (PDF) and
# zbarimg (images) on generated documents, and checks that every code either
# side reads is read by ours.
# Usage: bench/extractor/run.sh [BUILD_DIR]   (targets tripdoc-extract and tripdoc-benchdocs built)
set -euo pipefail

build=${1:-build}
extract="$build/bin/tripdoc-extract"
generate="$build/bin/tripdoc-benchdocs"
for tool in "$extract" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build tripdoc-extract and tripdoc-benchdocs first" >&2; exit 2; }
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

echo "== reading"
status=0
for f in "$docs"/*.pdf "$docs"/*.png "$docs"/*.jpg; do
    ours=$("$extract" "$f" 2>/dev/null || true)
    peer=$(bash -c "$(peer_command "$f")" 2>/dev/null || true)
    printf '%-20s ours: %-4s peer: %s\n' "$(basename "$f")" \
        "$([ "$ours" = "$expected" ] && echo yes || echo NO)" "$([ "$peer" = "$expected" ] && echo yes || echo no)"
    [ "$ours" = "$expected" ] || status=1
done

echo "== timing"
time_ms() { # median wall time of a command in milliseconds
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
printf '%-20s %10s %10s %8s\n' document ours_ms peer_ms ratio
for f in "$docs"/*.pdf "$docs"/*.png "$docs"/*.jpg; do
    ours=$(time_ms "$extract $f")
    case "$f" in
    *.pdf) peer=$(time_ms "bash -c 'pipeline $f'") ;;
    *) peer=$(time_ms "zbarimg -q --raw $f") ;;
    esac
    printf '%-20s %10s %10s %8s\n' "$(basename "$f")" "$ours" "$peer" "$(echo "scale=3; $ours / $peer" | bc)"
done
exit $status
