// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvolocalizedstring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

#include <libintl.h>

#ifndef SANIVO_INSTALL_LOCALEDIR
// Looks up texts with gettext and fills their numbered placeholders. setApplicationDomain stores
// the domain in one process-wide variable, which both lookups read, and binds its catalogue
// folder; until it is called, lookups use the initial domain with no folder bound here. Numbers
// become text in the default locale before substitute puts them into the translation.
#define SANIVO_INSTALL_LOCALEDIR "/usr/share/locale"
#endif

namespace {

QByteArray &domainStorage()
{
    static QByteArray domain("sanivo");
    return domain;
}

// One language is enough: the folder counts as soon as a subfolder holds the domain's catalogue,
// such as de/LC_MESSAGES/sanivo.mo.
bool hasCatalogue(const QString &localeDir, const QByteArray &domain)
{
    const QDir dir(localeDir);
    const QString mo = QStringLiteral("/LC_MESSAGES/") + QString::fromUtf8(domain) + QStringLiteral(".mo");
    const auto languages = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &lang : languages) {
        if (QFileInfo::exists(dir.filePath(lang) + mo)) {
            return true;
        }
    }
    return false;
}

QString localeDirFor(const QByteArray &domain)
{
    // The environment wins without a check for catalogues; the folder beside the program must hold
    // one, otherwise the installed path is used.
    const QString override = qEnvironmentVariable("SANIVO_LOCALEDIR");
    if (!override.isEmpty()) {
        return override;
    }
    if (QCoreApplication::instance()) {
        // A build tree and a relocated installation both keep the catalogues
        // in share/locale beside bin/.
        const QString local
            = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/locale"));
        if (hasCatalogue(local, domain)) {
            return local;
        }
    }
    return QStringLiteral(SANIVO_INSTALL_LOCALEDIR);
}

} // namespace

void OrvoLocalizedString::setApplicationDomain(const char *domain)
{
    domainStorage() = QByteArray(domain);
    const QByteArray dir = QFile::encodeName(localeDirFor(domainStorage()));
    bindtextdomain(domain, dir.constData());
    // The lookups read every result as UTF-8; without this gettext would convert to the character
    // set of the locale.
    bind_textdomain_codeset(domain, "UTF-8");
}

QString OrvoLocalizedString::translate(const char *context, const char *text)
{
    // gettext answers an empty text with the header of the catalogue, which must not reach the
    // window.
    if (!text || !*text) {
        return QString();
    }
    const QByteArray &domain = domainStorage();
    if (!context || !*context) {
        return QString::fromUtf8(dgettext(domain.constData(), text));
    }
    // gettext keeps the context in front of the text, separated by EOT.
    const QByteArray key = QByteArray(context) + '\004' + text;
    const char *found = dgettext(domain.constData(), key.constData());
    // Without a translation gettext returns the key itself, and the context would be shown along
    // with the text.
    if (found == key.constData() || key == found) {
        return QString::fromUtf8(text);
    }
    return QString::fromUtf8(found);
}

QString OrvoLocalizedString::translatePlural(const char *context, const char *singular, const char *plural,
                                             long long count)
{
    const QByteArray &domain = domainStorage();
    // The plural form follows the magnitude, so -1 is worded like 1.
    const unsigned long n = count < 0 ? static_cast<unsigned long>(-count) : static_cast<unsigned long>(count);
    if (!context || !*context) {
        return QString::fromUtf8(dngettext(domain.constData(), singular, plural, n));
    }
    const QByteArray key = QByteArray(context) + '\004' + singular;
    const char *found = dngettext(domain.constData(), key.constData(), plural, n);
    // Only the singular carries the context. An untranslated plural comes back as it was passed
    // and leaves through the last return.
    if (found == key.constData() || key == found) {
        return QString::fromUtf8(n == 1 ? singular : plural);
    }
    return QString::fromUtf8(found);
}

QString OrvoLocalizedString::substitute(const QString &text, const QStringList &args)
{
    if (args.isEmpty()) {
        return text;
    }
    QString result;
    result.reserve(text.size() + 16 * args.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) >= QLatin1Char('1')
            && text.at(i + 1) <= QLatin1Char('9')) {
            // One digit is read, so %12 is the first argument followed by a 2. With two arguments
            // %3 has index 2 and stays as text.
            const int index = text.at(i + 1).unicode() - '1';
            if (index < args.size()) {
                result += args.at(index);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

namespace {

QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QString OrvoLocalizedString::toArgument(double value)
{
    // Below this limit, just under 2^53, a double holds whole numbers exactly and the cast cannot
    // overflow: 3.0 gives 3, while 2.5 goes on to the general format.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        return number(static_cast<qlonglong>(value));
    }
    return numberLocale().toString(value, 'g', 15);
}

QString OrvoLocalizedString::number(qlonglong value)
{
    return numberLocale().toString(value);
}

QString OrvoLocalizedString::number(qulonglong value)
{
    return numberLocale().toString(value);
}
