// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// What the store's checks share: a store under the model contract checks, payloads to add,
// and a configuration folder of its own for each test function.

#pragma once

#include "certificatesmodel.h"

#include <certificatefixtures.h>
#include <orvoconfig.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// An inline variable is one object shared by all files that include this header. The message
// handler fills it and makeHome() empties it for each test.
inline QStringList recordedMessages;
// Optional and not owned. A test that points it at a local list must set it back to null before
// that list goes away, because the handler writes through it at every warning.
inline QStringList *eventLog = nullptr;

// Keeps warnings only and ignores other message types. With an event log set, the warning is also
// added there with a prefix, so its place among other events can be checked.
inline void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg) {
        recordedMessages.append(message);
        if (eventLog) {
            eventLog->append(QStringLiteral("log: ") + message);
        }
    }
}

// One store under Qt's model contract checks, with spies on everything it can signal.
struct Store
{
    // The tester and the spies are connected before a test can change the model, so no signal of a
    // change is missed. A breach of the model contract is reported as a failure of the running
    // test.
    explicit Store(bool testMode)
        : model(std::make_unique<CertificatesModel>(testMode))
        , tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest)
        , inserted(model.get(), &QAbstractItemModel::rowsInserted)
        , removed(model.get(), &QAbstractItemModel::rowsRemoved)
        , errors(model.get(), &CertificatesModel::importError)
    { }

    int rows() const { return model->rowCount({}); }
    // A document is read while the event loop runs: its result arrives when the reader ends.
    void importDocument(const QString &path)
    {
        // The spy must exist before the import starts, since a file that is not a PDF may finish
        // within the call itself.
        QSignalSpy finished(model.get(), &CertificatesModel::importFinished);
        const int before = rows();
        model->importCertificate(QUrl::fromLocalFile(path));
        if (path.endsWith(QLatin1String(".pdf"))) {
            // Nothing arrives while the reader runs.
            QVERIFY(model->isImporting());
            QCOMPARE(finished.count(), 0);
            QCOMPARE(rows(), before);
        }
        // The count is checked first because wait() would sit out its 60 seconds for a second
        // signal if the first had already come. A failed check leaves only this helper; the
        // calling test goes on.
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(!model->isImporting());
    }
    // An invalid value also converts to 0, the number of a vaccination, so check the row count
    // before relying on it.
    int type(int row) const { return model->data(model->index(row), CertificatesModel::TypeRole).toInt(); }
    QString display(int row) const { return model->data(model->index(row), Qt::DisplayRole).toString(); }
    // The role returns one of three certificate types, told apart by the exact type in the
    // variant. Whatever is neither a vaccination nor a test is read as a recovery.
    QByteArray raw(int row) const
    {
        const QVariant v = model->data(model->index(row), CertificatesModel::CertificateRole);
        if (v.canConvert<OrvoVaccinationCertificate>() && v.userType() == qMetaTypeId<OrvoVaccinationCertificate>()) {
            return v.value<OrvoVaccinationCertificate>().rawData();
        }
        if (v.userType() == qMetaTypeId<OrvoTestCertificate>()) {
            return v.value<OrvoTestCertificate>().rawData();
        }
        return v.value<OrvoRecoveryCertificate>().rawData();
    }

    // Must stay the first member: members are initialised in order of declaration, and the tester
    // and spies below take their pointer from it. It is also destroyed last.
    std::unique_ptr<CertificatesModel> model;
    QAbstractItemModelTester tester;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy errors;
};

// An invalid date becomes an empty string, which is how the fixtures are given a missing date.
inline QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// The identifier is made from name and dose, so calls that differ only in date or total share it.
inline QByteArray vaccination(const QString &name, int dose = 2, int total = 2, const QDate &date = QDate(2021, 6, 1))
{
    Fixtures::VaccinationSpec spec;
    spec.person.givenName = name;
    spec.dose = dose;
    spec.totalDoses = total;
    spec.date = isoDate(date);
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:VAC/") + name + QString::number(dose);
    return Fixtures::vaccination(spec);
}

inline QByteArray test(const QString &name,
                       const QDateTime &sampleTime = QDateTime(QDate(2021, 6, 10), QTime(9, 0), Qt::UTC))
{
    Fixtures::TestSpec spec;
    spec.person.givenName = name;
    spec.sampleTime = sampleTime.isValid() ? sampleTime.toString(Qt::ISODate) : QString();
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:TST/") + name;
    return Fixtures::test(spec);
}

inline QByteArray recovery(const QString &name, const QDate &validUntil = QDate(2021, 12, 1))
{
    Fixtures::RecoverySpec spec;
    spec.person.givenName = name;
    spec.validUntil = isoDate(validUntil);
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:REC/") + name;
    return Fixtures::recovery(spec);
}

// A vaccination with neither a date nor an expiry: relevant for no known time.
inline QByteArray timelessVaccination(const QString &name)
{
    Fixtures::VaccinationSpec spec;
    spec.person.givenName = name;
    spec.date = QString();
    spec.signing.expiresAt = QDateTime();
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:NONE/") + name;
    return Fixtures::vaccination(spec);
}

// Call makeHome() before anything else here: until then m_home is null and the paths cannot be
// formed.
class StoreHome
{
public:
    std::unique_ptr<QTemporaryDir> m_home;

    QString configPath() const { return m_home->filePath(QStringLiteral("sanivorc")); }

    void storeEntry(const QStringList &entries)
    {
        OrvoConfig config(QStringLiteral("sanivorc"), OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation);
        config.group(QStringLiteral("General")).writeEntry(QStringLiteral("certificates"), entries, OrvoConfig::Normal);
    }

    // Opens the configuration anew on each call, so a test sees what a model has written since the
    // last call.
    QStringList storedEntry() const
    {
        OrvoConfig config(QStringLiteral("sanivorc"), OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation);
        return config.group(QStringLiteral("General")).readEntry(QStringLiteral("certificates"), QStringList());
    }

    static QString b64(const QByteArray &payload) { return QString::fromLatin1(payload.toBase64()); }

    // Gives an empty array both for an empty file and for one that cannot be opened; use
    // QFile::exists to tell them apart.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_home->filePath(name);
        QFile file(path);
        // A short write counts as a failure too, and qFatal ends the run, since a test on a
        // half-written file would mean nothing.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("cannot write fixture file");
        }
        return path;
    }

    void makeHome()
    {
        // Replacing the old object also deletes its folder, so nothing stored by one test reaches
        // the next.
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
        // This subfolder is not created, so system-wide settings of the machine cannot mix with
        // the entries under test.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_home->filePath(QStringLiteral("system"))));
        recordedMessages.clear();
    }
};
