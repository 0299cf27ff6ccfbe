#!/bin/sh
# Installs the build into a throw-away prefix and checks that the installed
# program runs from there, finds its German catalogue and its PDF reader.
#   check-install.sh BUILD_DIR LIBEXECDIR
set -eu
build=$1
libexecdir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/sanivo bin/sanivo-inspect share/locale/de/LC_MESSAGES/sanivo.mo \
         share/applications/org.sanivo.Sanivo.desktop share/metainfo/org.sanivo.Sanivo.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.sanivo.Sanivo.svg "$libexecdir/sanivo/sanivo-pdf-reader"; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LANGUAGE=de
help=$("$prefix/bin/sanivo" --help)
echo "$help" | grep -q "Mit Testdaten anzeigen" || { echo "catalogue not found from $prefix:"; echo "$help"; exit 1; }
"$prefix/bin/sanivo" --version | grep -q "^sanivo " || { echo "sanivo --version failed"; exit 1; }
# The installed program must start the installed reader, not the build's.
unset SANIVO_PLUGIN_DIR
if [ -x "$build/bin/tripdoc-benchdocs" ]; then
    export XDG_RUNTIME_DIR="$prefix/runtime" XDG_CONFIG_HOME="$prefix/config" XDG_DATA_HOME="$prefix/data"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    "$build/bin/tripdoc-benchdocs" "$prefix/docs"
    found=$("$prefix/bin/sanivo-inspect" "$prefix/docs/page-vector.pdf" 2>"$prefix/inspect.log") || true
    echo "$found" | grep -q '"rawData"' || { echo "installed sanivo-inspect read no PDF:"; cat "$prefix/inspect.log"; exit 1; }
else
    echo "tripdoc-benchdocs not built: PDF reading of the installed program not checked"
fi
echo "installed and running from $prefix"
