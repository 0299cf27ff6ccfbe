// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariant>

// What the window says about a certificate: beside its code one state line, in words and
// with an icon, so colour is never the only sign; on its detail sheet the rules its rows are
// coloured by, judged at the now a sheet gives. Published as the Qt Quick singleton
// CertificatePresentation; records and plain maps of their fields are both read. A record's
// date counts from the start of its day, a point in time as it is.
class CertificatePresentation : public QObject
{
    Q_OBJECT
public:
    enum Level
    {
        Positive = 0,
        Neutral = 1,
        Negative = 2,
    };
    Q_ENUM(Level)

    using QObject::QObject;

    /// { text, level, icon } of @p certificate at the certificate library's now.
    Q_INVOKABLE static QVariantMap stateLine(const QVariant &certificate);
    /// True once the certificate, or what it attests, is no longer valid.
    Q_INVOKABLE static bool isExpired(const QVariant &certificate);

    /// True when the certificate's own expiry lies before @p now (false without one).
    Q_INVOKABLE static bool isCertificateExpired(const QVariant &certificate, const QDateTime &now);
    /// True once the last day of validUntil is over at @p now (false without one).
    Q_INVOKABLE static bool isValidityOver(const QVariant &certificate, const QDateTime &now);
    /// True once 48 hours have passed since the test's date at @p now (false without one).
    Q_INVOKABLE static bool isTestOld(const QVariant &certificate, const QDateTime &now);
    /// Whole days from the certificate's date to @p now, the fraction dropped; 0 without a date.
    Q_INVOKABLE static int daysSince(const QVariant &certificate, const QDateTime &now);

    /// The short date of the certificate's field @p name, or "" without one. Read here, not in a
    /// document: the script engine makes a date midnight UTC, which west of Greenwich is the day before.
    Q_INVOKABLE static QString shortDate(const QVariant &certificate, const QString &name);
};
