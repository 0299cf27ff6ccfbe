// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace LocaleData {

// One ISO 3166-1 country; an unknown or malformed code gives an invalid one
// with an empty name and no flag.
class Country
{
    Q_GADGET
    /// The two regional-indicator symbols of the code.
    Q_PROPERTY(QString emojiFlag READ emojiFlag)
    /// The name in the user's language, as far as iso-codes translates it.
    Q_PROPERTY(QString name READ name)

public:
    Country() = default;
    /// Case does not matter ("de" is "DE").
    static Country fromAlpha2(QStringView code);

    bool isValid() const { return !m_alpha2.isEmpty(); }
    QString emojiFlag() const;
    QString name() const;

private:
    QString m_alpha2;
    QByteArray m_englishName;
    bool m_ownName = false;
};

// The Qt Quick singleton Country.
class CountryLookup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE LocaleData::Country fromAlpha2(const QString &code) const;
};

} // namespace LocaleData

Q_DECLARE_METATYPE(LocaleData::Country)
