#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Copies the pinned JSON-LD contexts, unchanged, from the shared test data into
# this folder and notes where each came from. Run it when those copies change:
#   lib/healthcertificate/contexts/update-contexts.sh [path/to/shared/testdata/gdhcn]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src="${1:-$here/../../../../shared/testdata/gdhcn}"

# copy FROM TO SOURCE [COPYRIGHT LICENCE]: the JavaScript modules get an SPDX
# header naming their own licence, the JSON documents a FILE.license beside them.
copy() {
    if [ -n "${5:-}" ] && [ "${2##*.}" = js ]; then
        printf '// SPDX-FileCopyrightText: %s\n// SPDX-License-Identifier: %s\n\n' "$4" "$5" >"$here/$2"
        cat "$src/$1" >>"$here/$2"
    else
        cp "$src/$1" "$here/$2"
    fi
    if [ -n "${5:-}" ] && [ "${2##*.}" = json ]; then
        printf 'SPDX-FileCopyrightText: %s\nSPDX-License-Identifier: %s\n' "$4" "$5" >"$here/$2.license"
    fi
    chmod 644 "$here/$2"
    printf '| `%s` | `%s` | %s |\n' "$2" "$1" "$3" >> "$here/SOURCES.md.new"
}

cat > "$here/SOURCES.md.new" <<'HEAD'
# Pinned JSON-LD contexts

Copied unchanged by `update-contexts.sh` from the shared test data; the DIVOC decoder
reads them from the resources, never from the network. The JavaScript modules carry an
SPDX header with their own licence, the JSON documents a `.license` file beside them.

| file | copied from | original source |
| --- | --- | --- |
HEAD
copy divoc/context-w3-credentials-v1.json context-w3-credentials-v1.json \
    'egovernments/DIVOC : verification-app/src/utils/credentials.json @ 1c74fb0c4a23dd26dd0998176ce7bea0a8d6f409 (`https://www.w3.org/2018/credentials/v1`)' \
    'W3C (MIT, ERCIM, Keio, Beihang)' W3C-20150513
copy divoc/context-vaccination-v1-v2.js context-vaccination-v1-v2.js \
    'egovernments/DIVOC : vaccination-context/vaccination-context.js @ same (objects `vaccinationContext`, `vaccinationContextV2`)' \
    '2020 eGovernments Foundation' MIT
copy divoc/context-testCertificate-v1.js context-testCertificate-v1.js \
    'egovernments/DIVOC : test-certificate-context/test-certificate-context.js @ same (object `testCertificateContext`)' \
    '2020 eGovernments Foundation' MIT
copy divoc/DIVOC-LICENSE DIVOC-LICENSE 'egovernments/DIVOC : LICENSE @ same (MIT, the three files above)'
copy divoc-signed/contexts/security-v1.json security-v1.json \
    'npm security-context@4.0.0 (`https://w3id.org/security/v1`)' 'W3C (MIT, ERCIM, Keio, Beihang)' W3C-20150513
copy divoc-signed/contexts/security-v2.json security-v2.json \
    'npm security-context@4.0.0 (`https://w3id.org/security/v2`)' 'W3C (MIT, ERCIM, Keio, Beihang)' W3C-20150513
copy divoc-signed/contexts/LICENSE-security-context.md LICENSE-security-context.md 'npm security-context@4.0.0'
copy divoc-signed/contexts/ed25519-2018-v1.json ed25519-2018-v1.json \
    'npm ed25519-signature-2018-context@1.1.0 (`https://w3id.org/security/suites/ed25519-2018/v1`)' \
    '2021 Digital Bazaar, Inc.' BSD-3-Clause
copy divoc-signed/contexts/LICENSE-ed25519-signature-2018-context.txt LICENSE-ed25519-signature-2018-context.txt \
    'npm ed25519-signature-2018-context@1.1.0'
mv "$here/SOURCES.md.new" "$here/SOURCES.md"
