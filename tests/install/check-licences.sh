#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Files keep their own licence: each file whose SPDX header (or FILE.license
# beside it) names a licence other than the project's has a Files: stanza in
# data/copyright with that licence, and every licence named there has its
# text in a License: paragraph of its own.
#   check-licences.sh SOURCE_DIR
set -eu
cd "$1"
copyright=data/copyright
status=0

# The Files: patterns and their licence, one "pattern licence" a line, in order.
stanzas=$(awk '
    /^Files:/ { files = substr($0, 7); infiles = 1; next }
    infiles && /^ / { files = files " " $0; next }
    { infiles = 0 }
    /^License:/ && files != "" { n = split(files, f, " "); for (i = 1; i <= n; i++) print f[i], $2; files = "" }
    /^$/ { files = "" }' "$copyright")

# DEP-5: the last stanza that matches a file decides.
licence_of() {
    found=""
    set -f
    while read -r pattern licence; do
        # shellcheck disable=SC2254
        case "$1" in $pattern) found=$licence ;; esac
    done <<LIST
$stanzas
LIST
    set +f
    echo "$found"
}

failed=$(mktemp)
trap 'rm -f "$failed"' EXIT
git ls-files | while read -r f; do
    case "$f" in *.license) continue ;; esac
    header="$f"
    [ -f "$f.license" ] && header="$f.license"
    spdx=$(head -n 5 "$header" | sed -n 's/.*SPDX-License-Identifier: \([A-Za-z0-9.+-]*\).*/\1/p' | head -n 1)
    [ -n "$spdx" ] || continue
    listed=$(licence_of "$f")
    [ "$listed" = "$spdx" ] || { echo "$f: SPDX says $spdx, data/copyright $listed"; echo "$f" >>"$failed"; }
done
[ -s "$failed" ] && status=1

for licence in $(echo "$stanzas" | awk '{ print $2 }' | sort -u); do
    awk -v l="$licence" '
        /^Files:/ { stanza = 1 } /^$/ { stanza = 0; text = 0 }
        !stanza && $0 == "License: " l { text = 1; next }
        text && /^ / { lines++ }
        END { exit lines > 0 ? 0 : 1 }' "$copyright" \
        || { echo "data/copyright: no text for the licence $licence"; status=1; }
done
exit $status
