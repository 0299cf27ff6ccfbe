// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates and times as the WHO and ICAO payloads write them.
namespace IsoDate {
/// YYYY-MM-DD, also at the start of a date-time; invalid otherwise.
inline QDate date(const QString &value)
{
    return value.size() >= 10 ? QDate::fromString(value.left(10), Qt::ISODate) : QDate();
}

/// An ISO date-time (UTC without an offset), or a bare date as its midnight UTC.
inline QDateTime dateTime(const QString &value)
{
    if (value.size() == 10) {
        const QDate day = date(value);
        return day.isValid() ? QDateTime(day, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
    if (dt.isValid() && dt.timeSpec() == Qt::LocalTime) {
        dt.setTimeSpec(Qt::UTC);
    }
    return dt;
}
} // namespace IsoDate
