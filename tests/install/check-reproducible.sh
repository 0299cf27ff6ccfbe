#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the package of the last commit twice with scripts/package, in two
# folders of different names one after the other, and compares the two files
# byte for byte; where they differ, names the files inside that differ.
#   check-reproducible.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SANIVO_JOBS="${SANIVO_JOBS:-3}"
unset SOURCE_DATE_EPOCH

for name in first/sanivo second/another-name; do
    git clone -q --no-hardlinks "$src" "$work/$name"
    SANIVO_BUILD_DIR="$work/$name/out" "$work/$name/scripts/package" >"$work/$(dirname "$name").log" 2>&1 \
        || { echo "scripts/package failed in $work/$name:"; tail -n 40 "$work/$(dirname "$name").log"; exit 1; }
done
one=$(ls "$work"/first/sanivo/out/sanivo_*.deb)
two=$(ls "$work"/second/another-name/out/sanivo_*.deb)
if cmp -s "$one" "$two"; then
    echo "$(basename "$one"): two builds are identical"
    exit 0
fi

echo "the two builds differ: $one $two"
for deb in "$one" "$two"; do
    dir="$deb.x"
    mkdir "$dir"
    dpkg-deb -R "$deb" "$dir"
    dpkg-deb -c "$deb" >"$deb.list"
done
diff "$one.list" "$two.list" | head -n 20 || true
(cd "$one.x" && find . -type f) | while read -r f; do
    cmp -s "$one.x/$f" "$two.x/$f" || echo "differs: $f"
done
exit 1
