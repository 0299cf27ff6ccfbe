// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"

#include <barcoderenderer.h>
#include <certificatefixtures.h>
#include <divocfixtures.h>
#include <documentfixtures.h>
#include <orvohealthcertificateclock.h>
#include <schemefixtures.h>
#include <whofixtures.h>

#include <barcoderenderer.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList recordedMessages;
QStringList *eventLog = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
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
        QSignalSpy finished(model.get(), &CertificatesModel::importFinished);
        const int before = rows();
        model->importCertificate(QUrl::fromLocalFile(path));
        if (path.endsWith(QLatin1String(".pdf"))) {
            // Nothing arrives while the reader runs.
            QVERIFY(model->isImporting());
            QCOMPARE(finished.count(), 0);
            QCOMPARE(rows(), before);
        }
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(!model->isImporting());
    }
    int type(int row) const { return model->data(model->index(row), CertificatesModel::TypeRole).toInt(); }
    QString display(int row) const { return model->data(model->index(row), Qt::DisplayRole).toString(); }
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

    std::unique_ptr<CertificatesModel> model;
    QAbstractItemModelTester tester;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy errors;
};

QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QByteArray vaccination(const QString &name, int dose = 2, int total = 2, const QDate &date = QDate(2021, 6, 1))
{
    Fixtures::VaccinationSpec spec;
    spec.person.givenName = name;
    spec.dose = dose;
    spec.totalDoses = total;
    spec.date = isoDate(date);
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:VAC/") + name + QString::number(dose);
    return Fixtures::vaccination(spec);
}

QByteArray test(const QString &name, const QDateTime &sampleTime = QDateTime(QDate(2021, 6, 10), QTime(9, 0), Qt::UTC))
{
    Fixtures::TestSpec spec;
    spec.person.givenName = name;
    spec.sampleTime = sampleTime.isValid() ? sampleTime.toString(Qt::ISODate) : QString();
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:TST/") + name;
    return Fixtures::test(spec);
}

QByteArray recovery(const QString &name, const QDate &validUntil = QDate(2021, 12, 1))
{
    Fixtures::RecoverySpec spec;
    spec.person.givenName = name;
    spec.validUntil = isoDate(validUntil);
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:REC/") + name;
    return Fixtures::recovery(spec);
}

// A vaccination with neither a date nor an expiry: relevant for no known time.
QByteArray timelessVaccination(const QString &name)
{
    Fixtures::VaccinationSpec spec;
    spec.person.givenName = name;
    spec.date = QString();
    spec.signing.expiresAt = QDateTime();
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:NONE/") + name;
    return Fixtures::vaccination(spec);
}

// Codes side by side on one white picture, as a printed card with several codes.
QImage sideBySide(const QVector<QImage> &codes)
{
    int width = 0;
    int height = 0;
    for (const QImage &code : codes) {
        width += code.width() + 40;
        height = std::max(height, code.height());
    }
    QImage picture(width, height + 40, QImage::Format_Grayscale8);
    picture.fill(255);
    QPainter painter(&picture);
    int x = 20;
    for (const QImage &code : codes) {
        painter.drawImage(x, 20, code);
        x += code.width() + 40;
    }
    return picture;
}

QList<QByteArray> healthCardChunks(const QString &given, int count)
{
    SchemeFixtures::ShcSpec spec;
    spec.given = QStringList { given };
    return SchemeFixtures::shcChunks(SchemeFixtures::shcJws(spec), count);
}

} // namespace

class ModelCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    QString configPath() const { return m_home->filePath(QStringLiteral("sanivorc")); }

    void storeEntry(const QStringList &entries)
    {
        OrvoConfig config(QStringLiteral("sanivorc"), OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation);
        config.group(QStringLiteral("General")).writeEntry(QStringLiteral("certificates"), entries, OrvoConfig::Normal);
    }

    QStringList storedEntry() const
    {
        OrvoConfig config(QStringLiteral("sanivorc"), OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation);
        return config.group(QStringLiteral("General")).readEntry(QStringLiteral("certificates"), QStringList());
    }

    static QString b64(const QByteArray &payload) { return QString::fromLatin1(payload.toBase64()); }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_home->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("cannot write fixture file");
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qInstallMessageHandler(recordMessage);
        // Orders and states are judged at a fixed instant.
        OrvoHealthCertificateClock::setCurrentDateTime(QDateTime(QDate(2021, 6, 11), QTime(12, 0), Qt::UTC));
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_home->filePath(QStringLiteral("system"))));
        recordedMessages.clear();
    }

    // Construction and what every row offers

    void emptyConfigurationHasNoRows()
    {
        Store store(false);
        QCOMPARE(store.rows(), 0);
        QVERIFY(!QFile::exists(configPath()));
    }

    void testModeShowsFourSamples()
    {
        storeEntry({ b64(recovery(QStringLiteral("Stored"))) });
        Store store(true);
        QCOMPARE(store.rows(), 4);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(store.model->data(store.model->index(row), CertificatesModel::TypeRole), QVariant(0));
            QCOMPARE(store.display(row), QStringLiteral("Vaccination 2/2 (Erika Mustermann)"));
            QCOMPARE(store.raw(row).size(), 501);
        }
    }

    void dataRejectsForeignIndexesAndRoles()
    {
        Store store(true);
        QStringListModel other({ QStringLiteral("a") });
        QVERIFY(!store.model->data(QModelIndex(), Qt::DisplayRole).isValid());
        QVERIFY(!store.model->data(other.index(0), Qt::DisplayRole).isValid());
        QVERIFY(!store.model->data(store.model->index(0), Qt::DecorationRole).isValid());
        QVERIFY(!store.model->data(store.model->index(0), Qt::UserRole).isValid());
        QVERIFY(!store.model->data(store.model->index(0), CertificatesModel::TypeRole + 1).isValid());
        QCOMPARE(store.model->data(store.model->index(0), CertificatesModel::CertificateRole).userType(),
                 qMetaTypeId<OrvoVaccinationCertificate>());
    }

    void roleNames()
    {
        Store store(true);
        const auto names = store.model->roleNames();
        QCOMPARE(names.value(257), QByteArray("certificate"));
        QCOMPARE(names.value(258), QByteArray("type"));
        QCOMPARE(names.value(Qt::DisplayRole), QByteArray("display"));
    }

    void displayText_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");

        QTest::newRow("Vaccination with doses names them")
            << vaccination(QStringLiteral("Anna"), 2, 2) << 0 << QStringLiteral("Vaccination 2/2 (Anna Mustermann)");
        QTest::newRow("Vaccination without dose number leaves them out")
            << vaccination(QStringLiteral("Berta"), 0, 2) << 0 << QStringLiteral("Vaccination (Berta Mustermann)");
        QTest::newRow("Vaccination without total doses leaves them out")
            << vaccination(QStringLiteral("Cora"), 1, 0) << 0 << QStringLiteral("Vaccination (Cora Mustermann)");
        const QDateTime sample(QDate(2021, 6, 10), QTime(9, 0), Qt::UTC);
        QTest::newRow("Test shows its sample day")
            << test(QStringLiteral("Dora"), sample) << 1
            << QStringLiteral("Test %1 (Dora Mustermann)")
                   .arg(QLocale().toString(QDate(2021, 6, 10), QLocale::NarrowFormat));
        Fixtures::TestSpec undated;
        undated.person.givenName = QStringLiteral("Emma");
        undated.sampleTime = QString();
        undated.signing.issuedAt = QDateTime(QDate(2021, 5, 3), QTime(8, 0), Qt::UTC);
        QTest::newRow("Test without sample time shows its issue day")
            << Fixtures::test(undated) << 1
            << QStringLiteral("Test %1 (Emma Mustermann)")
                   .arg(QLocale().toString(QDate(2021, 5, 3), QLocale::NarrowFormat));
        QTest::newRow("Recovery") << recovery(QStringLiteral("Frida")) << 2
                                  << QStringLiteral("Recovery (Frida Mustermann)");
    }

    void displayText()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, type);
        QFETCH(QString, text);
        storeEntry({ b64(payload) });
        Store store(false);
        QCOMPARE(store.rows(), 1);
        QCOMPARE(store.type(0), type);
        QCOMPARE(store.display(0), text);
    }

    // Order and stored form

    void loadsInRelevanceOrder()
    {
        // Relevant until: the test 72 h after its sample, the recovery to the
        // end of its last day, the vaccination a year after the dose (no expiry).
        const QByteArray t = test(QStringLiteral("Test"), QDateTime(QDate(2021, 6, 10), QTime(9, 0), Qt::UTC));
        const QByteArray r = recovery(QStringLiteral("Rec"), QDate(2021, 9, 1));
        Fixtures::VaccinationSpec spec;
        spec.person.givenName = QStringLiteral("Vac");
        spec.date = QStringLiteral("2021-06-01");
        spec.signing.expiresAt = QDateTime();
        const QByteArray v = Fixtures::vaccination(spec);
        const QByteArray none = timelessVaccination(QStringLiteral("Timeless"));

        storeEntry({ b64(none), b64(t), b64(r), b64(v) });
        Store store(false);
        QCOMPARE(store.rows(), 4);
        QCOMPARE(store.raw(0), v);
        QCOMPARE(store.raw(1), r);
        QCOMPARE(store.raw(2), t);
        QCOMPARE(store.raw(3), none);
    }

    void equalTimesOrderByPayloadBytes()
    {
        const QDateTime sample(QDate(2021, 6, 10), QTime(9, 0), Qt::UTC);
        QByteArray a = test(QStringLiteral("Aaron"), sample);
        QByteArray b = test(QStringLiteral("Bert"), sample);
        if (b < a) {
            std::swap(a, b);
        }
        QByteArray c = timelessVaccination(QStringLiteral("Nodate1"));
        QByteArray d = timelessVaccination(QStringLiteral("Nodate2"));
        if (d < c) {
            std::swap(c, d);
        }
        storeEntry({ b64(d), b64(b), b64(c), b64(a) });
        Store store(false);
        QCOMPARE(store.rows(), 4);
        QCOMPARE(store.raw(0), a);
        QCOMPARE(store.raw(1), b);
        QCOMPARE(store.raw(2), c);
        QCOMPARE(store.raw(3), d);
    }

    void damagedEntriesAreSkipped_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("keptAside");
        const QString a = b64(vaccination(QStringLiteral("Anna")));
        const QString b = b64(recovery(QStringLiteral("Bert")));
        QString broken = a;
        broken.insert(40, QStringLiteral("\n\t *"));
        broken.insert(10, QStringLiteral("\r\n"));
        QTest::newRow("Garbage after two certificates") << QStringList { a, b, QStringLiteral("garbage") } << 2 << true;
        QTest::newRow("Line breaks and foreign characters in Base64 are skipped")
            << QStringList { broken } << 1 << false;
        QString stray = b;
        stray.insert(60, QStringLiteral("-_"));
        stray.insert(40, QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
        stray.insert(20, QStringLiteral("=="));
        QTest::newRow("Padding, non-ASCII and URL-safe characters inside Base64 are skipped")
            << QStringList { stray } << 1 << false;
        QTest::newRow("Empty string, nothing worth keeping") << QStringList { QString() } << 0 << false;
        QTest::newRow("Duplicates load as two rows") << QStringList { a, a } << 2 << false;
    }

    void damagedEntriesAreSkipped()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, rows);
        QFETCH(bool, keptAside);
        storeEntry(entries);
        Store store(false);
        QCOMPARE(store.rows(), rows);
        QCOMPARE(storedEntry(), entries); // loading never writes
        QVERIFY(store.model->importCertificateFromData(test(QStringLiteral("Cora"))));
        QCOMPARE(QFile::exists(configPath() + QStringLiteral(".unreadable")), keptAside);
    }

    // Adding

    void addingKeepsOrderAndStores()
    {
        Store store(false);
        const QByteArray v = vaccination(QStringLiteral("Anna"));
        const QByteArray t = test(QStringLiteral("Bert"));
        QVERIFY(store.model->importCertificateFromData(t));
        QVERIFY(store.model->importCertificateFromData(v));
        QCOMPARE(store.rows(), 2);
        QCOMPARE(store.inserted.count(), 2);
        QCOMPARE(store.inserted.at(1).at(1).toInt(), 0); // the vaccination stays relevant longer
        QCOMPARE(storedEntry(), (QStringList { b64(v), b64(t) }));

        // Older than everything stored: goes last.
        const QByteArray old = test(QStringLiteral("Cora"), QDateTime(QDate(2021, 1, 1), QTime(9, 0), Qt::UTC));
        QVERIFY(store.model->importCertificateFromData(old));
        QCOMPARE(store.inserted.last().at(1).toInt(), 2);
        QCOMPARE(store.inserted.last().at(2).toInt(), 2);

        store.model.reset();
        Store reloaded(false);
        QCOMPARE(reloaded.rows(), 3);
        QCOMPARE(reloaded.raw(0), v);
        QCOMPARE(reloaded.raw(2), old);
    }

    void storedFormIsStandardBase64()
    {
        // Payload lengths with both remainders modulo 3 that the text form allows
        // ("HC1:" and Base45 leave 0 or 1), so both padding cases are written.
        QVector<QByteArray> payloads;
        QSet<int> remainders;
        for (int i = 0; remainders.size() < 2 && i < 30; ++i) {
            const QByteArray payload = recovery(QStringLiteral("N") + QString(i, QLatin1Char('x')));
            if (!remainders.contains(payload.size() % 3)) {
                remainders.insert(payload.size() % 3);
                payloads.append(payload);
            }
        }
        QCOMPARE(remainders.size(), 2);
        Store store(false);
        for (const QByteArray &payload : payloads) {
            QVERIFY(store.model->importCertificateFromData(payload));
        }
        QStringList expected;
        for (int row = 0; row < store.rows(); ++row) {
            expected.append(QString::fromLatin1(store.raw(row).toBase64()));
        }
        QCOMPARE(storedEntry(), expected);
    }

    void duplicatesAreRefusedSilently()
    {
        Store store(false);
        const QByteArray r = recovery(QStringLiteral("Anna"));
        QVERIFY(store.model->importCertificateFromData(r));
        const QStringList before = storedEntry();
        QVERIFY(store.model->importCertificateFromData(r));
        QVERIFY(store.model->importCertificateFromText(QString::fromUtf8(r)));
        QCOMPARE(store.rows(), 1);
        QCOMPARE(store.inserted.count(), 1);
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(storedEntry(), before);
    }

    void sampleIsADuplicateInTestMode()
    {
        Store store(true);
        QVERIFY(store.model->importCertificateFromData(store.raw(0)));
        QCOMPARE(store.rows(), 4);
        QCOMPARE(store.inserted.count(), 0);
    }

    void otherKindsAreNeverDuplicates()
    {
        // Same holder and day in every kind.
        Store store(false);
        QVERIFY(store.model->importCertificateFromData(vaccination(QStringLiteral("Anna"))));
        QVERIFY(store.model->importCertificateFromData(test(QStringLiteral("Anna"))));
        QVERIFY(store.model->importCertificateFromData(recovery(QStringLiteral("Anna"))));
        QCOMPARE(store.rows(), 3);
    }

    void testModeNeverWrites()
    {
        const QStringList stored { b64(vaccination(QStringLiteral("Anna"))) };
        storeEntry(stored);
        {
            Store store(true);
            QVERIFY(store.model->importCertificateFromData(test(QStringLiteral("Bert"))));
            QCOMPARE(store.rows(), 5);
            QVERIFY(store.model->removeRows(0, 3));
            QCOMPARE(store.rows(), 2);
        }
        QCOMPARE(storedEntry(), stored);
        Store store(false);
        QCOMPARE(store.rows(), 1);
    }

    // Removal

    void removalRewritesTheEntry()
    {
        const QString a = b64(vaccination(QStringLiteral("Anna")));
        const QString b = b64(recovery(QStringLiteral("Bert")));
        storeEntry({ a, b, QStringLiteral("garbage") });
        {
            Store store(false);
            QVERIFY(store.model->removeRow(0));
            QCOMPARE(store.rows(), 1);
            QCOMPARE(store.removed.count(), 1);
            QCOMPARE(store.removed.at(0).at(1).toInt(), 0);
            QCOMPARE(store.removed.at(0).at(2).toInt(), 0);
        }
        QCOMPARE(storedEntry(), QStringList { b });
        Store store(false);
        QCOMPARE(store.rows(), 1);
    }

    void unreadableItemsAreKeptAside()
    {
        const QString a = b64(vaccination(QStringLiteral("Anna")));
        QString damaged = b64(recovery(QStringLiteral("Bert")));
        damaged.chop(12);
        // As a later version might store it: a scheme this one does not know, wrapped.
        const QString foreign = b64("XZ9:/" + QByteArray(300, 'Q'));
        QString wrapped = foreign;
        wrapped.insert(12, QStringLiteral("\n "));
        storeEntry({ a, damaged, wrapped, damaged });
        const QString side = configPath() + QStringLiteral(".unreadable");
        const QByteArray kept = (damaged + QLatin1Char('\n') + foreign + QLatin1Char('\n')).toLatin1();
        {
            Store store(false);
            QCOMPARE(store.rows(), 1);
            QVERIFY(!QFile::exists(side));
            QVERIFY(store.model->importCertificateFromData(test(QStringLiteral("Cora"))));
            QCOMPARE(readFile(side), kept);
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(side).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
            QCOMPARE(
                recordedMessages,
                QStringList { QStringLiteral("Stored certificates that cannot be read are kept in \"%1\"").arg(side) });
            QCOMPARE(storedEntry().size(), 2);
            QVERIFY(store.model->removeRow(0));
            QCOMPARE(recordedMessages.size(), 1);
        }
        // The same items stored again, as by a second downgrade, are not kept twice.
        storeEntry(storedEntry() + QStringList { foreign, damaged });
        {
            Store store(false);
            QVERIFY(store.model->removeRow(0));
        }
        QCOMPARE(readFile(side), kept);
        QCOMPARE(storedEntry(), QStringList());
    }

    void unreadableItemsStayWhenTheyCannotBeKept()
    {
        const QString a = b64(vaccination(QStringLiteral("Anna")));
        storeEntry({ a, QStringLiteral("garbage") });
        QVERIFY(QDir().mkpath(configPath() + QStringLiteral(".unreadable")));
        Store store(false);
        const QByteArray b = recovery(QStringLiteral("Bert"));
        QVERIFY(store.model->importCertificateFromData(b));
        QCOMPARE(storedEntry(), (QStringList { a, b64(b), QStringLiteral("garbage") }));
    }

    // Two windows on one list: what either stores is kept, and each shows what the other stored.
    void twoStoresOnOneList()
    {
        const QByteArray card0 = vaccination(QStringLiteral("Card 0000"));
        const QByteArray card1 = test(QStringLiteral("Card 0001"));
        const QByteArray card2 = recovery(QStringLiteral("Card 0002"));
        Store a(false);
        QVERIFY(a.model->importCertificateFromData(card0));
        {
            Store b(false);
            QCOMPARE(b.rows(), 1);
            QVERIFY(b.model->importCertificateFromData(card1));
        }
        QCOMPARE(a.rows(), 1);
        a.inserted.clear();
        QVERIFY(a.model->importCertificateFromData(card2));
        const QStringList entry = storedEntry();
        QCOMPARE(QSet<QString>(entry.cbegin(), entry.cend()), (QSet<QString> { b64(card0), b64(card1), b64(card2) }));
        // Announced row by row, so that a view keeps its selection.
        QCOMPARE(a.rows(), 3);
        QCOMPARE(a.inserted.count(), 2);

        // A removal takes that one certificate off the list as it is now.
        {
            Store b(false);
            QVERIFY(b.model->importCertificateFromData(test(QStringLiteral("Card 0003"))));
        }
        int row = 0;
        while (a.raw(row) != card0) {
            ++row;
        }
        QVERIFY(a.model->removeRow(row));
        QCOMPARE(storedEntry().size(), 3);
        QVERIFY(!storedEntry().contains(b64(card0)));
        QCOMPARE(a.rows(), 3);
    }

    // Two processes adding at the same time, each through its own store: nothing is lost.
    void twoProcessesOnOneList()
    {
        constexpr int each = 15;
        QVector<QByteArray> payloads;
        for (int i = 0; i < 2 * each; ++i) {
            payloads.append(test(QStringLiteral("Writer %1").arg(i, 2, 10, QLatin1Char('0'))));
        }
        QVector<pid_t> children;
        for (int writer = 0; writer < 2; ++writer) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                bool ok = true;
                {
                    CertificatesModel model(false);
                    for (int i = writer * each; i < (writer + 1) * each; ++i) {
                        ok = model.importCertificateFromData(payloads.at(i)) && ok;
                    }
                }
                ::_exit(ok ? 0 : 1);
            }
            children.append(child);
        }
        for (const pid_t child : qAsConst(children)) {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const QStringList stored = storedEntry();
        QCOMPARE(stored.size(), 2 * each);
        for (const QByteArray &payload : qAsConst(payloads)) {
            QVERIFY(stored.contains(b64(payload)));
        }
    }

    void fullDiskFailsTheChange()
    {
        const QByteArray anna = vaccination(QStringLiteral("Anna"));
        storeEntry({ b64(anna) });
        const QByteArray before = readFile(configPath());
        const QString temporary = writeFile(QStringLiteral("handed-over.txt"), recovery(QStringLiteral("Bert")));
        Store store(false);
        // Writes past a few bytes fail, as on a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit normal;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &normal), 0);
        const rlimit tiny { 16, normal.rlim_max };
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool imported = store.model->importCertificateFromData(test(QStringLiteral("Cora")));
        store.model->importFile(QUrl::fromLocalFile(temporary), true);
        const bool removed = store.model->removeRow(0);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &normal), 0);

        // Recognised, but neither kept nor stored; the removal did not happen either.
        QVERIFY(imported);
        QVERIFY(!removed);
        QCOMPARE(store.rows(), 1);
        QCOMPARE(store.raw(0), anna);
        QCOMPARE(readFile(configPath()), before);
        const QString reason = qt_error_string(EFBIG);
        QCOMPARE(store.errors.count(), 3);
        QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("Certificate could not be stored: ") + reason);
        QCOMPARE(store.errors.at(1).at(0).toString(), QStringLiteral("Certificate could not be stored: ") + reason);
        QCOMPARE(store.errors.at(2).at(0).toString(), QStringLiteral("Certificate could not be deleted: ") + reason);
        // The only copy of what was handed over stays.
        QVERIFY(QFile::exists(temporary));

        // Nothing that failed comes back with the next change.
        QVERIFY(store.model->importCertificateFromData(test(QStringLiteral("Dora"))));
        QCOMPARE(storedEntry().size(), 2);
        store.model->importFile(QUrl::fromLocalFile(temporary), true);
        QCOMPARE(storedEntry().size(), 3);
        QVERIFY(!QFile::exists(temporary));
    }

    void removeAllRows()
    {
        storeEntry({ b64(vaccination(QStringLiteral("Anna"))), b64(test(QStringLiteral("Bert"))),
                     b64(recovery(QStringLiteral("Cora"))) });
        {
            Store store(false);
            QVERIFY(store.model->removeRows(0, store.rows()));
            QCOMPARE(store.rows(), 0);
            QCOMPARE(store.removed.count(), 1);
            QCOMPARE(store.removed.at(0).at(2).toInt(), 2);
        }
        Store store(false);
        QCOMPARE(store.rows(), 0);
    }

    void removalWithParentIsRefused()
    {
        Store store(true);
        const QModelIndex parent = store.model->index(0);
        QVERIFY(!store.model->removeRows(0, 1, parent));
        QVERIFY(!store.model->removeRow(0, parent));
        QCOMPARE(store.rows(), 4);
        QCOMPARE(store.removed.count(), 0);
    }

    // Import entry points

    void importPlainTextFile()
    {
        Store store(true);
        const QString path = writeFile(QStringLiteral("vaccination.txt"), vaccination(QStringLiteral("Anna")) + '\n');
        store.model->importCertificate(QUrl::fromLocalFile(path));
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(store.rows(), 5);
        QCOMPARE(store.type(4), 0);
        store.model->importCertificate(QUrl::fromLocalFile(path));
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(store.rows(), 5);
    }

    void importTextFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("added");

        const QByteArray bom("\xef\xbb\xbf");
        const QByteArray a = vaccination(QStringLiteral("Anna"));
        const QByteArray b = recovery(QStringLiteral("Bert"));
        const QByteArray c = test(QStringLiteral("Cora"));
        QTest::newRow("Byte-order mark before the payload") << bom + a << 1;
        QTest::newRow("Blanks, tabs and non-breaking spaces around the payload") << " \t\xc2\xa0" + a
                + "\xe2\x80\x83 \r\n" << 1;
        QTest::newRow("One payload a line, blank lines between") << bom + a + "\r\n\r\n  " + b + "  \r\n" + c << 3;
        QTest::newRow("A payload twice among the lines") << a + '\n' + b + '\n' + a + '\n' << 2;
        QTest::newRow("Good and bad lines mixed, old Mac line ends")
            << "My certificates:\r" + a + "\rHC1:broken\r" + b.left(100) + '\r' + c + '\r' << 2;
        QTest::newRow("A note in Latin-1 above the payload") << "Zertifikat f\xfcr Anna:\n" + a << 1;
        QTest::newRow("A DIVOC credential beside an EU one") << a + '\n' + DivocFixtures::vaccination() + '\n' << 2;
        QTest::newRow("Lines past the first thousand are not read") << QByteArray("x\n").repeated(1000) + a << 0;
        QTest::newRow("No line is a certificate") << "HC1:broken\n" + a.left(200) + "\nnothing\n" << 0;
    }

    void importTextFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, added);
        const QString path = writeFile(QStringLiteral("certificates.txt"), content);
        {
            Store store(false);
            store.model->importCertificate(QUrl::fromLocalFile(path));
            QCOMPARE(store.rows(), added);
            QCOMPARE(store.inserted.count(), added);
            if (added == 0) {
                QCOMPARE(store.errors.count(), 1);
                QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("No certificate found in ") + path);
            } else {
                QCOMPARE(store.errors.count(), 0);
            }
        }
        Store reloaded(false);
        QCOMPARE(reloaded.rows(), added);
    }

    void importFailures_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("message");

        QTest::newRow("Empty URL") << QUrl() << QStringLiteral("Empty file url");
        QTest::newRow("Invalid URL") << QUrl(QStringLiteral("file://[::1")) << QStringLiteral("File URL not valid: ");
        QTest::newRow("Path without scheme")
            << QUrl(QStringLiteral("/does/not/exist")) << QStringLiteral("Could not open file: ");
        QTest::newRow("Remote URL is never fetched")
            << QUrl(QStringLiteral("https://example.org/cert.pdf")) << QStringLiteral("Could not open file: ");
        QTest::newRow("Missing file") << QUrl::fromLocalFile(QStringLiteral("/does/not/exist"))
                                      << QStringLiteral("Could not open file: /does/not/exist");
        QTest::newRow("Directory") << QUrl::fromLocalFile(QStringLiteral("/tmp"))
                                   << QStringLiteral("Could not open file: /tmp");
        QTest::newRow("Endless device") << QUrl::fromLocalFile(QStringLiteral("/dev/zero"))
                                        << QStringLiteral("Could not open file: /dev/zero");
        // The kernel's own files: some are regular files of size 0 whose read blocks for good.
        // /proc/kmsg only where it may be opened (as root).
        for (const QString &kernel : { QStringLiteral("/proc/kmsg"), QStringLiteral("/proc/self/status"),
                                       QStringLiteral("/sys/kernel/uevent_seqnum") }) {
            if (QFileInfo(kernel).isReadable()) {
                QTest::newRow(qPrintable(kernel))
                    << QUrl::fromLocalFile(kernel) << QStringLiteral("File cannot be read: ") + kernel;
            }
        }
    }

    void importFailures()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, message);
        Store store(true);
        QStringList events;
        eventLog = &events;
        connect(store.model.get(), &CertificatesModel::importError, this,
                [&events](const QString &error) { events.append(QStringLiteral("signal: ") + error); });
        store.model->importCertificate(url);
        eventLog = nullptr;
        QCOMPARE(store.errors.count(), 1);
        const QString error = store.errors.at(0).at(0).toString();
        if (message.endsWith(QLatin1String(": ")) && !message.startsWith(QLatin1String("File URL"))) {
            QCOMPARE(error, message);
        } else {
            QVERIFY2(error.startsWith(message), qPrintable(error));
        }
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0), QStringLiteral("log: Failed to import \"%1\"").arg(error));
        QCOMPARE(events.at(1), QStringLiteral("signal: ") + error);
        QCOMPARE(store.rows(), 4);
    }

    void importFromFifoDoesNotHang()
    {
        Store store(true);
        const QString path = m_home->filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        store.model->importCertificate(QUrl::fromLocalFile(path));
        QCOMPARE(store.errors.count(), 1);
        QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("Could not open file: ") + path);
    }

    void importOfHugeFileIsRefused()
    {
        Store store(true);
        const QString path = m_home->filePath(QStringLiteral("huge.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(65 * 1024 * 1024)); // sparse: costs no disk
        file.close();
        store.model->importCertificate(QUrl::fromLocalFile(path));
        QCOMPARE(store.errors.count(), 1);
        QCOMPARE(store.errors.at(0).at(0).toString(),
                 QStringLiteral("File is too large to hold a certificate: ") + path);
        QCOMPARE(store.rows(), 4);
    }

    void importFileWithoutCertificate()
    {
        Store store(false);
        const QString path = writeFile(QStringLiteral("nonsense.txt"), "Not a certificate, just words.\n");
        store.model->importCertificate(QUrl::fromLocalFile(path));
        QCOMPARE(store.errors.count(), 1);
        QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("No certificate found in ") + path);
        QCOMPARE(store.rows(), 0);
        QVERIFY(!QFile::exists(configPath()));
    }

    void importTextAndData()
    {
        Store store(true);
        QVERIFY(!store.model->importCertificateFromText(QStringLiteral("Not a certificate")));
        QVERIFY(!store.model->importCertificateFromData(QByteArray()));
        QCOMPARE(store.rows(), 4);
        QVERIFY(store.model->importCertificateFromText(QString::fromLatin1(vaccination(QStringLiteral("Anna")))));
        QCOMPARE(store.rows(), 5);
        QCOMPARE(store.errors.count(), 0);
        QVERIFY(recordedMessages.isEmpty());
    }

    void clipboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("rows");

        const QByteArray cert = recovery(QStringLiteral("Anna"));
        QTest::newRow("Certificate text") << QString::fromLatin1(cert) << QByteArray() << false << 5;
        QTest::newRow("Certificate bytes") << QString() << cert << false << 5;
        QTest::newRow("Text wins over bytes, even when it fails") << QStringLiteral("hello") << cert << false << 4;
        QTest::newRow("Only an image") << QString() << QByteArray() << true << 4;
        QTest::newRow("Nothing") << QString() << QByteArray() << false << 4;
    }

    void clipboard()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, octets);
        QFETCH(bool, image);
        QFETCH(int, rows);

        auto *mime = new QMimeData;
        if (!text.isNull()) {
            mime->setText(text);
        }
        if (!octets.isNull()) {
            mime->setData(QStringLiteral("application/octet-stream"), octets);
        }
        if (image) {
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(Qt::white);
            mime->setImageData(picture);
        }
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);

        Store store(true);
        store.model->importCertificateFromClipboard();
        QCOMPARE(store.rows(), rows);
        if (rows == 4) {
            QCOMPARE(store.errors.count(), 1);
            QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("No certificate in clipboard"));
        } else {
            QCOMPARE(store.errors.count(), 0);
        }
        QVERIFY(recordedMessages.isEmpty());
    }

    // Certificates inside documents

    void importDocument_data()
    {
        using namespace DocumentFixtures;
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QVector<int>>("addedTypes");

        Fixtures::TestSpec pcr;
        pcr.nucleicAcid = true;
        const QByteArray test = Fixtures::test(pcr);
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray recovery = Fixtures::recovery({});

        QTest::newRow("PDF with a negative PCR test as an image")
            << QStringLiteral("test.pdf") << pdf({ { PdfCode { qrMatrix(test), { 30, 60 }, 60, false } } })
            << QVector<int> { 1 };
        QTest::newRow("PNG of a vaccination certificate")
            << QStringLiteral("code.png") << encoded(qrImage(QString::fromLatin1(vaccination), 4), "PNG")
            << QVector<int> { 0 };
        QTest::newRow("Two codes of one certificate give one row")
            << QStringLiteral("twice.pdf")
            << pdf({ { PdfCode { qrMatrix(recovery), { 20, 40 }, 60, false } },
                     { PdfCode { qrMatrix(recovery), { 20, 40 }, 60, true } } })
            << QVector<int> { 2 };
        QTest::newRow("Two certificates on one page give two rows")
            << QStringLiteral("both.pdf")
            << pdf({ { PdfCode { qrMatrix(recovery), { 20, 30 }, 60, false },
                       PdfCode { qrMatrix(test), { 20, 160 }, 60, true } } })
            << QVector<int> { 1, 2 };
        const QJsonObject pass {
            { QStringLiteral("formatVersion"), 1 },
            { QStringLiteral("barcodes"),
              QJsonArray { QJsonObject { { QStringLiteral("format"), QStringLiteral("PKBarcodeFormatQR") },
                                         { QStringLiteral("message"), QString::fromLatin1(vaccination) },
                                         { QStringLiteral("messageEncoding"), QStringLiteral("iso-8859-1") } } } }
        };
        QTest::newRow("Wallet pass") << QStringLiteral("pass.pkpass") << pkpass(pass) << QVector<int> { 0 };

        const QList<QByteArray> three = healthCardChunks(QStringLiteral("Three"), 3);
        QTest::newRow("PDF of a health card in three chunks")
            << QStringLiteral("card.pdf")
            << pdf({ { PdfCode { qrMatrix(three[0]), { 20, 30 }, 70, false },
                       PdfCode { qrMatrix(three[1]), { 110, 30 }, 70, false },
                       PdfCode { qrMatrix(three[2]), { 20, 120 }, 70, false } } })
            << QVector<int> { 0 };
        const QList<QByteArray> two = healthCardChunks(QStringLiteral("Two"), 2);
        QTest::newRow("Picture of a health card in two chunks, the last on the left")
            << QStringLiteral("card.png")
            << encoded(sideBySide({ qrImage(QString::fromLatin1(two[1]), 3), qrImage(QString::fromLatin1(two[0]), 3) }),
                       "PNG")
            << QVector<int> { 0 };
        SchemeFixtures::NzcpSpec printed;
        printed.givenName = QStringLiteral("Printed");
        QTest::newRow("PDF of an NZ COVID Pass")
            << QStringLiteral("nzcp.pdf")
            << pdf({ { PdfCode { qrMatrix(SchemeFixtures::nzcp(printed)), { 30, 60 }, 60, false } } })
            << QVector<int> { 0 };
        QTest::newRow("Picture of an NZ COVID Pass")
            << QStringLiteral("nzcp.png") << encoded(qrImage(QString::fromLatin1(SchemeFixtures::nzcp()), 4), "PNG")
            << QVector<int> { 0 };
    }

    void importDocument()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, document);
        QFETCH(QVector<int>, addedTypes);

        Store store(true);
        const QString path = writeFile(fileName, document);
        store.importDocument(path);
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(store.rows(), 4 + addedTypes.size());
        QVector<int> types;
        for (int row = 4; row < store.rows(); ++row) {
            types.append(store.type(row));
        }
        std::sort(types.begin(), types.end());
        QCOMPARE(types, addedTypes);

        // The same document again finds the same certificates and adds nothing.
        store.importDocument(path);
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(store.rows(), 4 + addedTypes.size());
    }

    // The WHO, ICAO and DIVOC codes through every way in; the code the store keeps draws as a QR code that
    // reads back to the same payload.
    void otherSchemeCodesImport_data()
    {
        using namespace DocumentFixtures;
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("type");

        WhoFixtures::DdccSpec legacy;
        legacy.legacy = true;
        legacy.undefinedValues = true;
        WhoFixtures::IcaoSpec icaoTest;
        icaoTest.test = true;
        icaoTest.name = QStringLiteral("Jürgen Ärger");
        const QList<std::tuple<const char *, QByteArray, int>> formats = {
            { "ICVP", WhoFixtures::icvp(), 0 },
            { "DDCC:VS", WhoFixtures::ddccVaccination(), 0 },
            { "DDCC:TR", WhoFixtures::ddccTest(), 1 },
            { "DDCC older layout", WhoFixtures::ddccVaccination(legacy), 0 },
            { "ICAO vaccination", WhoFixtures::icao(), 0 },
            { "ICAO test", WhoFixtures::icao(icaoTest), 1 },
            { "DIVOC vaccination", DivocFixtures::vaccination(DivocFixtures::Key::Ed25519), 0 },
            { "DIVOC test", DivocFixtures::qrText(DivocFixtures::sign(DivocFixtures::testCredential())), 1 },
        };
        for (const auto &format : formats) {
            for (const char *way : { "text", "data", "text file", "picture", "PDF page" }) {
                QTest::addRow("%s as %s", std::get<0>(format), way)
                    << QString::fromLatin1(way) << std::get<1>(format) << std::get<2>(format);
            }
        }
    }

    void otherSchemeCodesImport()
    {
        using namespace DocumentFixtures;
        QFETCH(QString, way);
        QFETCH(QByteArray, payload);
        QFETCH(int, type);

        Store store(true);
        const bool json = payload.startsWith('{');
        if (way == QLatin1String("text")) {
            QVERIFY(store.model->importCertificateFromText(QString::fromUtf8(payload)));
        } else if (way == QLatin1String("data")) {
            QVERIFY(store.model->importCertificateFromData(payload));
        } else if (way == QLatin1String("text file")) {
            store.model->importCertificate(QUrl::fromLocalFile(writeFile(QStringLiteral("code.txt"), payload + '\n')));
        } else if (way == QLatin1String("picture")) {
            const QImage picture = qrImage(qrMatrix(payload, json), 4);
            store.model->importCertificate(
                QUrl::fromLocalFile(writeFile(QStringLiteral("code.png"), encoded(picture, "PNG"))));
        } else {
            store.importDocument(writeFile(QStringLiteral("code.pdf"),
                                           pdf({ { PdfCode { qrMatrix(payload, json), { 30, 60 }, 90, false } } })));
        }
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(store.rows(), 5);
        int row = 0;
        while (row < 4 && store.raw(row) != payload) {
            ++row;
        }
        QCOMPARE(store.raw(row), payload);
        QCOMPARE(store.type(row), type);

        if (way == QLatin1String("picture")) {
            // What the code view draws, read again by a fresh store.
            const QImage shown
                = Barquill::BarcodeRenderer::render(store.raw(row), Barquill::BarcodeType::QRCode, QSize(800, 800));
            QImage screen(shown.size(), QImage::Format_RGB32);
            screen.fill(Qt::white);
            QPainter(&screen).drawImage(0, 0, shown);
            Store again(true);
            again.model->importCertificate(
                QUrl::fromLocalFile(writeFile(QStringLiteral("shown.png"), encoded(screen, "PNG"))));
            QCOMPARE(again.errors.count(), 0);
            QCOMPARE(again.rows(), 5);
            QList<QByteArray> raws;
            for (int i = 0; i < again.rows(); ++i) {
                raws.append(again.raw(i));
            }
            QVERIFY(raws.contains(payload));
        }
    }

    void chunksArriveOneImportAtATime_data()
    {
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<QVector<int>>("order");
        QTest::newRow("scanned text, in order") << false << QVector<int> { 0, 1, 2 };
        QTest::newRow("scanned text, the last chunk first") << false << QVector<int> { 2, 0, 1 };
        QTest::newRow("pictures, the last chunk first") << true << QVector<int> { 1, 2, 0 };
    }

    void chunksArriveOneImportAtATime()
    {
        QFETCH(bool, pictures);
        QFETCH(QVector<int>, order);
        SchemeFixtures::ShcSpec spec;
        spec.given = QStringList { QString::fromLatin1(QTest::currentDataTag()) };
        const QByteArray jws = SchemeFixtures::shcJws(spec);
        const QList<QByteArray> chunks = SchemeFixtures::shcChunks(jws, 3);
        Store store(true);
        for (int i = 0; i < order.size(); ++i) {
            const QByteArray chunk = chunks[order[i]];
            const bool last = i + 1 == order.size();
            if (pictures) {
                const QString path = writeFile(
                    QStringLiteral("chunk%1.png").arg(order[i]),
                    DocumentFixtures::encoded(DocumentFixtures::qrImage(QString::fromLatin1(chunk), 4), "PNG"));
                store.model->importCertificate(QUrl::fromLocalFile(path));
                // Until its last chunk, a card is no certificate.
                QCOMPARE(store.errors.count(), last ? i : i + 1);
            } else {
                QCOMPARE(store.model->importCertificateFromText(QString::fromLatin1(chunk)), last);
            }
            QCOMPARE(store.rows(), last ? 5 : 4);
        }
        QCOMPARE(store.type(4), 0);
        QCOMPARE(store.raw(4), SchemeFixtures::shcFromJws(jws));
    }

    void documentWithoutCertificate_data()
    {
        using namespace DocumentFixtures;
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("PDF of text only") << QStringLiteral("letter.pdf") << pdf({ {} });
        QTest::newRow("Code of another text")
            << QStringLiteral("link.png") << encoded(qrImage(QStringLiteral("https://example.org/"), 4), "PNG");
        const QList<QByteArray> chunks = healthCardChunks(QStringLiteral("Incomplete"), 3);
        QTest::newRow("PDF of a health card with a chunk missing")
            << QStringLiteral("incomplete.pdf")
            << pdf({ { PdfCode { qrMatrix(chunks[0]), { 20, 30 }, 70, false },
                       PdfCode { qrMatrix(chunks[2]), { 20, 120 }, 70, false } } });
        QTest::newRow("Truncated PDF") << QStringLiteral(
            "cut.pdf") << pdf({ { PdfCode { qrMatrix(Fixtures::test({})), { 30, 60 }, 60, false } } }).left(900);
    }

    // Files are imported one at a time, in the order asked for, whatever kind each is.
    void importsKeepTheirOrder()
    {
        using namespace DocumentFixtures;
        const QByteArray test = Fixtures::test({});
        const QByteArray recovery = Fixtures::recovery({});
        const QString document
            = writeFile(QStringLiteral("test.pdf"), pdf({ { PdfCode { qrMatrix(test), { 30, 60 }, 60, false } } }));
        const QString text = writeFile(QStringLiteral("recovery.txt"), recovery);
        const QString copy = writeFile(QStringLiteral("copy.txt"), recovery);
        Store store(false);
        QVector<QByteArray> imported;
        connect(store.model.get(), &CertificatesModel::certificateImported, this,
                [&](int row) { imported.append(store.raw(row)); });
        QSignalSpy importing(store.model.get(), &CertificatesModel::importingChanged);
        store.model->importFile(QUrl::fromLocalFile(document), true);
        store.model->importCertificate(QUrl::fromLocalFile(text));
        store.model->importFile(QUrl::fromLocalFile(copy), true);
        QCOMPARE(store.model->importingFile(), QStringLiteral("test.pdf"));
        QCOMPARE(store.rows(), 0);
        // A temporary file goes only once what it holds is stored.
        QVERIFY(QFile::exists(document));
        store.model->waitForImports();
        QCOMPARE(store.rows(), 2);
        QCOMPARE(imported, (QVector<QByteArray> { test, recovery }));
        QVERIFY(!QFile::exists(document));
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(text));
        QCOMPARE(importing.count(), 2);
        QVERIFY(store.errors.isEmpty());
    }

    void cancelledReadImportsNothing()
    {
        using namespace DocumentFixtures;
        const QString document = writeFile(
            QStringLiteral("card.pdf"), pdf({ { PdfCode { qrMatrix(Fixtures::test({})), { 30, 60 }, 60, false } } }));
        const QString text = writeFile(QStringLiteral("recovery.txt"), Fixtures::recovery({}));
        Store store(false);
        store.model->importCertificate(QUrl::fromLocalFile(document));
        store.model->importCertificate(QUrl::fromLocalFile(text));
        QVERIFY(store.model->isImporting());
        store.model->cancelImport();
        QVERIFY(!store.model->isImporting());
        store.model->waitForImports();
        // The one read is dropped; the next file is imported as usual.
        QCOMPARE(store.rows(), 1);
        QCOMPARE(store.type(0), 2);
        QVERIFY(store.errors.isEmpty());
    }

    void documentWithoutCertificate()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, document);
        Store store(false);
        const QString path = writeFile(fileName, document);
        store.importDocument(path);
        QCOMPARE(store.errors.count(), 1);
        QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("No certificate found in ") + path);
        QCOMPARE(store.rows(), 0);
        QVERIFY(!QFile::exists(configPath()));
    }
};

QTEST_MAIN(ModelCheck)
#include "modelcheck.moc"
