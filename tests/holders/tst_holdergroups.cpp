// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"
#include "holdergroups.h"

#include <certificatefixtures.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// The store's certificates by person, as the selector shows them.
class TestHolderGroups : public QObject
{
    Q_OBJECT

private:
    // A vaccination of one of the family; a later date stays relevant longer, so it stands first.
    static QByteArray vaccination(const QString &given, const QString &family, const QString &dateOfBirth,
                                  const QString &date)
    {
        Fixtures::VaccinationSpec spec;
        // The standardised names are simply the upper-case ones, which is enough for these names
        // as they have no accents or hyphens.
        spec.person = { given, family, given.toUpper(), family.toUpper(), dateOfBirth };
        spec.date = date;
        // The expiry follows the date by one year, so the order of the dates is also the order of
        // expiry. UTC keeps the result independent of the machine's time zone.
        spec.signing.expiresAt = QDateTime(QDate::fromString(date, Qt::ISODate).addYears(1), QTime(0, 0), Qt::UTC);
        return Fixtures::vaccination(spec);
    }

    static QByteArray erika(const QString &date)
    {
        return vaccination(QStringLiteral("Erika"), QStringLiteral("Mustermann"), QStringLiteral("1964-08-12"), date);
    }
    static QByteArray max(const QString &date)
    {
        return vaccination(QStringLiteral("Max"), QStringLiteral("Mustermann"), QStringLiteral("1962-01-30"), date);
    }
    // Lena has a year of birth and no more, so the headings are also tested with a partial date.
    static QByteArray lena(const QString &date)
    {
        return vaccination(QStringLiteral("Lena"), QStringLiteral("Mustermann"), QStringLiteral("2010"), date);
    }
    // Erika's name after her marriage: no match by itself.
    static QByteArray erikaGabler(const QString &date)
    {
        return vaccination(QStringLiteral("Erika"), QStringLiteral("Gabler"), QStringLiteral("1964-08-12"), date);
    }

    // Removes the whole range in one call, which also takes the certificates out of the storage
    // that later models read.
    static void clearStore(CertificatesModel &model) { model.removeRows(0, model.rowCount(QModelIndex())); }

    // The day can be given to place a certificate after another of the same month: date(12, 20) is
    // "2021-12-20" and stands before date(12).
    static QString date(int month, int day = 1) { return QDate(2021, month, day).toString(Qt::ISODate); }

    // The rows as text: a heading's text, else "  " and the store row.
    static QStringList rows(const HolderGroups &groups)
    {
        QStringList list;
        for (int i = 0; i < groups.rowCount(); ++i) {
            const QModelIndex index = groups.index(i);
            // A certificate row is shown by its store row and not by its text, so a wrong mapping
            // shows up even where two certificates read the same.
            list.append(index.data(HolderGroups::HeadingRole).toBool()
                            ? index.data().toString()
                            : QStringLiteral("  ") + QString::number(groups.sourceRow(i)));
        }
        return list;
    }

private Q_SLOTS:
    // QSettings finds its storage by these names, so they must be set before the first settings or
    // model object is made. A name of its own keeps the test away from other applications'
    // settings.
    void initTestCase()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("sanivo.org"));
        QCoreApplication::setApplicationName(QStringLiteral("sanivo-holdertest"));
    }

    // Runs before each test and each data row. Both the settings and the stored certificates
    // outlive the objects of a test, so leftovers would change the person counts of the next one.
    void init()
    {
        QSettings().clear();
        CertificatesModel model(false);
        clearStore(model);
    }

    void onePersonHasNoHeadings()
    {
        CertificatesModel model(false);
        // The groups are attached while the store is still empty, so each import below has to
        // reach them through the store's signals.
        HolderGroups groups(&model, HolderGroups::InMemory);
        // Checks the rules of the item model at every signal and fails the test when, for
        // instance, the announced rows do not agree with the row count.
        QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Imported out of order on purpose: May goes in front of March, and April between the two,
        // so inserting at the start and in the middle are both covered.
        for (const int month : { 3, 5, 4 }) {
            QVERIFY(model.importCertificateFromData(erika(date(month))));
        }
        QCOMPARE(groups.personCount(), 1);
        QCOMPARE(rows(groups), (QStringList { QStringLiteral("  0"), QStringLiteral("  1"), QStringLiteral("  2") }));
        for (int row = 0; row < 3; ++row) {
            // With a single person there is no heading to shift the rows, so group rows and store
            // rows have the same numbers.
            QCOMPARE(groups.index(row).data(), model.index(row).data());
            QCOMPARE(groups.rowForSource(row), row);
        }
        QCOMPARE(groups.personText(0), QStringLiteral("Erika Mustermann (1964), 3 certificates"));
    }

    // Twelve certificates of a family read as three people, each under a heading.
    void threePeople()
    {
        CertificatesModel model(false);
        HolderGroups groups(&model, HolderGroups::InMemory);
        QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy persons(&groups, &HolderGroups::personsChanged);
        // Store order by date, latest first: Lena 12, Max 11, Erika 10, Lena 9, ...
        for (int month = 1; month <= 12; ++month) {
            // Months 12, 9, 6 and 3 go to Lena, 10, 7, 4 and 1 to Erika, and 11, 8, 5 and 2 to
            // Max. The three thus alternate in the store, and grouping has to gather rows that are
            // not neighbours.
            const QByteArray payload = month % 3 == 0 ? lena(date(month))
                : month % 3 == 1                      ? erika(date(month))
                                                      : max(date(month));
            QVERIFY(model.importCertificateFromData(payload));
        }
        QCOMPARE(model.rowCount(QModelIndex()), 12);
        QCOMPARE(groups.personCount(), 3);
        QVERIFY(persons.count() > 0);
        // Twelve certificates and three headings make 15 rows. People stand in the order of their
        // first certificate in the store, which is row 0 for Lena, 1 for Max and 2 for Erika.
        QCOMPARE(rows(groups),
                 (QStringList {
                     QStringLiteral("Lena Mustermann (2010), 4 certificates"),
                     QStringLiteral("  0"),
                     QStringLiteral("  3"),
                     QStringLiteral("  6"),
                     QStringLiteral("  9"),
                     QStringLiteral("Max Mustermann (1962), 4 certificates"),
                     QStringLiteral("  1"),
                     QStringLiteral("  4"),
                     QStringLiteral("  7"),
                     QStringLiteral("  10"),
                     QStringLiteral("Erika Mustermann (1964), 4 certificates"),
                     QStringLiteral("  2"),
                     QStringLiteral("  5"),
                     QStringLiteral("  8"),
                     QStringLiteral("  11"),
                 }));
        // Headings are not chosen; certificate rows give the store's own data.
        QCOMPARE(groups.flags(groups.index(0)) & Qt::ItemIsSelectable, Qt::NoItemFlags);
        // A heading has no certificate behind it, so callers must be ready for -1 before they use
        // the result as a store row.
        QCOMPARE(groups.sourceRow(0), -1);
        // Row 6 is Max's first certificate: Lena's heading and four certificates fill rows 0 to 4,
        // and his own heading is row 5.
        QCOMPARE(groups.index(6).data(), model.index(1).data());
        QCOMPARE(groups.index(6).data(CertificatesModel::CertificateRole),
                 model.index(1).data(CertificatesModel::CertificateRole));
        QCOMPARE(groups.index(6).data(HolderGroups::PersonRole).toInt(), 1);
        QCOMPARE(groups.rowForSource(1), 6);

        // Presentation: within the person, and on to the next one.
        QCOMPARE(groups.nextInPerson(1, 1), 4);
        // These calls take and return store rows. Row 10 is Max's last certificate, so a step
        // forward stays there instead of going round to his first.
        QCOMPARE(groups.nextInPerson(10, 1), 10);
        QCOMPARE(groups.nextInPerson(4, -1), 1);
        // Store row 4 is Max's. Going on leads to the first certificate of the next person, which
        // is Erika's row 2, and going back to Lena's row 0.
        QCOMPARE(groups.nextPerson(4, 1), 2);
        QCOMPARE(groups.nextPerson(4, -1), 0);
        // Erika is the last person, so there is nobody to go on to and the result is her own first
        // certificate, not Lena's.
        QCOMPARE(groups.nextPerson(11, 1), 2);

        // Lena's certificates go one by one, the first of them moving her after the others; with the
        // last her heading goes, and with two people left both still have theirs. A new most
        // relevant certificate brings Erika first.
        QVERIFY(model.removeRow(0));
        QCOMPARE(groups.index(0).data().toString(), QStringLiteral("Max Mustermann (1962), 4 certificates"));
        // Lena's best certificate is now from September, behind Max's from November and Erika's
        // from October. Two groups of five rows come before hers, which puts her heading at row
        // 10.
        QCOMPARE(groups.index(10).data().toString(), QStringLiteral("Lena Mustermann (2010), 3 certificates"));
        while (groups.personCount() == 3) {
            // Row 11 is the one below Lena's heading. The groups before hers do not change, so it
            // is her first remaining certificate in each round, and three rounds remove her.
            QVERIFY(model.removeRow(groups.sourceRow(11)));
        }
        QCOMPARE(groups.personCount(), 2);
        // Eight certificates and two headings.
        QCOMPARE(groups.rowCount(), 10);
        QCOMPARE(groups.index(0).data().toString(), QStringLiteral("Max Mustermann (1962), 4 certificates"));
        // 20 December is later than anything left in the store, so Erika's group has to move as a
        // whole in front of Max's.
        QVERIFY(model.importCertificateFromData(erika(date(12, 20))));
        QCOMPARE(groups.index(0).data().toString(), QStringLiteral("Erika Mustermann (1964), 5 certificates"));
        QCOMPARE(groups.rowCount(), 11);

        // Down to one person: the headings go.
        while (groups.personCount() > 1) {
            // The last row is a certificate, since a heading is followed by at least one, so
            // sourceRow gives a real store row here. The four rounds take away Max's certificates
            // and leave Erika's five.
            QVERIFY(model.removeRow(groups.sourceRow(groups.rowCount() - 1)));
        }
        QCOMPARE(groups.rowCount(), model.rowCount(QModelIndex()));
        clearStore(model);
        QCOMPARE(groups.rowCount(), 0);
        QCOMPARE(groups.personCount(), 0);
    }

    // A change of a certificate's data reaches its row.
    void followsChanges()
    {
        CertificatesModel model(false);
        QVERIFY(model.importCertificateFromData(erika(date(3))));
        QVERIFY(model.importCertificateFromData(max(date(4))));
        // Made after the imports, so the spy below counts nothing but the signal from the recheck.
        HolderGroups groups(&model, HolderGroups::InMemory);
        QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&groups, &QAbstractItemModel::dataChanged);
        model.recheckSignatures();
        // Max's April certificate is store row 0 and Erika's store row 1; with the headings they
        // are rows 1 and 3. The change of both is passed on as one range, which also spans Erika's
        // heading at row 2.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.constFirst().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.constFirst().at(1).toModelIndex().row(), 3);
    }

    void joinAndSplitPersist_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("in the settings") << true;
        QTest::newRow("in memory (test mode)") << false;
    }

    // Each block makes a new model and new groups, as a restart of the application would. The
    // certificates come back in both data rows, while joins and splits do so with InSettings
    // alone.
    void joinAndSplitPersist()
    {
        QFETCH(bool, remembered);
        const auto storage = remembered ? HolderGroups::InSettings : HolderGroups::InMemory;
        {
            CertificatesModel model(false);
            QVERIFY(model.importCertificateFromData(erika(date(5))));
            QVERIFY(model.importCertificateFromData(erikaGabler(date(4))));
            QVERIFY(model.importCertificateFromData(max(date(3))));
            HolderGroups groups(&model, storage);
            QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(groups.personCount(), 3);
            // A person with one certificate has nothing that could be parted.
            QVERIFY(!groups.canSplit(0));
            // Both arguments are person numbers, so store row 1, the Gabler certificate, has to be
            // turned into its person first. The joined person is named after the May certificate,
            // which stands first.
            groups.join(0, groups.personOfSource(1));
            QCOMPARE(groups.personCount(), 2);
            QCOMPARE(groups.personText(0), QStringLiteral("Erika Mustermann (1964), 2 certificates"));
            QVERIFY(groups.canSplit(0));
        }
        {
            CertificatesModel model(false);
            HolderGroups groups(&model, storage);
            // Three certificates are loaded again. The remembered join makes two people of them,
            // while groups in memory start with none and show three.
            QCOMPARE(groups.personCount(), remembered ? 2 : 3);
            if (!remembered) {
                return;
            }
            QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Kept as pairs of keys.
            QSettings settings;
            QCOMPARE(settings.beginReadArray(QStringLiteral("samePerson")), 1);
            settings.setArrayIndex(0);
            // The pair is stored in sorted order, so "gabler" comes before "mustermann" although
            // the Mustermann person was the first argument of the join. One join therefore has one
            // form, whichever way round it was made.
            QCOMPARE(settings.value(QStringLiteral("first")).toString(), QStringLiteral("erika gabler|1964-08-12"));
            QCOMPARE(settings.value(QStringLiteral("second")).toString(),
                     QStringLiteral("erika mustermann|1964-08-12"));
            settings.endArray();

            // Has to be written to the settings as well: the next block would otherwise load the
            // join again and count two people.
            groups.split(0);
            QCOMPARE(groups.personCount(), 3);
        }
        {
            CertificatesModel model(false);
            // A partial date that matched on its own is parted too, and stays so.
            QVERIFY(model.importCertificateFromData(
                vaccination(QStringLiteral("Erika"), QStringLiteral("Mustermann"), QStringLiteral("1964"), date(2))));
            HolderGroups groups(&model, storage);
            QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(groups.personCount(), 3);
            // The new certificate gives only 1964 as date of birth, which fits Erika Mustermann's
            // full date, so it falls to her without a join. Gabler and Max remain on their own.
            QCOMPARE(groups.certificateCount(0), 2);
            groups.split(0);
            QCOMPARE(groups.personCount(), 4);
            // Person 3 is the part just split off, since its February certificate is the last in
            // the store. Joining must undo the split although the pair was kept apart a moment
            // ago.
            groups.join(0, 3);
            QCOMPARE(groups.personCount(), 3);
            // Leaves the split as the last thing saved, so the groups made below must show four
            // people, with neither the automatic match nor the earlier joins coming back.
            groups.split(0);
        }
        CertificatesModel model(false);
        HolderGroups groups(&model, storage);
        QCOMPARE(groups.personCount(), 4);
    }
};

QTEST_GUILESS_MAIN(TestHolderGroups)
#include "tst_holdergroups.moc"
