#!/bin/sh
# Builds the Debian package into a throw-away folder, unpacks it with dpkg -x
# and checks its dependencies and that the packaged sanivo-inspect reads a PDF
# from there.
#   check-package.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { echo "cpack failed:"; cat "$work/cpack.log"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/sanivo_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "not built: $deb"; ls "$work/out"; exit 1; }

# One library found by dpkg-shlibdeps, one run-time module from our own list.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt5core5a qml-module-qtquick2; do
    echo "$depends" | grep -q "$dep" || { echo "Depends lacks $dep: $depends"; exit 1; }
done

dpkg -x "$deb" "$work/root"
for f in usr/bin/sanivo usr/bin/sanivo-inspect usr/share/locale/de/LC_MESSAGES/sanivo.mo \
         usr/share/applications/org.sanivo.Sanivo.desktop; do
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
