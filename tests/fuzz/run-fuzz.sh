#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the parser's fuzzer with clang and runs it for a bounded time.
#   run-fuzz.sh BUILD_DIR [SECONDS]   (default 50 seconds; CXX picks the compiler)
set -e
src=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
seconds=${2:-50}
mkdir -p "$build"
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log"
cmake --build "$build" -j2 >"$build/build.log" 2>&1 || { tail -30 "$build/build.log"; exit 1; }
mkdir -p "$build/corpus"
"$build/make-seeds" "$build/corpus"
# Inputs that once crashed it are read with the seeds (libFuzzer adds new ones to the first folder only).
exec "$build/fuzz-parse" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 \
    -print_final_stats=1 -artifact_prefix="$build/" "$build/corpus" "$src/regressions"
