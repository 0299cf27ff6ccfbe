#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Reads the hard pictures (dense codes at 1.5 to 4 pixels a module, cut
# quiet zones, strong JPEG compression, blur, rotation, slant, low contrast,
# light on dark) with zbarimg, with one plain zxing-cpp read and with ours,
# and times ours. Target: ours reads every picture either peer reads.
# With a second build folder of an earlier extractor (holding tripdoc-timeread),
# also compares the time of pictures the first read decodes (target: within
# 10 %) and gives the median time of the pictures that needed the retries.
# Usage: bench/extractor/hard.sh [BUILD_DIR] [EARLIER_BUILD_DIR]
#   (targets tripdoc-hardpictures, tripdoc-extract, tripdoc-timeread and zxing-plain built)
# Needs zbar-tools and python3. RUNS sets the timed runs per picture.
set -euo pipefail

build=${1:-build}
earlier=${2:-}
for tool in tripdoc-hardpictures tripdoc-extract tripdoc-timeread zxing-plain; do
    [ -x "$build/bin/$tool" ] || { echo "missing $build/bin/$tool: build it first" >&2; exit 2; }
done
if [ -n "$earlier" ] && [ ! -x "$earlier/bin/tripdoc-timeread" ]; then
    echo "missing $earlier/bin/tripdoc-timeread" >&2
    exit 2
fi
for tool in zbarimg python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (zbar-tools, python3)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$build/bin/tripdoc-hardpictures" "$work/hard"

python3 - "$build" "$earlier" "$work/hard" "${RUNS:-9}" <<'PY'
import os, statistics, subprocess, sys

build, earlier, folder, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
pictures = []
with open(os.path.join(folder, "pictures.tsv"), encoding="utf-8") as index:
    for line in index:
        name, payload = line.rstrip("\n").split("\t", 1)
        pictures.append((os.path.join(folder, name), payload))

def reads(command, payload):
    out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return payload in out.decode("utf-8", "replace").split("\n")

def timed(tools):
    # Each picture in turns by every tool, three times: the fastest round of
    # each counts, so that load from elsewhere hits all of them alike.
    times = [{} for _ in tools]
    for path, _ in pictures:
        for _ in range(3):
            for tool, table in zip(tools, times):
                out = subprocess.run([tool, runs, path], stdout=subprocess.PIPE, check=True).stdout.decode()
                ms = float(out.split("\t")[1])
                table[path] = min(table.get(path, ms), ms)
    return times

print("== reading")
print("%-46s %5s %6s %5s" % ("picture", "zbar", "zxing", "ours"))
counts = {"zbar": 0, "zxing": 0, "ours": 0, "union": 0}
missed, plain_read, ours_read = [], set(), set()
for path, payload in pictures:
    z = reads(["zbarimg", "-q", "--raw", path], payload)
    x = reads([os.path.join(build, "bin", "zxing-plain"), path], payload)
    o = reads([os.path.join(build, "bin", "tripdoc-extract"), path], payload)
    counts["zbar"] += z
    counts["zxing"] += x
    counts["ours"] += o
    counts["union"] += z or x
    if (z or x) and not o:
        missed.append(os.path.basename(path))
    if x:
        plain_read.add(path)
    if o:
        ours_read.add(path)
    print("%-46s %5s %6s %5s" % (os.path.basename(path), "yes" if z else "-", "yes" if x else "-", "yes" if o else "-"))
print("read of %d: zbarimg %d, zxing-cpp %d, either %d, ours %d -> %s" % (
    len(pictures), counts["zbar"], counts["zxing"], counts["union"], counts["ours"],
    "ok" if not missed else "MISSED " + " ".join(missed)))

print("== timing (in-process median of %s runs, fastest of three rounds, ms)" % runs)
tools = [os.path.join(build, "bin", "tripdoc-timeread")]
if earlier:
    tools.append(os.path.join(earlier, "bin", "tripdoc-timeread"))
timings = timed(tools)
ours = timings[0]
status = 1 if missed else 0
if earlier:
    before = timings[1]
    # The first read is one plain read: what the plain reader decodes, it decodes.
    first = [p for p, _ in pictures if p in plain_read]
    ratios = [ours[p] / before[p] for p in first]
    total = sum(ours[p] for p in first) / sum(before[p] for p in first)
    print("pictures the first read decodes (%d): ours %.2f ms, earlier %.2f ms (medians), total ratio %.3f, "
          "median ratio %.3f -> %s" % (len(first), statistics.median(ours[p] for p in first),
                                     statistics.median(before[p] for p in first), total,
                                     statistics.median(ratios), "ok" if total <= 1.10 else "MISSED"))
    if total > 1.10:
        status = 1
    earlier_read = {p for p, _ in pictures if subprocess.run(
        [os.path.join(earlier, "bin", "tripdoc-extract"), p], stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace").split("\n").count(dict(pictures)[p])}
    ladder = [p for p in ours_read if p not in earlier_read]
else:
    ladder = [p for p in ours_read if p not in plain_read]
if ladder:
    print("pictures that needed the retries (%d): median %.2f ms, slowest %.2f ms" % (
        len(ladder), statistics.median(ours[p] for p in ladder), max(ours[p] for p in ladder)))
unread = [p for p, _ in pictures if p not in ours_read]
if unread:
    print("pictures ours does not read (%d): median %.2f ms" % (len(unread), statistics.median(ours[p] for p in unread)))
sys.exit(status)
PY
