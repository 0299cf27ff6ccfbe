// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"
#include "sanivo-version.h"
#include "trustupdater.h"

#include <orvohealthcertificate.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

QJsonValue propertyValue(const QMetaProperty &property, const QVariant &value)
{
    if (property.isEnumType()) {
        const char *key = property.enumerator().valueToKey(value.toInt());
        return key ? QJsonValue(QString::fromLatin1(key)) : QJsonValue(value.toInt());
    }
    switch (value.userType()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? date.toString(Qt::ISODate) : QString();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? dt.toString(Qt::ISODate) : QString();
    }
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

QJsonObject describe(const QString &source, const CertificatesModel &model, int row)
{
    static const char *const kinds[] = { "vaccination", "test", "recovery" };
    const QModelIndex index = model.index(row);
    const QVariant record = model.data(index, CertificatesModel::CertificateRole);
    const int kind = model.data(index, CertificatesModel::TypeRole).toInt();

    QJsonObject properties;
    if (const QMetaObject *meta = QMetaType::metaObjectForType(record.userType())) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            properties.insert(QString::fromLatin1(property.name()),
                              propertyValue(property, property.readOnGadget(record.constData())));
        }
    }
    const QDateTime relevantUntil = OrvoHealthCertificate::relevantUntil(record);

    return QJsonObject {
        { QStringLiteral("source"), source },
        { QStringLiteral("type"), QString::fromLatin1(kind >= 0 && kind < 3 ? kinds[kind] : "unknown") },
        { QStringLiteral("properties"), properties },
        { QStringLiteral("relevantUntil"), relevantUntil.isValid() ? relevantUntil.toString(Qt::ISODate) : QString() },
    };
}

// One line per trust file of the trust folders.
void listTrust()
{
    const auto entries = OrvoTrustLists::list();
    for (const auto &entry : entries) {
        QJsonObject object {
            { QStringLiteral("path"), entry.path },
            { QStringLiteral("kind"), OrvoTrustLists::kindName(entry.kind) },
            { QStringLiteral("signers"), entry.signers },
            { QStringLiteral("date"), entry.date.isValid() ? entry.date.toString(Qt::ISODate) : QString() },
            { QStringLiteral("used"), entry.used() },
            { QStringLiteral("reason"), OrvoTrustLists::stateName(entry.state) },
        };
        if (entry.verification() != OrvoTrustLists::NotChecked) {
            object.insert(QStringLiteral("verification"), OrvoTrustLists::verificationName(entry.verification()));
        }
        if (!entry.signatureFile.isEmpty()) {
            object.insert(QStringLiteral("signatureFile"), entry.signatureFile);
        }
        if (!entry.signedList.isEmpty()) {
            object.insert(QStringLiteral("signedList"), entry.signedList);
        }
        if (!entry.conflicts.isEmpty()) {
            object.insert(QStringLiteral("conflicts"), QJsonArray::fromStringList(entry.conflicts));
        }
        if (!entry.issuer.isEmpty()) {
            object.insert(QStringLiteral("issuer"), entry.issuer);
        }
        if (entry.signatureExpiry.isValid()) {
            object.insert(QStringLiteral("signatureExpiry"), entry.signatureExpiry.toString(Qt::ISODate));
        }
        if (entry.builtIn) {
            object.insert(QStringLiteral("builtIn"), true);
        }
        if (entry.switchedOff) {
            object.insert(QStringLiteral("switchedOff"), true);
        }
        if (!entry.kidMismatches.isEmpty()) {
            object.insert(QStringLiteral("kidMismatches"), QJsonArray::fromStringList(entry.kidMismatches));
        }
        std::fprintf(stdout, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // No window and no clipboard: a plain application starts faster than a
    // graphical one, and PDF pages and pictures are drawn without it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sanivo-inspect"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SANIVO_VERSION_STRING));
    OrvoLocalizedString::setApplicationDomain("sanivo");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        i18n("Shows what Sanivo would import from each FILE, as one JSON object per line for every certificate "
             "found, without touching your stored certificates. Import errors go to standard error. The exit "
             "status is 0 when every FILE held at least one certificate, 1 otherwise."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption trustDir(QStringLiteral("trust-dir"),
                                      i18n("Also trust the signer certificates and trust lists in DIR."),
                                      QStringLiteral("DIR"));
    parser.addOption(trustDir);
    const QCommandLineOption listTrustOption(
        QStringLiteral("list-trust"),
        i18n("List every trust file of the trust folders, as one JSON object per line, and exit."));
    parser.addOption(listTrustOption);
    const QCommandLineOption noDefaultTrust(
        QStringLiteral("no-default-trust"),
        i18n("Trust only the folders named with --trust-dir: not your own trust folder, the system's or the trust "
             "lists that come with Sanivo."));
    parser.addOption(noDefaultTrust);
    const QCommandLineOption updateTrust(
        QStringLiteral("update-trust"),
        i18n("Fetch fresh copies of the trust lists that come with Sanivo (over HTTPS, from their publishers), keep "
             "those that are newer and check out, and exit. Nothing else is ever downloaded or sent."));
    parser.addOption(updateTrust);
    parser.addPositionalArgument(QStringLiteral("FILE"), i18n("Certificate file, PDF document, image or wallet pass."),
                                 QStringLiteral("FILE..."));
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    // The lists of the user's folder that the user chose to use in the window count here too.
    const QSet<QByteArray> confirmations = CertificatesModel::storedTrustConfirmations();
    OrvoTrustLists::setConfirmed(confirmations);
    if (parser.isSet(noDefaultTrust)) {
        OrvoTrustLists::setDefaultFolders(false);
    }
    if (parser.isSet(updateTrust)) {
        // Sources and time bound as Sanivo's own settings give them.
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sanivo"),
                                 QStringLiteral("sanivo"));
        TrustUpdater updater;
        updater.readSettings(settings);
        bool ok = false;
        QObject::connect(&updater, &TrustUpdater::finished, &app, [&](bool succeeded) {
            ok = succeeded;
            app.quit();
        });
        updater.update();
        app.exec();
        std::fprintf(ok ? stdout : stderr, "%s\n", updater.message().toUtf8().constData());
        return ok ? 0 : 1;
    }
    if (parser.isSet(listTrustOption)) {
        for (const QString &dir : parser.values(trustDir)) {
            OrvoHealthCertificate::addTrustDirectory(dir);
        }
        listTrust();
        return 0;
    }
    if (files.isEmpty()) {
        // A usage error: to standard error.
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 1;
    }
    for (const QString &dir : parser.values(trustDir)) {
        OrvoHealthCertificate::addTrustDirectory(dir);
    }

    // A private, throw-away configuration: the user's stored list is never read or written.
    QTemporaryDir config;
    if (!config.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(i18n("Cannot create a temporary folder.")));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config.filePath(QStringLiteral("none"))));

    // The error is printed once, as the model reports it; its log line would say it again.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.startsWith(QLatin1String("Failed to import "))) {
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        }
    });

    // "-" is standard input, read within the same bound as a file and imported from a copy.
    QStringList paths;
    for (const QString &file : files) {
        if (file != QLatin1String("-")) {
            paths.append(file);
            continue;
        }
        QByteArray content;
        char chunk[64 * 1024];
        while (content.size() <= CertificatesModel::maximumFileSize) {
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n > 0) {
                content.append(chunk, int(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        const QString copy = config.filePath(QStringLiteral("stdin-%1").arg(paths.size()));
        QFile out(copy);
        if (content.size() > CertificatesModel::maximumFileSize) {
            paths.append(QString());
        } else if (out.open(QIODevice::WriteOnly) && out.write(content) == content.size()) {
            paths.append(copy);
        } else {
            paths.append(config.filePath(QStringLiteral("unwritable")));
        }
    }

    CertificatesModel model(false);
    OrvoTrustLists::setConfirmed(confirmations);
    // Looking at a trust list must not add it.
    model.setAddsTrustLists(false);
    // Every document by a reader of its own, up to one per processor; results in argument order.
    model.setParallelReads(QThread::idealThreadCount());
    int current = 0;
    QStringList sources;
    QVector<int> rows;
    QObject::connect(&model, &CertificatesModel::certificateImported, [&](int row) { rows.append(row); });
    bool failed = false;
    bool allFound = true;
    QObject::connect(&model, &CertificatesModel::importError, [&](const QString &error) {
        failed = true;
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    });
    QObject::connect(&model, &CertificatesModel::importFinished, [&](const QUrl &) {
        for (const int row : qAsConst(rows)) {
            const QJsonObject object = describe(sources.at(current), model, row);
            std::fprintf(stdout, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
        }
        std::fflush(stdout);
        rows.clear();
        allFound = allFound && !failed;
        failed = false;
        ++current;
    });

    for (int i = 0; i < paths.size(); ++i) {
        if (paths.at(i).isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(i18n("File is too large to hold a certificate: %1", files.at(i))));
            allFound = false;
            continue;
        }
        sources.append(files.at(i));
        model.importCertificate(QUrl::fromLocalFile(paths.at(i)));
    }
    model.waitForImports();
    return allFound ? 0 : 1;
}
