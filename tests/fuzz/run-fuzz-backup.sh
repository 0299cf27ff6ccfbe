#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the backup reader's fuzzer with clang and runs it for a bounded time.
#   run-fuzz-backup.sh BUILD_DIR [SECONDS [LIBFUZZER_OPTION...]]   (default 30 seconds)
set -e
src=$(cd "$(dirname "$0")/backup" && pwd)
build=${1:?build directory}
seconds=${2:-30}
[ $# -ge 2 ] && shift 2 || shift $#
mkdir -p "$build"
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log"
cmake --build "$build" -j2 >"$build/build.log" 2>&1 || { tail -30 "$build/build.log"; exit 1; }
mkdir -p "$build/corpus"
SANIVO_FUZZ_SEEDS="$build/corpus" exec "$build/fuzz-backup" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 "$@" "$build/corpus"
