// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLoggingCategory>

// The library's one category, "sanivo.healthcertificate"; information and above are on by default.
Q_DECLARE_LOGGING_CATEGORY(lcHealthCertificate)
