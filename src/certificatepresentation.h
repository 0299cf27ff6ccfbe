// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QVariant>

// What the window says about a certificate beside its code: one state line, in words and
// with an icon, so colour is never the only sign. Published as the Qt Quick singleton
// CertificatePresentation; records and plain maps of their fields are both read.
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
};
