#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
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
         share/icons/hicolor/scalable/apps/org.sanivo.Sanivo.svg "$libexecdir/sanivo/sanivo-pdf-reader" \
         share/icons/hicolor/16x16/apps/org.sanivo.Sanivo.png share/icons/hicolor/256x256/apps/org.sanivo.Sanivo.png \
         share/icons/hicolor/symbolic/apps/org.sanivo.Sanivo-symbolic.svg share/mime/packages/org.sanivo.Sanivo.xml \
         share/man/man1/sanivo.1.gz share/man/man1/sanivo-inspect.1.gz share/doc/sanivo/copyright \
         share/sanivo/trust/trustlist share/sanivo/trust/trustlistsig share/sanivo/trust/vci_snapshot.json \
         share/sanivo/trust/vci_snapshot.sig; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# The camera scanner, a Qt Quick plugin the program finds beside itself.
find "$prefix" -path '*/sanivo/qml/org/sanivo/barquill/scanner/libbarquillscannerplugin.so' | grep -q . \
    || { echo "not installed: the scanner plugin"; exit 1; }
# The modules, loaded from beside the program when first used.
for module in brightness zxing quazip print; do
    find "$prefix" -path "*/sanivo/modules/libsanivo$module.so" | grep -q . \
        || { echo "not installed: the $module module"; exit 1; }
done

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LANGUAGE=de
help=$("$prefix/bin/sanivo" --help)
echo "$help" | grep -q "Mit Testdaten anzeigen" || { echo "catalogue not found from $prefix:"; echo "$help"; exit 1; }
"$prefix/bin/sanivo" --version | grep -q "^sanivo " || { echo "sanivo --version failed"; exit 1; }
# Every option --help lists is in the manual page.
for program in sanivo sanivo-inspect; do
    page=$(gzip -dc "$prefix/share/man/man1/$program.1.gz")
    for option in $("$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        roff=$(echo "$option" | sed 's/-/\\-/g')
        printf "%s\n" "$page" | grep -qF -- "$roff" || { echo "$program.1 lacks $option"; exit 1; }
    done
done

# The trust lists that come with it, read beside the installed program with no file of the user's.
listed=$(XDG_DATA_HOME="$prefix/nodata" XDG_DATA_DIRS="$prefix/none" "$prefix/bin/sanivo-inspect" --list-trust 2>/dev/null)
echo "$listed" | grep '"builtIn":true' | grep -q "share/sanivo/trust/vci_snapshot.json" \
    || { echo "installed sanivo-inspect does not list the built-in trust lists:"; echo "$listed"; exit 1; }
# The EU list and the issuer directory verify against the anchors compiled into the program.
for list in trustlist vci_snapshot.json; do
    echo "$listed" | grep "\"path\":\"[^\"]*/share/sanivo/trust/$list\"" | grep -q '"verification":"verified"' \
        || { echo "the installed $list does not verify:"; echo "$listed"; exit 1; }
done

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
