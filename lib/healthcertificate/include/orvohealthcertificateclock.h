#pragma once

#include <QDateTime>

/// The time that validity rules are judged against; tests fix it.
namespace OrvoHealthCertificateClock {
QDateTime currentDateTimeUtc();
/// An invalid time returns to the system clock.
void setCurrentDateTime(const QDateTime &dt);
} // namespace OrvoHealthCertificateClock
