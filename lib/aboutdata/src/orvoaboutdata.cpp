// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvoaboutdata.h"

#include <orvolocalizedstring.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Holds a program's identity, authors, translators and license, and turns them into Qt's
// application properties and the texts behind --author and --license. A caller fills an object
// through setters that can be chained, then hands it to setApplicationData(), which keeps a copy
// in the single process-wide slot here and passes the fields on to Qt. On the command line,
// setupCommandLine() has to run before the parser processes the arguments, and
// processCommandLine() after.
std::optional<OrvoAboutData> &applicationDataStorage()
{
    static std::optional<OrvoAboutData> data;
    return data;
}

// Both names are used once to add the option and once to look it up, so the two places cannot
// drift apart.
const QString authorOption = QStringLiteral("author");
const QString licenseOption = QStringLiteral("license");

// std::exit() runs static destructors but does not unwind the stack, so objects local to main(),
// such as the application, are not destroyed.
[[noreturn]] void printAndExit(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    std::exit(0);
}

// Gives the name indented by four spaces, the address in angle brackets if there is one, and the
// task on a second line indented by eight. There is no trailing newline; authorsText() puts one in
// front of each entry.
QString personLine(const OrvoAboutPerson &person)
{
    QString line = QStringLiteral("    ") + person.name();
    if (!person.emailAddress().isEmpty()) {
        line += QStringLiteral(" <") + person.emailAddress() + QLatin1Char('>');
    }
    if (!person.task().isEmpty()) {
        line += QStringLiteral("\n        ") + person.task();
    }
    return line;
}

} // namespace

OrvoAboutLicense::OrvoAboutLicense(LicenseKey key, VersionRestriction restriction)
    : m_key(key)
    , m_restriction(restriction)
{ }

// The names stay untranslated, and only the fallback goes through i18n(). The version restriction
// does not show here; licenseText() words it.
QString OrvoAboutLicense::name() const
{
    switch (m_key) {
    case GPL_V2:
        return QStringLiteral("GNU General Public License Version 2");
    case LGPL_V2_1:
        return QStringLiteral("GNU Lesser General Public License Version 2.1");
    case GPL_V3:
        return QStringLiteral("GNU General Public License Version 3");
    case LGPL_V3:
        return QStringLiteral("GNU Lesser General Public License Version 3");
    case AGPL_V3:
        return QStringLiteral("GNU Affero General Public License Version 3");
    case MIT:
        return QStringLiteral("MIT License");
    case BSD_3_Clause:
        return QStringLiteral("BSD 3-Clause License");
    case Apache_V2:
        return QStringLiteral("Apache License Version 2.0");
    case Unknown:
        break;
    }
    return i18n("Not specified");
}

// The suffix applies to the GNU licenses alone: GPL_V2 with OnlyThisVersion gives "GPL-2.0-only",
// while MIT stays "MIT" whatever the restriction. licenseText() relies on the "-or-later" ending.
QString OrvoAboutLicense::spdx() const
{
    const QString suffix = m_restriction == OrLaterVersions ? QStringLiteral("-or-later") : QStringLiteral("-only");
    switch (m_key) {
    case GPL_V2:
        return QStringLiteral("GPL-2.0") + suffix;
    case LGPL_V2_1:
        return QStringLiteral("LGPL-2.1") + suffix;
    case GPL_V3:
        return QStringLiteral("GPL-3.0") + suffix;
    case LGPL_V3:
        return QStringLiteral("LGPL-3.0") + suffix;
    case AGPL_V3:
        return QStringLiteral("AGPL-3.0") + suffix;
    case MIT:
        return QStringLiteral("MIT");
    case BSD_3_Clause:
        return QStringLiteral("BSD-3-Clause");
    case Apache_V2:
        return QStringLiteral("Apache-2.0");
    case Unknown:
        break;
    }
    return QString();
}

// Licenses share a summary by what they ask of someone passing the program on: the same license
// for the whole, the same license for the library itself, or just keeping the notices.
QString OrvoAboutLicense::text() const
{
    switch (m_key) {
    case GPL_V2:
    case GPL_V3:
    case AGPL_V3:
        return i18n("This program is free software: you may use, study, share and change it. Whoever passes it "
                    "on, changed or not, must pass it on under the same license, together with its source code. "
                    "It comes without any warranty.");
    case LGPL_V2_1:
    case LGPL_V3:
        return i18n("This library is free software: you may use, study, share and change it, also as part of "
                    "programs under other terms. Whoever passes the library itself on, changed or not, must pass "
                    "it on under the same license, together with its source code. It comes without any warranty.");
    case MIT:
    case BSD_3_Clause:
    case Apache_V2:
        return i18n("This program is free software: you may use, share and change it, also as part of programs "
                    "under other terms, as long as its copyright notice and license are kept. It comes without any "
                    "warranty.");
    case Unknown:
        break;
    }
    return i18n("No licensing terms for this program have been specified.");
}

OrvoAboutPerson::OrvoAboutPerson(const QString &name, const QString &task, const QString &emailAddress,
                                 const QString &webAddress, const QString &userName)
    : m_name(name)
    , m_task(task)
    , m_emailAddress(emailAddress)
    , m_webAddress(webAddress)
    , m_userName(userName)
{ }

// Only the key is passed on, so the license starts with the default restriction: GPL_V2 means
// "GPL-2.0-or-later" until setLicense() says otherwise.
OrvoAboutData::OrvoAboutData(const QString &componentName, const QString &displayName, const QString &version,
                             const QString &shortDescription, OrvoAboutLicense::LicenseKey licenseKey,
                             const QString &copyrightStatement, const QString &otherText,
                             const QString & /*homePageAddress: no page shows it*/, const QString &bugAddress)
    : m_componentName(componentName)
    , m_displayName(displayName)
    , m_version(version)
    , m_shortDescription(shortDescription)
    , m_copyrightStatement(copyrightStatement)
    , m_otherText(otherText)
    , m_bugAddress(bugAddress)
    , m_license(licenseKey)
{ }

// Authors are printed in the order they were added, and duplicates are kept.
OrvoAboutData &OrvoAboutData::addAuthor(const QString &name, const QString &task, const QString &emailAddress,
                                        const QString &webAddress, const QString &userName)
{
    m_authors.append(OrvoAboutPerson(name, task, emailAddress, webAddress, userName));
    return *this;
}

// Stores the lists as given; translators() splits them and filters out placeholders on each call.
OrvoAboutData &OrvoAboutData::setTranslator(const QString &names, const QString &emailAddresses)
{
    m_translatorNames = names;
    m_translatorEmails = emailAddresses;
    return *this;
}

// Replaces the key and the restriction together, so leaving out the restriction returns to "or
// later" even after an earlier call narrowed it.
OrvoAboutData &OrvoAboutData::setLicense(OrvoAboutLicense::LicenseKey key,
                                         OrvoAboutLicense::VersionRestriction restriction)
{
    m_license = OrvoAboutLicense(key, restriction);
    return *this;
}

OrvoAboutData &OrvoAboutData::setOrganizationDomain(const QByteArray &domain)
{
    m_organizationDomain = QString::fromUtf8(domain);
    return *this;
}

OrvoAboutData &OrvoAboutData::setOrganizationDomain(const QString &domain)
{
    m_organizationDomain = domain;
    return *this;
}

// Reaches Qt only through setApplicationData(), so a change made after that call needs another
// one.
OrvoAboutData &OrvoAboutData::setDesktopFileName(const QString &desktopFileName)
{
    m_desktopFileName = desktopFileName;
    return *this;
}

QList<OrvoAboutPerson> OrvoAboutData::translators() const
{
    QList<OrvoAboutPerson> people;
    // The untranslated placeholder means nobody has translated the program yet.
    if (m_translatorNames.trimmed().isEmpty() || m_translatorNames == QLatin1String("Your names")) {
        return people;
    }
    const QStringList names = m_translatorNames.split(QLatin1Char(','));
    QStringList emails;
    // With the placeholder still in place the list stays empty, and every translator gets an empty
    // address.
    if (m_translatorEmails != QLatin1String("Your emails")) {
        emails = m_translatorEmails.split(QLatin1Char(','));
    }
    // Names and addresses pair up by position, and a blank name still uses up its position: names
    // "A, ,B" with addresses "x,y,z" give A with x and B with z. Missing addresses become empty
    // and surplus ones are ignored.
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed();
        if (!name.isEmpty()) {
            people.append(OrvoAboutPerson(name, QString(), i < emails.size() ? emails.at(i).trimmed() : QString()));
        }
    }
    return people;
}

// Builds up to three parts, for authors, translators and the bug address, and joins them with a
// blank line. Parts with nothing to say are left out, except the authors, who get a sentence of
// their own when none were added.
QString OrvoAboutData::authorsText() const
{
    QStringList parts;
    if (m_authors.isEmpty()) {
        parts.append(i18n("%1 was written by somebody who wants to remain anonymous.", m_displayName));
    } else {
        QString block = i18n("%1 was written by:", m_displayName);
        for (const OrvoAboutPerson &author : m_authors) {
            block += QLatin1Char('\n') + personLine(author);
        }
        parts.append(block);
    }
    const QList<OrvoAboutPerson> people = translators();
    if (!people.isEmpty()) {
        QString block = i18n("Translated by:");
        for (const OrvoAboutPerson &translator : people) {
            block += QLatin1Char('\n') + personLine(translator);
        }
        parts.append(block);
    }
    if (!m_bugAddress.isEmpty()) {
        parts.append(i18n("Please report bugs to %1.", m_bugAddress));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString OrvoAboutData::licenseText() const
{
    // Without a known license there are no terms to name, so the summary stands alone.
    if (m_license.key() == OrvoAboutLicense::Unknown) {
        return m_license.text();
    }
    const bool versioned = m_license.spdx().endsWith(QLatin1String("-or-later"));
    const QString terms = versioned
        ? i18n("%1 is distributed under the terms of the %2, or (at your option) any later version.", m_displayName,
               m_license.name())
        : i18n("%1 is distributed under the terms of the %2.", m_displayName, m_license.name());
    return terms + QStringLiteral("\n\n") + m_license.text();
}

// Returns false for a null parser or when --author or --license cannot be added, for instance
// because the name is taken. If --author fails, --license is not tried. The results for help and
// version are not looked at.
bool OrvoAboutData::setupCommandLine(QCommandLineParser *parser) const
{
    if (!parser) {
        return false;
    }
    if (!m_shortDescription.isEmpty()) {
        parser->setApplicationDescription(m_shortDescription);
    }
    parser->addHelpOption();
    parser->addVersionOption();
    return parser->addOption(QCommandLineOption(authorOption, i18n("Show author information.")))
        && parser->addOption(QCommandLineOption(licenseOption, i18n("Show license information.")));
}

void OrvoAboutData::processCommandLine(QCommandLineParser *parser) const
{
    if (!parser) {
        return;
    }
    // optionNames() lists what was given, without warning about options never added.
    const QStringList given = parser->optionNames();
    // printAndExit() does not return, so when both options are given only the authors are printed.
    if (given.contains(authorOption)) {
        printAndExit(authorsText());
    }
    if (given.contains(licenseOption)) {
        printAndExit(licenseText());
    }
}

// Call it once the application object exists, since the display name and desktop file name depend
// on it. A later call replaces the stored copy.
void OrvoAboutData::setApplicationData(const OrvoAboutData &data)
{
    applicationDataStorage() = data;
    QCoreApplication::setApplicationName(data.componentName());
    QCoreApplication::setApplicationVersion(data.version());
    // An empty domain is not passed on, so one already set in Qt survives.
    if (!data.organizationDomain().isEmpty()) {
        QCoreApplication::setOrganizationDomain(data.organizationDomain());
    }
    // Qt's default settings need an organisation; keep them beside our own files.
    if (QCoreApplication::organizationName().isEmpty()) {
        QCoreApplication::setOrganizationName(data.componentName());
    }
    // The cast gives null for a plain QCoreApplication or when there is no instance yet, and the
    // window-related properties are then skipped.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setApplicationDisplayName(data.displayName());
        if (!data.desktopFileName().isEmpty()) {
            QGuiApplication::setDesktopFileName(data.desktopFileName());
        }
    }
}

OrvoAboutData OrvoAboutData::applicationData()
{
    if (applicationDataStorage()) {
        return *applicationDataStorage();
    }
    OrvoAboutData data(QCoreApplication::applicationName(), QCoreApplication::applicationName(),
                       QCoreApplication::applicationVersion());
    data.setOrganizationDomain(QCoreApplication::organizationDomain());
    return data;
}
