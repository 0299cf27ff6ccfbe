// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <utility>

// Who is one person, by the name and the date of birth their certificates give.
namespace HolderMatching {
/// A name as compared: apostrophes dropped, compatibility-decomposed without its marks, case
/// folded, ß as ss, every other run of characters that are no letter or digit one space; of
/// the orders that read the same words round (given and family name either way) the first.
QString nameKey(const QString &name);
/// YYYY-MM-DD, YYYY-MM or YYYY as far as the text gives it; empty without a year.
QString birthKey(const QString &dateOfBirth);
/// The same date, or a partial one (year, year and month) that the other lies in.
bool birthMatches(const QString &a, const QString &b);

struct Holder
{
    QString name;
    QString birth;
    /// The name as the certificate shows it.
    QString shown;

    /// "name|birth", the form joins and splits are kept in.
    QString key() const { return name + QLatin1Char('|') + birth; }
};

/// From a certificate record: the standardised name where it has one, else the name.
Holder holderOf(const QVariant &record);

/// Two keys, the lesser first.
using KeyPair = std::pair<QString, QString>;
KeyPair keyPair(const QString &a, const QString &b);

/// The person of each holder, numbered in the order of their first holder. Holders match by
/// name and date of birth: a partial date joins the one fuller date it fits, and stays
/// apart where it fits several. Pairs in same are joined, matches of pairs in apart are not.
QVector<int> group(const QVector<Holder> &holders, const QSet<KeyPair> &same, const QSet<KeyPair> &apart);
} // namespace HolderMatching
