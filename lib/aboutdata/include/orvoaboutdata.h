// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QCommandLineParser;

class OrvoAboutLicense
{
public:
    enum LicenseKey
    {
        Unknown = 0,
        GPL_V2 = 1,
        GPL = GPL_V2,
        LGPL_V2_1 = 2,
        LGPL = LGPL_V2_1,
        GPL_V3 = 3,
        LGPL_V3 = 4,
        AGPL_V3 = 5,
        MIT = 6,
        BSD_3_Clause = 7,
        Apache_V2 = 8,
    };

    enum VersionRestriction
    {
        OnlyThisVersion,
        OrLaterVersions,
    };

    /// Versioned licences default to "or any later version".
    explicit OrvoAboutLicense(LicenseKey key = Unknown, VersionRestriction restriction = OrLaterVersions);

    LicenseKey key() const { return m_key; }
    /// The licence's own English name, e.g. "GNU General Public License Version 2".
    QString name() const;
    /// The SPDX identifier, e.g. "GPL-2.0-or-later"; empty for Unknown.
    QString spdx() const;
    /// A short translated summary of what the licence allows.
    QString text() const;

private:
    LicenseKey m_key;
    VersionRestriction m_restriction;
};

class OrvoAboutPerson
{
public:
    OrvoAboutPerson(const QString &name = QString(), const QString &task = QString(),
                    const QString &emailAddress = QString(), const QString &webAddress = QString(),
                    const QString &userName = QString());

    QString name() const { return m_name; }
    QString task() const { return m_task; }
    QString emailAddress() const { return m_emailAddress; }
    QString webAddress() const { return m_webAddress; }
    QString userName() const { return m_userName; }

private:
    QString m_name;
    QString m_task;
    QString m_emailAddress;
    QString m_webAddress;
    QString m_userName;
};

// The application's identity, authors and licence, and the command-line
// options that show them.
class OrvoAboutData
{
public:
    OrvoAboutData(const QString &componentName = QString(), const QString &displayName = QString(),
                  const QString &version = QString(), const QString &shortDescription = QString(),
                  OrvoAboutLicense::LicenseKey licenseKey = OrvoAboutLicense::Unknown,
                  const QString &copyrightStatement = QString(), const QString &otherText = QString(),
                  const QString &homePageAddress = QString(), const QString &bugAddress = QString());

    OrvoAboutData &addAuthor(const QString &name, const QString &task = QString(),
                             const QString &emailAddress = QString(), const QString &webAddress = QString(),
                             const QString &userName = QString());
    /// Comma-separated lists, as translators fill them in for "Your names" and "Your emails".
    OrvoAboutData &setTranslator(const QString &names, const QString &emailAddresses);
    OrvoAboutData &setLicense(OrvoAboutLicense::LicenseKey key,
                              OrvoAboutLicense::VersionRestriction restriction = OrvoAboutLicense::OrLaterVersions);
    OrvoAboutData &setOrganizationDomain(const QByteArray &domain);
    OrvoAboutData &setOrganizationDomain(const QString &domain);
    /// The desktop entry's name without ".desktop", e.g. "org.example.App".
    OrvoAboutData &setDesktopFileName(const QString &desktopFileName);

    QString componentName() const { return m_componentName; }
    QString displayName() const { return m_displayName; }
    QString version() const { return m_version; }
    QString shortDescription() const { return m_shortDescription; }
    QString copyrightStatement() const { return m_copyrightStatement; }
    QString otherText() const { return m_otherText; }
    QString bugAddress() const { return m_bugAddress; }
    QString organizationDomain() const { return m_organizationDomain; }
    QString desktopFileName() const { return m_desktopFileName; }
    OrvoAboutLicense license() const { return m_license; }
    QList<OrvoAboutPerson> authors() const { return m_authors; }
    /// Empty while the translation still reads "Your names".
    QList<OrvoAboutPerson> translators() const;

    /// The text --author prints.
    QString authorsText() const;
    /// The text --license prints.
    QString licenseText() const;

    /// Adds -h/--help, -v/--version, --author and --license, and the description.
    bool setupCommandLine(QCommandLineParser *parser) const;
    /// Call after QCommandLineParser::process(): prints and exits(0) for --author and --license.
    void processCommandLine(QCommandLineParser *parser) const;

    /// Makes data the application's: its name, version, organisation domain and display name.
    static void setApplicationData(const OrvoAboutData &data);
    static OrvoAboutData applicationData();

private:
    QString m_componentName;
    QString m_displayName;
    QString m_version;
    QString m_shortDescription;
    QString m_copyrightStatement;
    QString m_otherText;
    QString m_bugAddress;
    QString m_organizationDomain;
    QString m_desktopFileName;
    OrvoAboutLicense m_license;
    QList<OrvoAboutPerson> m_authors;
    QString m_translatorNames;
    QString m_translatorEmails;
};
