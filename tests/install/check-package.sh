#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package into a throw-away folder, lints it (any lintian
# error or warning fails), unpacks it with dpkg -x and checks its dependencies
# and that the packaged sanivo-inspect reads a PDF from there.
#   check-package.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { echo "cpack failed:"; cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work/out"/sanivo_*_"$(dpkg --print-architecture)".deb 2>/dev/null || true)
[ -n "$deb" ] && [ -f "$deb" ] || { echo "no package built:"; ls "$work/out"; exit 1; }

# One library found by dpkg-shlibdeps, those only the modules link, one run-time module from our own list.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt5core5a libzxing2 libqt5printsupport5 qml-module-qtquick2; do
    echo "$depends" | grep -q "$dep" || { echo "Depends lacks $dep: $depends"; exit 1; }
done

# The camera's plugins are only recommended: Sanivo starts without them.
recommends=$(dpkg-deb -f "$deb" Recommends)
for rec in gstreamer1.0-plugins-bad qtwayland5; do
    echo "$recommends" | grep -q "$rec" || { echo "Recommends lacks $rec: $recommends"; exit 1; }
done
if echo "$depends" | grep -q gstreamer; then echo "Depends names GStreamer: $depends"; exit 1; fi

if command -v lintian >/dev/null 2>&1; then
    # Errors and warnings fail; so do the hardening and stripping remarks, mere infos to lintian.
    if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 \
        || grep -Eq 'hardening-no-(relro|bindnow|pie)|binary-has-unneeded-section' "$work/lintian.log"; then
        echo "lintian:"
        grep -v 'running with root privileges' "$work/lintian.log"
        exit 1
    fi
else
    echo "lintian not installed: the package was not linted"
fi

dpkg -x "$deb" "$work/root"
for f in usr/bin/sanivo usr/bin/sanivo-inspect usr/share/locale/de/LC_MESSAGES/sanivo.mo \
         usr/share/applications/org.sanivo.Sanivo.desktop usr/share/doc/sanivo/copyright \
         usr/share/doc/sanivo/changelog.gz usr/share/man/man1/sanivo.1.gz; do
    [ -e "$work/root/$f" ] || { echo "not packaged: $f"; exit 1; }
done

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
unset SANIVO_PLUGIN_DIR SANIVO_LOCALEDIR
if [ -x "$build/bin/tripdoc-benchdocs" ]; then
    export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    "$build/bin/tripdoc-benchdocs" "$work/docs"
    found=$("$work/root/usr/bin/sanivo-inspect" "$work/docs/page-vector.pdf" 2>"$work/inspect.log") || true
    echo "$found" | grep -q '"rawData"' || { echo "packaged sanivo-inspect read no PDF:"; cat "$work/inspect.log"; exit 1; }
else
    echo "tripdoc-benchdocs not built: PDF reading of the packaged program not checked"
fi
echo "$(basename "$deb") unpacks and runs"
