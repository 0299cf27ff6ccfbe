#!/bin/sh
# Installs the build into a throw-away prefix and checks that the installed
# program runs from there and finds its German catalogue.
#   check-install.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/sanivo bin/sanivo-inspect share/locale/de/LC_MESSAGES/sanivo.mo \
         share/applications/org.sanivo.Sanivo.desktop share/metainfo/org.sanivo.Sanivo.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.sanivo.Sanivo.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LANGUAGE=de
help=$("$prefix/bin/sanivo" --help)
echo "$help" | grep -q "Mit Testdaten anzeigen" || { echo "catalogue not found from $prefix:"; echo "$help"; exit 1; }
"$prefix/bin/sanivo" --version | grep -q "^sanivo " || { echo "sanivo --version failed"; exit 1; }
echo "installed and running from $prefix"
