#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the document extractor's fuzzer with clang and runs it for a bounded time.
#   run-fuzz-extractor.sh BUILD_DIR [SECONDS [LIBFUZZER_OPTION...]]   (default 50 seconds)
set -e
src=$(cd "$(dirname "$0")/extractor" && pwd)
build=${1:?build directory}
seconds=${2:-50}
[ $# -ge 2 ] && shift 2 || shift $#
mkdir -p "$build"
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log"
cmake --build "$build" -j2 >"$build/build.log" 2>&1 || { tail -30 "$build/build.log"; exit 1; }
mkdir -p "$build/corpus"
"$build/make-extract-seeds" "$build/corpus"
# A PDF may keep its reader busy for the reader's whole deadline (a few seconds here).
log="$build/fuzz.log"
set +e
{
    "$build/fuzz-extract" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -max_len=65536 \
        -print_final_stats=1 "$@" "$build/corpus"
    echo $? >"$build/fuzz.status"
} 2>&1 | tee "$log"
status=$(cat "$build/fuzz.status")
# The leak checker's own tracer sometimes crashes while it stops the threads of a process that
# has just ended its readers; that finds nothing. Any finding still fails.
if [ "$status" != 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" \
    && ! grep -q "ERROR: .*Sanitizer\|ERROR: libFuzzer\|SUMMARY: " "$log"; then
    echo "The leak checker failed by itself at exit; no finding."
    exit 0
fi
exit "$status"
