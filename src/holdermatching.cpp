// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "holdermatching.h"

#include <orvorecoverycertificate.h>
#include <orvotestcertificate.h>
#include <orvovaccinationcertificate.h>

#include <QDate>
#include <QHash>
#include <QStringList>

#include <numeric>

namespace HolderMatching {

namespace {
// Each turn of a name is built and compared word by word, so the work grows steeply with the word
// count. A name of 33 words keeps its written order and matches only names in that same order.
constexpr int maximumNameWords = 32;

// These vanish from a name without leaving a gap, so D'Or and Dor give the same key, while a
// hyphen parts two words.
bool isApostrophe(QChar c)
{
    switch (c.unicode()) {
    case 0x0027: // '
    case 0x0060: // `
    case 0x00b4: // ´ (decomposes to a space)
    case 0x02bc: // ʼ
    case 0x2018: // ‘
    case 0x2019: // ’
        return true;
    default:
        return false;
    }
}

// Gives -1 for a text that is too short and for anything but ASCII digits; digits("2001-05", 5, 2)
// is 5.
int digits(const QString &text, int from, int count)
{
    if (text.size() < from + count) {
        return -1;
    }
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// The standardized name, where there is one, decides who matches, but the name as written is the
// one kept for showing.
template<typename Record>
Holder holderOfRecord(const Record &record)
{
    const QString standardized = record.standardizedName();
    return { nameKey(standardized.isEmpty() ? record.name() : standardized), birthKey(record.dateOfBirthText()),
             record.name() };
}

// Disjoint sets over indices: an entry that is its own parent stands for its whole set. Each entry
// has to start as its own parent before find() is called.
struct Keys
{
    QVector<int> parent;

    int find(int i)
    {
        while (parent[i] != i) {
            // Shortens the path on the way up, which speeds up later searches and leaves the root
            // as it is.
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
    void unite(int a, int b) { parent[find(a)] = find(b); }
};
} // namespace

// Of all turns of the words the smallest is the key, so "Meier Anna Lena" and "Anna Lena Meier"
// both give "anna lena meier". A turn keeps the words' circular order, so "Anna Meier Lena"
// remains a different name.
QString nameKey(const QString &name)
{
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name) {
        if (!isApostrophe(c)) {
            kept.append(c);
        }
    }
    // Decomposing sets accents apart as marks, which are dropped below, so é and e agree. The
    // apostrophes have to be gone by now, or U+00B4 would split a word. Whole code points are
    // needed to classify letters beyond U+FFFF.
    const QVector<uint> decomposed = kept.normalized(QString::NormalizationForm_KD).toUcs4();
    QString plain;
    plain.reserve(decomposed.size());
    for (const uint u : decomposed) {
        switch (QChar::category(u)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            plain.append(QString::fromUcs4(&u, 1));
            break;
        default:
            plain.append(QLatin1Char(' '));
            break;
        }
    }
    plain = plain.toCaseFolded();
    // Makes "Groß" and "GROSS" both end as "gross".
    plain.replace(QChar(0x00df), QLatin1String("ss"));
    plain.replace(QChar(0x1e9e), QLatin1String("ss"));
    const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList first = words;
    // No name has that many words; a payload's might, and is then taken as it is written.
    if (words.size() > maximumNameWords) {
        return first.join(QLatin1Char(' '));
    }
    for (int shift = 1; shift < words.size(); ++shift) {
        const QStringList turned = words.mid(shift) + words.mid(0, shift);
        if (std::lexicographical_compare(turned.cbegin(), turned.cend(), first.cbegin(), first.cend())) {
            first = turned;
        }
    }
    return first.join(QLatin1Char(' '));
}

// Cuts a date down to the part that holds up: "2001-05-17T00:00" gives "2001-05-17", "2001-05-XX"
// gives "2001-05", and "2001-13" only "2001". Without a usable year the key is empty. group()
// relies on results of 0, 4, 7 or 10 characters.
QString birthKey(const QString &dateOfBirth)
{
    const QString text = dateOfBirth.trimmed();
    const int year = digits(text, 0, 4);
    if (year <= 0 || (text.size() > 4 && text.at(4) != QLatin1Char('-'))) {
        return {};
    }
    const QString yearText = text.left(4);
    const int month = text.size() >= 7 ? digits(text, 5, 2) : -1;
    if (month < 1 || month > 12) {
        return yearText;
    }
    const int day = text.size() >= 10 && text.at(7) == QLatin1Char('-') ? digits(text, 8, 2) : -1;
    // A missing day is tried as the 1st, so year and month can be checked alone. A day the month
    // doesn't have, as in "2001-02-30", costs the month too and leaves "2001".
    if (!QDate(year, month, std::max(day, 1)).isValid()) {
        return yearText;
    }
    if (day < 1) {
        return text.left(7);
    }
    return text.left(10);
}

// "2001" matches "2001-05-17", but "2001-06" doesn't. An unknown date matches only another unknown
// one.
bool birthMatches(const QString &a, const QString &b)
{
    if (a == b) {
        return true;
    }
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    return a.size() < b.size() ? b.startsWith(a) : a.startsWith(b);
}

// Any other type gives an empty Holder and not a failure, so a caller's list keeps one entry per
// row.
Holder holderOf(const QVariant &record)
{
    const int type = record.userType();
    if (type == qMetaTypeId<OrvoVaccinationCertificate>()) {
        return holderOfRecord(record.value<OrvoVaccinationCertificate>());
    }
    if (type == qMetaTypeId<OrvoTestCertificate>()) {
        return holderOfRecord(record.value<OrvoTestCertificate>());
    }
    if (type == qMetaTypeId<OrvoRecoveryCertificate>()) {
        return holderOfRecord(record.value<OrvoRecoveryCertificate>());
    }
    return {};
}

// With the smaller key first, a set finds the pair whichever way round it is asked for.
KeyPair keyPair(const QString &a, const QString &b)
{
    return a < b ? KeyPair(a, b) : KeyPair(b, a);
}

// Works in three steps: equal keys become one entry, partial dates join the fuller date they fit,
// then the "same" pairs unite what is left. The last step doesn't look at apart, which holds back
// only the matching by date.
QVector<int> group(const QVector<Holder> &holders, const QSet<KeyPair> &same, const QSet<KeyPair> &apart)
{
    // Each distinct holder once.
    QVector<Holder> distinct;
    QHash<QString, int> indexOfKey;
    QVector<int> holderIndex;
    holderIndex.reserve(holders.size());
    for (const Holder &holder : holders) {
        const QString key = holder.key();
        auto it = indexOfKey.constFind(key);
        if (it == indexOfKey.cend()) {
            it = indexOfKey.insert(key, distinct.size());
            distinct.append(holder);
        }
        holderIndex.append(it.value());
    }

    Keys keys;
    keys.parent.resize(distinct.size());
    std::iota(keys.parent.begin(), keys.parent.end(), 0);

    QHash<QString, QVector<int>> byName;
    for (int i = 0; i < distinct.size(); ++i) {
        byName[distinct.at(i).name].append(i);
    }
    for (const QVector<int> &sameName : qAsConst(byName)) {
        // The fullest dates are the people; a partial date belongs to the one it fits, if only one.
        // Dates are YYYY, YYYY-MM or YYYY-MM-DD, so a date's partial forms are its first 4 and 7 characters.
        QSet<QString> partOfFuller;
        for (const int i : sameName) {
            const QString &birth = distinct.at(i).birth;
            for (const int size : { 4, 7 }) {
                if (birth.size() > size) {
                    partOfFuller.insert(birth.left(size));
                }
            }
        }
        // With "1990", "1990-05" and "1990-05-17" under one name, only the last is no part of
        // another, and it is listed under both shorter forms.
        QHash<QString, QVector<int>> fullestOfPart;
        for (const int i : sameName) {
            const QString &birth = distinct.at(i).birth;
            if (birth.isEmpty() || partOfFuller.contains(birth)) {
                continue;
            }
            for (const int size : { 4, 7 }) {
                if (birth.size() > size) {
                    fullestOfPart[birth.left(size)].append(i);
                }
            }
        }
        for (const int i : sameName) {
            const QVector<int> fits = fullestOfPart.value(distinct.at(i).birth);
            // If "1990-08-02" is there as well, "1990" fits two dates and stays a person of its
            // own, while "1990-05" still joins the 17th. An empty date is never listed and so fits
            // none.
            if (fits.size() == 1
                && !apart.contains(keyPair(distinct.at(i).key(), distinct.at(fits.constFirst()).key()))) {
                keys.unite(i, fits.constFirst());
            }
        }
    }
    // A pair with a holder who has no certificate here is passed over and takes effect once both
    // are present.
    for (const KeyPair &pair : same) {
        const auto a = indexOfKey.constFind(pair.first);
        const auto b = indexOfKey.constFind(pair.second);
        if (a != indexOfKey.cend() && b != indexOfKey.cend()) {
            keys.unite(a.value(), b.value());
        }
    }

    QVector<int> result;
    result.reserve(holders.size());
    // Numbers follow the first appearance in holders, whichever entry became the root: people A,
    // B, A give 0, 1, 0. HolderGroups needs them without gaps.
    QHash<int, int> personOfRoot;
    for (const int i : qAsConst(holderIndex)) {
        const int root = keys.find(i);
        auto it = personOfRoot.constFind(root);
        if (it == personOfRoot.cend()) {
            it = personOfRoot.insert(root, personOfRoot.size());
        }
        result.append(it.value());
    }
    return result;
}

} // namespace HolderMatching
