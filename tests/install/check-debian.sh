#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# One version and one list of packages everywhere: debian/copyright is
# data/copyright, debian/changelog the one NEWS makes, its version the project's, the one --version prints and the
# metainfo's newest release; debian/control asks for every package of
# scripts/packages.txt that building, testing and running need.
#   check-debian.sh SOURCE_DIR BUILD_DIR PROJECT_VERSION
set -eu
src=$1
build=$2
version=$3
status=0
fail() { echo "$*"; status=1; }

cmp -s "$src/debian/copyright" "$src/data/copyright" \
    || fail "debian/copyright is not a copy of data/copyright: cp data/copyright debian/copyright"
cmp -s "$src/debian/changelog" "$build/data/changelog" \
    || fail "debian/changelog is not the one NEWS makes ($build/data/changelog): $(diff "$src/debian/changelog" "$build/data/changelog" | head -5)"
changelog=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "$changelog" = "$version" ] || fail "debian/changelog is at $changelog, the project at $version"
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$build/data/org.sanivo.Sanivo.metainfo.xml" | head -n 1)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, the project $version"
for program in sanivo sanivo-inspect; do
    printed=$(QT_QPA_PLATFORM=offscreen "$build/bin/$program" --version 2>/dev/null | sed -n 's/^[^ ]* //p')
    case "$printed" in
        "$version" | "$version"[~+]git*) ;;
        *) fail "$program --version prints \"$printed\", the project is $version" ;;
    esac
done

# Fields of debian/control as one line each, package names only.
field() {
    awk -v want="$1" -v pkg="$2" '
        /^(Source|Package):/ { block = $2 }
        /^[A-Za-z-]+:/ { name = $1; sub(":", "", name); on = (name == want && block == pkg); sub(/^[^:]*:/, "") }
        on { print }' "$src/debian/control" | tr ',' '\n' | sed 's/[<(\[].*//; s/^ *//; s/ *$//' | grep .
}
section() {
    awk -v want="$1" -v rec="$2" '
        /^# section / { s = $3; next }
        /^#/ || NF == 0 { next }
        s == want && ((rec == "") == ($0 !~ /# *recommends/)) { print $1 }' "$src/scripts/packages.txt"
}
builddeps=$(field Build-Depends sanivo)
# Essential for building Debian packages, or only for the developer's own scripts.
for p in $(section build "") $(section test "") $(section run ""); do
    case "$p" in git|g++|make|dpkg-dev|debhelper|debootstrap|lintian|clang|clang-format|libclang-rt-*|libbenchmark-dev) continue ;; esac
    echo "$builddeps" | grep -qx "$p" || fail "debian/control: Build-Depends lacks $p"
done
depends=$(field Depends sanivo)
for p in $(section run ""); do
    echo "$depends" | grep -qx "$p" || fail "debian/control: Depends lacks $p"
done
recommends=$(field Recommends sanivo)
for p in $(section run recommends); do
    echo "$recommends" | grep -qx "$p" || fail "debian/control: Recommends lacks $p"
done
exit $status
