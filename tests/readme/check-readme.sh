#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# The README stays true to the program: the scripts its first commands name
# exist and run, every option "sanivo --help" lists is in it, and every option
# it names is one that sanivo or sanivo-inspect lists (commands of other
# programs, such as apt and cmake, aside).
#   check-readme.sh SOURCE_DIR BINARY_DIR
set -eu
root=$1
bin=$2/bin
readme="$root/README.md"
status=0
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LANGUAGE=

for script in scripts/run scripts/test; do
    grep -q "^$script\( \|$\)" "$readme" || { echo "README.md lacks the command $script"; status=1; }
done
for script in $(grep -o '^scripts/[a-z-]*' "$readme" | sort -u); do
    [ -x "$root/$script" ] || { echo "README.md names $script, which is not an executable script"; status=1; }
done

# Long options of the README's own words, leaving out code spans and code lines of other commands.
named=$(sed -e 's/`\(sudo \|apt \|cmake \|dpkg-\|debootstrap \)[^`]*`//g' -e '/^\(sudo \|apt \|cmake \|dpkg-\|debootstrap \)/d' "$readme" \
    | grep -o -- '--[a-z][a-z-]*' | sort -u)
help=$("$bin/sanivo" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
inspect=$("$bin/sanivo-inspect" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$help" ] || { echo "sanivo --help lists no option"; exit 1; }
for option in $help; do
    echo "$named" | grep -qx -- "$option" || { echo "README.md lacks $option (sanivo --help lists it)"; status=1; }
done
for option in $named; do
    printf '%s\n%s\n' "$help" "$inspect" | grep -qx -- "$option" \
        || { echo "README.md names $option, which neither sanivo nor sanivo-inspect lists"; status=1; }
done
exit $status
