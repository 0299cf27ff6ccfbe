#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# appstreamcli validate --pedantic, failing on every remark but one: the
# component id keeps its capital letter, since it names the desktop file the
# program announces. With SANIVO_TEST_NETWORK=1, and where the hosts of its
# links and screenshots resolve, it also fetches them, as a software centre
# would; by default a run never depends on what another host answers.
#   check-metainfo.sh APPSTREAMCLI METAINFO
set -u
net=--no-net
hosts=$(grep -o 'https://[^/<]*' "$2" | sed 's|https://||' | sort -u)
online=${SANIVO_TEST_NETWORK:+true}
online=${online:-false}
for host in $hosts; do
    getent hosts "$host" >/dev/null 2>&1 || online=false
done
if $online && [ -n "$hosts" ]; then
    net=""
else
    echo "validated without the network (SANIVO_TEST_NETWORK=1 and hosts that resolve fetch $(echo $hosts))"
fi
# shellcheck disable=SC2086
out=$("$1" validate --pedantic $net "$2" 2>&1)
rc=$?
echo "$out"
[ "$rc" -eq 0 ] || exit 1
if echo "$out" | grep -E '^[EWIP]:' | grep -qv 'cid-contains-uppercase-letter'; then
    exit 1
fi
