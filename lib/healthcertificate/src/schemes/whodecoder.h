// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QCborMap>

class OrvoCertificateData;

// The WHO network's payloads in the "HC1:" envelope: the ICVP (yellow fever, polio) and the DDCC
// vaccination and test data sets, under the HCERT claim or in the older layout at the top level.
namespace WhoDecoder {
/// Fills the record from the CWT claims; false when they hold no WHO payload that reads.
bool fill(OrvoCertificateData &d, const QCborMap &claims);
} // namespace WhoDecoder
