#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# The last commit on a fresh minimal Debian 12 (debootstrap --variant=minbase
# bookworm), twice: scripts/package run as root, which installs what it needs
# itself; then, with build-essential and the Build-Depends, the Debian way,
# dpkg-buildpackage -us -uc -b as a user without rights. Both packages must
# hold the same files; lintian --pedantic's view of the second is printed.
# Needs root, debootstrap and a Debian mirror; takes a while.
#   check-debian-chroot.sh SOURCE_DIR [MIRROR]
# DEB_BUILD_OPTIONS is passed on (parallel=N, nocheck); SANIVO_JOBS sets the
# jobs of scripts/package (3).
set -eu
src=$1
mirror="${2:-http://deb.debian.org/debian}"
[ "$(id -u)" -eq 0 ] || { echo "needs root"; exit 1; }
command -v debootstrap >/dev/null || { echo "needs debootstrap"; exit 1; }
work=$(mktemp -d /var/tmp/sanivo-chroot.XXXXXX)
root="$work/root"
cleanup() {
    umount "$root/proc" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
keep() {
    tail -n 60 "$1"
    cp "$1" "${TMPDIR:-/tmp}/sanivo-chroot-$(basename "$1")"
    echo "the whole log: ${TMPDIR:-/tmp}/sanivo-chroot-$(basename "$1")"
    exit 1
}

debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || keep "$work/debootstrap.log"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
echo "a fresh Debian 12: $(in_root dpkg-query -W | wc -l) packages"

mkdir -p "$root/build/fresh" "$root/build/debian"
git -C "$src" archive --format=tar --prefix=sanivo/ HEAD | tar -x -C "$root/build/fresh"
git -C "$src" archive --format=tar --prefix=sanivo/ HEAD | tar -x -C "$root/build/debian"

start=$(date +%s)
in_root env SANIVO_JOBS="${SANIVO_JOBS:-3}" sh -c 'cd /build/fresh/sanivo && scripts/package' \
    >"$work/package.log" 2>&1 || keep "$work/package.log"
echo "scripts/package took $(($(date +%s) - start)) s"

in_root apt-get install -y -q --no-install-recommends build-essential >"$work/apt.log" 2>&1 || keep "$work/apt.log"
in_root apt-get build-dep -y -q --no-install-recommends /build/debian/sanivo >>"$work/apt.log" 2>&1 \
    || keep "$work/apt.log"
in_root useradd --create-home builder
in_root chown -R builder: /build/debian
start=$(date +%s)
in_root runuser -u builder -- env HOME=/home/builder DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" \
    sh -c 'cd /build/debian/sanivo && dpkg-buildpackage -us -uc -b' >"$work/build.log" 2>&1 \
    || keep "$work/build.log"
echo "dpkg-buildpackage took $(($(date +%s) - start)) s"
ls "$root/build/debian"/*.deb

files() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|/$||' | LC_ALL=C sort; }
package=$(ls "$root"/build/fresh/sanivo/build/sanivo_*.deb)
deb=$(ls "$root"/build/debian/sanivo_*.deb)
files "$package" >"$work/package.list"
files "$deb" >"$work/debian.list"
if ! diff -u "$work/package.list" "$work/debian.list"; then
    echo "dpkg-buildpackage and scripts/package differ in their files"
    exit 1
fi
echo "the same $(wc -l <"$work/debian.list") paths in $(basename "$package") and $(basename "$deb")"
if command -v lintian >/dev/null; then
    echo "lintian --pedantic:"
    lintian --pedantic --display-info "$root/build/debian"/*.changes 2>&1 | grep -v 'running with root privileges' || true
fi
