// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDateTime>

/// The time that validity rules are judged against; tests fix it.
namespace OrvoHealthCertificateClock {
QDateTime currentDateTimeUtc();
/// An invalid time returns to the system clock.
void setCurrentDateTime(const QDateTime &dt);
} // namespace OrvoHealthCertificateClock
