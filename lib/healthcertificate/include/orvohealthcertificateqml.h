// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QQmlEngine;

namespace OrvoHealthCertificateQml {
/// Registers the Qt Quick module org.sanivo.healthcertificate 1.0.
void initialize(QQmlEngine *engine);
} // namespace OrvoHealthCertificateQml
