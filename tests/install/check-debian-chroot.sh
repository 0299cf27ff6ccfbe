#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package of the last commit as a Debian build machine does:
# in a fresh minimal Debian 12 (debootstrap --variant=minbase bookworm) with
# build-essential and the Build-Depends only, by dpkg-buildpackage -us -uc -b
# as a user without rights. Then checks that it holds the same files as the
# package CPack makes from BUILD_DIR (as scripts/package does), and prints lintian --pedantic's
# view of it. Needs root, debootstrap and a Debian mirror; takes a while.
#   check-debian-chroot.sh SOURCE_DIR BUILD_DIR [MIRROR]
# DEB_BUILD_OPTIONS is passed on (parallel=N, nocheck).
set -eu
src=$1
build=$2
mirror="${3:-http://deb.debian.org/debian}"
[ "$(id -u)" -eq 0 ] || { echo "needs root"; exit 1; }
command -v debootstrap >/dev/null || { echo "needs debootstrap"; exit 1; }
work=$(mktemp -d /var/tmp/sanivo-chroot.XXXXXX)
root="$work/root"
cleanup() {
    umount "$root/proc" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 \
    || { tail -n 20 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

mkdir -p "$root/build"
git -C "$src" archive --format=tar --prefix=sanivo/ HEAD | tar -x -C "$root/build"
in_root apt-get update -q >"$work/apt.log" 2>&1
in_root apt-get install -y -q --no-install-recommends build-essential >>"$work/apt.log" 2>&1
in_root apt-get build-dep -y -q --no-install-recommends /build/sanivo >>"$work/apt.log" 2>&1 \
    || { tail -n 20 "$work/apt.log"; exit 1; }
in_root useradd --create-home builder
in_root chown -R builder: /build
start=$(date +%s)
if ! in_root runuser -u builder -- env HOME=/home/builder DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" \
    sh -c 'cd /build/sanivo && dpkg-buildpackage -us -uc -b' >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log"
    cp "$work/build.log" "${TMPDIR:-/tmp}/sanivo-chroot-build.log"
    echo "the whole log: ${TMPDIR:-/tmp}/sanivo-chroot-build.log"
    exit 1
fi
echo "dpkg-buildpackage took $(($(date +%s) - start)) s in the chroot ($(wc -l <"$work/apt.log") lines of apt)"
ls "$root/build"/*.deb

deb=$(ls "$root/build"/sanivo_*.deb)
files() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|/$||' | LC_ALL=C sort; }
files "$deb" >"$work/debian.list"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 \
    || { tail -n 20 "$work/cpack.log"; exit 1; }
package=$(ls "$work"/cpack/sanivo_*.deb)
files "$package" >"$work/cpack.list"
if ! diff -u "$work/cpack.list" "$work/debian.list"; then
    echo "dpkg-buildpackage and scripts/package differ in their files"
    exit 1
fi
echo "the same $(wc -l <"$work/debian.list") paths as $(basename "$package")"
if command -v lintian >/dev/null; then
    echo "lintian --pedantic:"
    lintian --pedantic --display-info "$root/build"/*.changes 2>&1 | grep -v 'running with root privileges' || true
fi
