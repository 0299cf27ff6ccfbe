// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logging.h"

Q_LOGGING_CATEGORY(lcHealthCertificate, "sanivo.healthcertificate", QtInfoMsg)
