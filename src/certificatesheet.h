// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// The rows of a certificate's detail sheet, as the window's sheets show them: the same
// sections, labels, values and colours, worked out at the certificate library's now.
namespace CertificateSheet {

enum class Tone
{
    Normal,
    Positive,
    Neutral,
    Negative,
};

struct Row
{
    /// A section title has a label only.
    bool section = false;
    QString label;
    QString text;
    Tone tone = Tone::Normal;
    bool bold = false;
};

/// Every shown row of @p certificate (a record, or a map of its fields), in the sheet's order.
QVector<Row> rows(const QVariant &certificate);

/// "Vaccination certificate" and the like, above the heading.
QString kindText(const QVariant &certificate);

/// The heading of the code view: "Vaccination COVID-19 (2/2)" and the like.
QString heading(const QVariant &certificate);

} // namespace CertificateSheet
