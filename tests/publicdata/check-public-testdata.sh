#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# The repository carries the public samples its tests read: no test or build
# file reaches outside it for them, each sample's source is named in
# tests/data/public/SOURCES.md, and where the folder they came from is at
# hand, the copies are still identical to it.
#   check-public-testdata.sh SOURCE_DIR
set -eu
root=$1
public="$root/tests/data/public"
status=0

outside=$(cd "$root" && grep -rlE '\.\./shared|SHARED_TESTDATA' --include='*.cpp' --include='*.h' \
    --include='CMakeLists.txt' --include='*.cmake' --include='*.qml' lib src tests tools bench cmake CMakeLists.txt || true)
if [ -n "$outside" ]; then
    echo "read test data from outside the repository:"
    echo "$outside"
    status=1
fi

# The backquoted paths of SOURCES.md's first column, as shell patterns.
patterns=$(sed -n 's/^| \([^|]*\) |.*/\1/p' "$public/SOURCES.md" | grep -o '`[^`]*`' | tr -d '`' | sed 's/\*\*/*/g')
files=$(cd "$public" && find . -type f ! -name SOURCES.md | sed 's|^\./||')
[ -n "$files" ] || { echo "no samples in $public"; exit 1; }
set -f
for f in $files; do
    named=false
    for p in $patterns; do
        # shellcheck disable=SC2254
        case "$f" in $p) named=true; break ;; esac
    done
    $named || { echo "no source named in SOURCES.md: $f"; status=1; }
done

if [ -d "$root/../shared/testdata" ]; then
    "$root/scripts/import-public-testdata" --check "$root/../shared/testdata" || status=1
else
    echo "no ../shared/testdata beside the repository: the copies were not compared with it"
fi
exit $status
