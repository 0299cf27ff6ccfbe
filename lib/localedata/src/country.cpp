// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "country.h"

#include <orvolocalizedstring.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <libintl.h>

namespace LocaleData {

namespace {

Q_LOGGING_CATEGORY(lcLocaleData, "sanivo.localedata", QtInfoMsg)

constexpr const char *IsoDomain = "iso_3166-1";

// The catalogue is small (about 250 entries), read once on first use.
const QHash<QString, QByteArray> &englishNames()
{
    // The initialiser runs once, on the first call, and its result stays for the life of the
    // process. If the file can't be opened, the table stays empty and each code but XK then gives
    // an invalid country.
    static const QHash<QString, QByteArray> names = [] {
        QHash<QString, QByteArray> result;
        QFile file(QStringLiteral(SANIVO_ISO_CODES_JSON));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcLocaleData, "Country names unavailable: %s", qPrintable(file.errorString()));
            return result;
        }
        // Malformed JSON or a missing key ends as an empty array, so the table is then empty
        // without a warning.
        const QJsonArray entries
            = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("3166-1")).toArray();
        for (const QJsonValue &entry : entries) {
            const QJsonObject object = entry.toObject();
            const QString code = object.value(QLatin1String("alpha_2")).toString();
            const QString name = object.value(QLatin1String("name")).toString();
            if (code.size() == 2 && !name.isEmpty()) {
                result.insert(code, name.toUtf8());
            }
        }
        // gettext would otherwise answer in the locale's character set, while name() decodes
        // UTF-8. A country with an English name comes only from this table, so this has run before
        // name() calls dgettext().
        bind_textdomain_codeset(IsoDomain, "UTF-8");
        return result;
    }();
    return names;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

} // namespace

Country Country::fromAlpha2(QStringView code)
{
    // Checked before upper-casing, so m_alpha2 is either empty or exactly two letters from A to Z,
    // as the arithmetic in emojiFlag() needs.
    if (code.size() != 2 || !isAsciiLetter(code[0]) || !isAsciiLetter(code[1])) {
        return {};
    }
    const QString upper = code.toString().toUpper();
    Country country;
    // Kosovo carries the user-assigned code XK in EU certificates but is
    // missing from ISO 3166-1 and so from iso-codes.
    if (upper == QLatin1String("XK")) {
        country.m_alpha2 = upper;
        // m_englishName stays empty here, and gettext answers an empty text with the catalogue's
        // header, so name() must test this flag first.
        country.m_ownName = true;
        return country;
    }
    const auto &names = englishNames();
    const auto it = names.constFind(upper);
    if (it == names.constEnd()) {
        return {};
    }
    country.m_alpha2 = upper;
    country.m_englishName = it.value();
    return country;
}

QString Country::emojiFlag() const
{
    if (!isValid()) {
        return {};
    }
    QString flag;
    for (QChar letter : m_alpha2) {
        // A maps to U+1F1E6 and the rest follow in order: D is 3 further, U+1F1E9. These lie
        // beyond 16 bits, so each letter becomes a surrogate pair and a flag has four QChars.
        const char32_t indicator = 0x1F1E6 + (letter.unicode() - 'A');
        flag += QChar(QChar::highSurrogate(indicator));
        flag += QChar(QChar::lowSurrogate(indicator));
    }
    return flag;
}

QString Country::name() const
{
    if (!isValid()) {
        return {};
    }
    if (m_ownName) {
        return i18n("Kosovo");
    }
    // Looked up on each call, so a change of language shows at once.
    return QString::fromUtf8(dgettext(IsoDomain, m_englishName.constData()));
}

Country CountryLookup::fromAlpha2(const QString &code) const
{
    return Country::fromAlpha2(code);
}

} // namespace LocaleData
