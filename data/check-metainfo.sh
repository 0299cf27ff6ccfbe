#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# appstreamcli validate --pedantic, failing on every remark but one: the
# component id keeps its capital letter, since it names the desktop file the
# program announces.
#   check-metainfo.sh APPSTREAMCLI METAINFO
set -u
out=$("$1" validate --pedantic --no-net "$2" 2>&1)
rc=$?
echo "$out"
[ "$rc" -eq 0 ] || exit 1
if echo "$out" | grep -E '^[EWIP]:' | grep -qv 'cid-contains-uppercase-letter'; then
    exit 1
fi
