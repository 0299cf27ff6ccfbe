// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificateselection.h"
#include "certificatesmodel.h"

#include <certificatefixtures.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Which certificate the window shows while the store changes under it, and what is remembered.
class TestCertificateSelection : public QObject
{
    Q_OBJECT

private:
    // Builds a vaccination whose validity ends one year after its date. Since the list puts
    // longer-lasting vaccinations first, the date passed in decides the row: "2021-05-01" stands
    // before "2021-03-01". Different dates also give different payloads, so the tests can tell
    // certificates apart by their bytes.
    static QByteArray vaccination(const QString &familyName, const QString &date)
    {
        Fixtures::VaccinationSpec spec;
        spec.person.familyName = familyName;
        spec.date = date;
        // For "2021-03-01" this is 2022-03-01 at midnight UTC. The date has to be an ISO date,
        // since fromString() gives an invalid date for other text and the expiry would be invalid
        // with it.
        spec.signing.expiresAt = QDateTime(QDate::fromString(date, Qt::ISODate).addYears(1), QTime(0, 0), Qt::UTC);
        return Fixtures::vaccination(spec);
    }

    // Reads the payload back through the model's role, as a view would. value<>() gives a default
    // certificate when the variant holds another type, so this helper suits only rows with
    // vaccinations.
    static QByteArray rawAt(const CertificatesModel &model, int row)
    {
        return model.data(model.index(row, 0), CertificatesModel::CertificateRole)
            .value<OrvoVaccinationCertificate>()
            .rawData();
    }

    // Compares by content rather than by row number, because a certificate's row shifts when
    // others are added or removed above it.
    static QByteArray selected(const CertificatesModel &model, const CertificateSelection &selection)
    {
        return rawAt(model, selection.currentIndex());
    }

    // Removes the rows through the model so that the store behind it is emptied too; rowCount() is
    // taken first, as the number of rows to remove.
    static void clearStore(CertificatesModel &model) { model.removeRows(0, model.rowCount(QModelIndex())); }

private Q_SLOTS:
    // Has to run before the first QSettings(), which takes its place of storage from these names.
    // init() clears those settings, so the test needs an application name of its own.
    void initTestCase()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("sanivo.org"));
        QCoreApplication::setApplicationName(QStringLiteral("sanivo-selectiontest"));
    }

    // Qt Test calls this before each test function and again before each data row. Settings and
    // stored certificates outlive the model that wrote them, so both are emptied here, or one case
    // would start with the rows and position left by the last.
    void init()
    {
        QSettings().clear();
        CertificatesModel model(false);
        clearStore(model);
    }

    // Walks one selection through an import above it, a removal above it and a duplicate,
    // comparing payloads where the row number alone would not show which certificate is meant.
    void followsItsCertificateAndSelectsEachImport()
    {
        CertificatesModel model(false);
        CertificateSelection selection(&model, CertificateSelection::InMemory);
        // Later vaccinations stay relevant longer, so they stand first.
        QVERIFY(model.importCertificateFromData(vaccination(QStringLiteral("A"), QStringLiteral("2021-03-01"))));
        QVERIFY(model.importCertificateFromData(vaccination(QStringLiteral("B"), QStringLiteral("2021-04-01"))));
        // B, the later one, went in above A, so row 0 is B: the import moved the selection to the
        // new certificate.
        QCOMPARE(selection.currentIndex(), 0);
        selection.setCurrentIndex(1);
        // Row 1 is A. Its payload is kept, since its row changes below: 1 now, 2 once C is in, 1
        // again after C has gone.
        const QByteArray shown = selected(model, selection);

        // An import before it: the new one is shown.
        const QByteArray newer = vaccination(QStringLiteral("C"), QStringLiteral("2021-05-01"));
        QVERIFY(model.importCertificateFromData(newer));
        QCOMPARE(selected(model, selection), newer);

        // A removal elsewhere leaves the shown one shown.
        selection.setCurrentIndex(2);
        QCOMPARE(selected(model, selection), shown);
        // Takes out C at row 0. The selection has to count down from 2 to 1 to stay on A; an index
        // left at 2 would lie beyond the two remaining rows.
        QVERIFY(model.removeRow(0));
        QCOMPARE(selected(model, selection), shown);
        QCOMPARE(selection.currentIndex(), 1);

        // A duplicate adds nothing and shows the one stored.
        selection.setCurrentIndex(0);
        // B at row 0 is selected first, so that the import of A has something to change. It counts
        // as a success although the row count stays at 2.
        QVERIFY(model.importCertificateFromData(shown));
        QCOMPARE(model.rowCount(QModelIndex()), 2);
        QCOMPARE(selected(model, selection), shown);
    }

    // Its row read again (its signature checked): whoever shows the current one hears of it.
    void rowReadAgainIsANewCurrent()
    {
        CertificatesModel model(false);
        CertificateSelection selection(&model, CertificateSelection::InMemory);
        QVERIFY(model.importCertificateFromData(vaccination(QStringLiteral("A"), QStringLiteral("2021-03-01"))));
        // Made after the import, whose own change of selection would otherwise be counted.
        QSignalSpy changed(&selection, &CertificateSelection::currentChanged);
        model.recheckSignatures();
        // Counted without waiting, so the signal has to come while recheckSignatures() runs. The
        // index stays 0: the signal tells of new data in the row, not of another row.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(selection.currentIndex(), 0);
    }

    // "expected" is the row after the removal. Taking row 0 of three leaves the index at 0, yet
    // another certificate stands there; only for the last row does the index itself go down, from
    // 2 to 1.
    void afterItsRemoval_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expected");
        QTest::newRow("the first of three: the next, now first") << 0 << 0;
        QTest::newRow("the middle: the next") << 1 << 1;
        QTest::newRow("the last: the one before") << 2 << 1;
    }

    void afterItsRemoval()
    {
        QFETCH(int, row);
        QFETCH(int, expected);
        CertificatesModel model(false);
        CertificateSelection selection(&model, CertificateSelection::InMemory);
        // Imported from the earliest on, so each lands at the top: row 0 is May, row 1 April, row
        // 2 March.
        for (const char *date : { "2021-03-01", "2021-04-01", "2021-05-01" }) {
            QVERIFY(model.importCertificateFromData(vaccination(QStringLiteral("X"), QString::fromLatin1(date))));
        }
        // Read before the removal, while the rows still have their old numbers. Removing row 0
        // must show what was row 1 (April), and removing row 2 shows row 1 as well.
        const QByteArray next = rawAt(model, row == 2 ? 1 : row + 1);
        selection.setCurrentIndex(row);
        QSignalSpy changed(&selection, &CertificateSelection::currentChanged);
        QVERIFY(model.removeRow(row));
        QCOMPARE(selection.currentIndex(), expected);
        QCOMPARE(selected(model, selection), next);
        // One signal for each removal, also where the index keeps its value: a view that watched
        // the number alone would go on showing the removed certificate.
        QCOMPARE(changed.count(), 1);

        // Down to none: nothing selected; the next import is.
        clearStore(model);
        QCOMPARE(selection.currentIndex(), -1);
        QVERIFY(!selection.current().isValid());
        QVERIFY(model.importCertificateFromData(vaccination(QStringLiteral("Y"), QStringLiteral("2021-06-01"))));
        QCOMPARE(selection.currentIndex(), 0);
    }

    // Files asked for together are announced once, when the last has ended, and the first new
    // certificate (in the order asked for) is shown; a file already stored shows its row.
    void filesAskedForTogether_data()
    {
        // "files" and "shown" hold keys into the payload map of the test. "count" leaves out a
        // stored file that comes with a new one, but is 1 when the stored file is all there is.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("announcement");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("shown");

        // "stored" is stored before; the later dates stand first in the list.
        QTest::newRow("one new file") << QStringList { QStringLiteral("new1") } << int(CertificatesModel::Imported) << 1
                                      << 0 << QStringLiteral("new1");
        QTest::newRow("three new files: the first asked for is shown, not the first in the list")
            << QStringList { QStringLiteral("new1"), QStringLiteral("new2"), QStringLiteral("new3") }
            << int(CertificatesModel::ImportedSeveral) << 3 << 0 << QStringLiteral("new1");
        QTest::newRow("a stored one and a new one: the new one")
            << QStringList { QStringLiteral("stored"), QStringLiteral("new2") } << int(CertificatesModel::Imported) << 1
            << 0 << QStringLiteral("new2");
        QTest::newRow("only the stored one: already stored, and shown")
            << QStringList { QStringLiteral("stored") } << int(CertificatesModel::AlreadyStored) << 1 << 0
            << QStringLiteral("stored");
        QTest::newRow("a failing file among them is counted")
            << QStringList { QStringLiteral("garbage"), QStringLiteral("new3"), QStringLiteral("new2") }
            << int(CertificatesModel::ImportedSeveral) << 2 << 1 << QStringLiteral("new3");
    }

    void filesAskedForTogether()
    {
        QFETCH(QStringList, files);
        QFETCH(int, announcement);
        QFETCH(int, count);
        QFETCH(int, failed);
        QFETCH(QString, shown);
        // The dates fix the order in the list: new3, new2, new1, stored. With all three new files,
        // new1 is therefore selected although it stands below the other two.
        const QMap<QString, QByteArray> payloads {
            { QStringLiteral("stored"), vaccination(QStringLiteral("S"), QStringLiteral("2021-01-01")) },
            { QStringLiteral("new1"), vaccination(QStringLiteral("A"), QStringLiteral("2021-03-01")) },
            { QStringLiteral("new2"), vaccination(QStringLiteral("B"), QStringLiteral("2021-04-01")) },
            { QStringLiteral("new3"), vaccination(QStringLiteral("C"), QStringLiteral("2021-05-01")) },
            { QStringLiteral("garbage"), QByteArrayLiteral("no certificate") },
        };
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CertificatesModel model(false);
        // Imported before the spy exists, so this announcement does not count among those of the
        // files.
        QVERIFY(model.importCertificateFromData(payloads.value(QStringLiteral("stored"))));
        CertificateSelection selection(&model, CertificateSelection::InMemory);
        QSignalSpy announced(&model, &CertificatesModel::importAnnounced);
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(payloads.value(name)) > 0);
            file.close();
            // Only asks for the import. All files have to be asked for before the event loop runs
            // again, for them to share one announcement.
            model.importCertificate(QUrl::fromLocalFile(file.fileName()));
        }
        // wait() notices only signals emitted after it is called, so the test also relies on
        // importCertificate() returning before the announcement.
        QVERIFY(announced.wait());
        // Leaves time for a second announcement to arrive, which the count of 1 would then reveal.
        QTest::qWait(50);
        QCOMPARE(announced.count(), 1);
        // The signal's arguments are the kind of announcement, the row to show, the number of
        // certificates and the number of failed files, in that order.
        QCOMPARE(announced.at(0).at(0).toInt(), announcement);
        QCOMPARE(announced.at(0).at(2).toInt(), count);
        QCOMPARE(announced.at(0).at(3).toInt(), failed);
        QCOMPARE(selected(model, selection), payloads.value(shown));
        // The announced row and the selection have to agree, or a message would name one
        // certificate while the window shows another.
        QCOMPARE(announced.at(0).at(1).toInt(), selection.currentIndex());
    }

    // A window made while files named at start are still being announced shows the first of them.
    void madeBeforeTheAnnouncement()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CertificatesModel model(false);
        QVERIFY(model.importCertificateFromData(vaccination(QStringLiteral("Z"), QStringLiteral("2021-09-01"))));
        QFile file(dir.filePath(QStringLiteral("older.txt")));
        const QByteArray older = vaccination(QStringLiteral("O"), QStringLiteral("2021-02-01"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) > 0);
        file.close();
        model.importCertificate(QUrl::fromLocalFile(file.fileName()));
        // Made after the request and before the test enters the event loop, so the constructor has
        // to allow for the pending import. Going by position alone it would show Z, which stands
        // first.
        CertificateSelection selection(&model, CertificateSelection::InMemory);
        QCOMPARE(selected(model, selection), older);
    }

    // Restoring takes the payload the caller kept from before the removal. The announcement comes
    // during the call, hence no wait, and is of its own kind rather than Imported.
    void restoredIsAnnouncedAsSuch()
    {
        CertificatesModel model(false);
        const QByteArray payload = vaccination(QStringLiteral("R"), QStringLiteral("2021-02-01"));
        QVERIFY(model.importCertificateFromData(payload));
        QVERIFY(model.removeRow(0));
        QSignalSpy announced(&model, &CertificatesModel::importAnnounced);
        QVERIFY(model.restoreCertificate(payload));
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(0).toInt(), int(CertificatesModel::Restored));
        // The name is used for a single certificate and the number for several, so the argument
        // not needed may be a dummy: X with 1, an empty name with 3.
        QCOMPARE(CertificatesModel::announcementText(CertificatesModel::Restored, 1, QStringLiteral("X")),
                 QStringLiteral("Restored: X"));
        QCOMPARE(CertificatesModel::announcementText(CertificatesModel::ImportedSeveral, 3, QString()),
                 QStringLiteral("Imported 3 certificates"));
        QCOMPARE(CertificatesModel::announcementText(CertificatesModel::AlreadyStored, 1, QStringLiteral("X")),
                 QStringLiteral("Already stored: X"));
    }

    // The selector's entries and the messages read "Test 13.04.2021" in German, not "13.04.21".
    void entriesHaveFourDigitYears_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("de_DE") << QStringLiteral("de_DE");
        QTest::newRow("en_US") << QStringLiteral("en_US");
        QTest::newRow("fr_FR") << QStringLiteral("fr_FR");
    }

    void entriesHaveFourDigitYears()
    {
        QFETCH(QString, locale);
        // Holds the default locale of the moment. It is set back before the text is checked,
        // because a failed QVERIFY2 returns at once and the later tests would run in the wrong
        // locale.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        CertificatesModel model(false);
        Fixtures::TestSpec spec;
        QVERIFY(model.importCertificateFromData(Fixtures::test(spec)));
        const QString text = model.data(model.index(0, 0), Qt::DisplayRole).toString();
        QLocale::setDefault(before);
        QVERIFY2(text.contains(QLatin1String("2021")), qPrintable(text));
    }

    // An invalid QVariant stands for no stored value. With three rows the highest valid index is
    // 2, so 7 becomes 2, while -1 becomes 0.
    void rememberedPosition_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("within the rows") << QVariant(1) << 1;
        QTest::newRow("beyond the rows: the last") << QVariant(7) << 2;
        QTest::newRow("none stored: the first") << QVariant() << 0;
        QTest::newRow("stored while empty: the first") << QVariant(-1) << 0;
    }

    void rememberedPosition()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        {
            // Fills the store and is gone before the second model loads it. No selection is
            // attached, so the imports leave no position in the settings.
            CertificatesModel model(false);
            for (const char *date : { "2021-03-01", "2021-04-01", "2021-05-01" }) {
                QVERIFY(model.importCertificateFromData(vaccination(QStringLiteral("X"), QString::fromLatin1(date))));
            }
        }
        if (stored.isValid()) {
            QSettings().setValue(QStringLiteral("currentCertificateIndex"), stored);
        }
        CertificatesModel model(false);
        CertificateSelection selection(&model, CertificateSelection::InSettings);
        QCOMPARE(selection.currentIndex(), expected);
        selection.setCurrentIndex(0);
        // Changes are written as they happen, not when the selection is destroyed: with 7 stored,
        // the value has to be 0 while the selection still exists.
        QCOMPARE(QSettings().value(QStringLiteral("currentCertificateIndex")).toInt(), 0);
    }

    // Test mode stores nothing: neither reads nor writes the user's remembered position.
    void inMemoryLeavesTheSettingsAlone()
    {
        QSettings().setValue(QStringLiteral("currentCertificateIndex"), 2);
        // In test mode the model brings certificates of its own, at least four, as index 3 is
        // accepted below.
        CertificatesModel model(true);
        CertificateSelection selection(&model, CertificateSelection::InMemory);
        // The stored 2 would be a valid row here, so a start at 0 shows that it was not read; the
        // last check shows that it was not overwritten with 3.
        QCOMPARE(selection.currentIndex(), 0);
        selection.setCurrentIndex(3);
        QCOMPARE(selection.currentIndex(), 3);
        QCOMPARE(QSettings().value(QStringLiteral("currentCertificateIndex")).toInt(), 2);
    }
};

// A QCoreApplication is enough, since models and settings need no display, and it gives the event
// loop the announcements need.
QTEST_GUILESS_MAIN(TestCertificateSelection)

#include "tst_certificateselection.moc"
