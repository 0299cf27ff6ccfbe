// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificateselection.h"
#include "storecheck.h"

#include <orvohealthcertificateclock.h>

#include <QDir>
#include <QSet>
#include <QStringListModel>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The store itself: its rows, their order, the stored list, adding and removal.
class ModelCheck : public QObject, public StoreHome
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test function, so both the message handler and the
    // clock below hold for the whole run.
    void initTestCase()
    {
        // From here on messages go to recordMessage, which keeps warnings so that a test can
        // compare them.
        qInstallMessageHandler(recordMessage);
        // Orders and states are judged at a fixed instant.
        OrvoHealthCertificateClock::setCurrentDateTime(QDateTime(QDate(2021, 6, 11), QTime(12, 0), Qt::UTC));
    }

    // Qt Test calls this before each test function and again before each data row, so the six rows
    // of displayText each start from an empty configuration folder.
    void init() { makeHome(); }

    // Construction and what every row offers

    void emptyConfigurationHasNoRows()
    {
        Store store(false);
        QCOMPARE(store.rows(), 0);
        // Loading an empty list must leave the disk untouched; a file here would mean that mere
        // construction writes.
        QVERIFY(!QFile::exists(configPath()));
    }

    void testModeShowsFourSamples()
    {
        // A readable certificate is stored first to show that test mode ignores the stored list:
        // with it there would be five rows instead of four.
        storeEntry({ b64(recovery(QStringLiteral("Stored"))) });
        Store store(true);
        QCOMPARE(store.rows(), 4);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(store.model->data(store.model->index(row), CertificatesModel::TypeRole), QVariant(0));
            QCOMPARE(store.display(row), QStringLiteral("Vaccination 2/2 (Erika Mustermann)"));
            QCOMPARE(store.raw(row).size(), 501);
        }
    }

    // Every refused request is answered with an invalid QVariant. The cases are no index at all,
    // an index that is valid but belongs to another model, and roles the model does not serve,
    // including the one just past TypeRole.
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
        // The roles are written as numbers on purpose: Qt::UserRole is 256, so these are the two
        // that follow it, and renumbering the enum would fail here even though code using the enum
        // names would still compile.
        QCOMPARE(names.value(257), QByteArray("certificate"));
        QCOMPARE(names.value(258), QByteArray("type"));
        QCOMPARE(names.value(Qt::DisplayRole), QByteArray("display"));
    }

    // Each row gives one payload with the type number and the text expected for it: 0 for a
    // vaccination, 1 for a test, 2 for a recovery. A dose count of 0 stands for a missing one, and
    // if either number is missing the whole "2/2" part is left out.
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
        // The expected day is formatted with the default QLocale in its narrow form, as the row
        // text must be, so the comparison holds in whatever locale the test runs.
        const QDateTime sample(QDate(2021, 6, 10), QTime(9, 0), Qt::UTC);
        QTest::newRow("Test shows its sample day")
            << test(QStringLiteral("Dora"), sample) << 1
            << QStringLiteral("Test %1 (Dora Mustermann)")
                   .arg(QLocale().toString(QDate(2021, 6, 10), QLocale::NarrowFormat));
        // The sample time is emptied and the issue time set to another day, 3 May, so the text can
        // show that day only by falling back on the time of issue.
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
        // The entry has to be written before the Store is built, because the model reads the
        // stored list when it is constructed.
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
        // Counted from the fixed dates, the test above is relevant until 13 June 2021 09:00, this
        // recovery to the end of 1 September 2021, and the vaccination below until June 2022. The
        // latest comes first, which gives the order v, r, t.
        const QByteArray r = recovery(QStringLiteral("Rec"), QDate(2021, 9, 1));
        Fixtures::VaccinationSpec spec;
        spec.person.givenName = QStringLiteral("Vac");
        spec.date = QStringLiteral("2021-06-01");
        // An invalid expiry leaves the dose date alone to decide how long the vaccination is
        // relevant.
        spec.signing.expiresAt = QDateTime();
        const QByteArray v = Fixtures::vaccination(spec);
        const QByteArray none = timelessVaccination(QStringLiteral("Timeless"));

        // The stored order differs from the expected one, with the timeless certificate first, so
        // the rows can come out right only if loading sorts them. A certificate without a known
        // time goes last.
        storeEntry({ b64(none), b64(t), b64(r), b64(v) });
        Store store(false);
        QCOMPARE(store.rows(), 4);
        QCOMPARE(store.raw(0), v);
        QCOMPARE(store.raw(1), r);
        QCOMPARE(store.raw(2), t);
        QCOMPARE(store.raw(3), none);
    }

    // Ties need a fixed rule, or the row order would depend on the order in the stored list. Two
    // pairs are tied here: two tests with the same sample time, and two certificates without any
    // time.
    void equalTimesOrderByPayloadBytes()
    {
        const QDateTime sample(QDate(2021, 6, 10), QTime(9, 0), Qt::UTC);
        QByteArray a = test(QStringLiteral("Aaron"), sample);
        QByteArray b = test(QStringLiteral("Bert"), sample);
        // The payloads are encoded, so their byte order need not follow the names. Swapping makes
        // a the smaller of the two whatever the encoding gives; c and d are treated the same way
        // below.
        if (b < a) {
            std::swap(a, b);
        }
        QByteArray c = timelessVaccination(QStringLiteral("Nodate1"));
        QByteArray d = timelessVaccination(QStringLiteral("Nodate2"));
        if (d < c) {
            std::swap(c, d);
        }
        // Stored as d, b, c, a and expected as a, b, c, d: the dated pair comes before the undated
        // one, and the smaller payload comes first within each pair.
        storeEntry({ b64(d), b64(b), b64(c), b64(a) });
        Store store(false);
        QCOMPARE(store.rows(), 4);
        QCOMPARE(store.raw(0), a);
        QCOMPARE(store.raw(1), b);
        QCOMPARE(store.raw(2), c);
        QCOMPARE(store.raw(3), d);
    }

    // The columns are the stored items, the number of rows they load as, and whether the first
    // change afterwards creates the ".unreadable" file. Items that load despite stray characters
    // must not end up in that file.
    void damagedEntriesAreSkipped_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("keptAside");
        const QString a = b64(vaccination(QStringLiteral("Anna")));
        const QString b = b64(recovery(QStringLiteral("Bert")));
        QString broken = a;
        // The later position is filled first, so that this insertion does not shift the position
        // used by the next one. The stray text in the row below is built from back to front as
        // well.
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
        // An empty item gives no row, and unlike "garbage" it is dropped without creating the side
        // file.
        QTest::newRow("Empty string, nothing worth keeping") << QStringList { QString() } << 0 << false;
        // Loading does not merge equal items; duplicates are refused on import, see
        // duplicatesAreRefusedSilently.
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
        // Importing a certificate is what makes the model write, and unreadable items are put
        // aside at that moment. Without this change the side file could not be expected in any
        // row.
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
        // The arguments of rowsInserted are parent, first and last, so at(1) is the first new row:
        // the vaccination was added second but went in above the test.
        QCOMPARE(store.inserted.at(1).at(1).toInt(), 0); // the vaccination stays relevant longer
        QCOMPARE(storedEntry(), (QStringList { b64(v), b64(t) }));

        // Older than everything stored: goes last.
        const QByteArray old = test(QStringLiteral("Cora"), QDateTime(QDate(2021, 1, 1), QTime(9, 0), Qt::UTC));
        // Its 72 hours ended on 4 January, long before the fixed clock's 11 June. It is accepted
        // all the same and becomes row 2, both first and last in the signal.
        QVERIFY(store.model->importCertificateFromData(old));
        QCOMPARE(store.inserted.last().at(1).toInt(), 2);
        QCOMPARE(store.inserted.last().at(2).toInt(), 2);

        // The first model is destroyed before the second is built, so what the second shows can
        // come from the stored list alone. The first Store must not be asked for rows after this.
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
        // Each round makes the given name one letter longer ("N", "Nx", "Nxx") until payloads with
        // two different remainders are found. Remainder 0 needs no Base64 padding and remainder 1
        // ends in "==". The limit of 30 keeps the loop finite; the comparison after it catches a
        // search that found too few.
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
        // The expected list is built from the rows in their order, so this checks the encoding and
        // that the entry is stored in row order.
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
        // True means that the certificate was recognised, not that a row was added. The same
        // payload is then offered as text, which must be matched against the stored one just like
        // the bytes.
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
        // The samples count as present certificates: importing the payload of row 0 succeeds, yet
        // there is no fifth row and no insertion signal.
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
            // Four samples and one import make five rows, and removing three leaves two. The inner
            // block destroys this model before the entry is read, so a write during destruction
            // would be noticed too.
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
        // Only a and b become rows, with a first because it is relevant longer. Removing row 0
        // therefore has to take a out of the entry, and the unreadable item leaves the entry with
        // the same write.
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
        // Twelve characters are three whole Base64 groups, so the rest still decodes, but to a
        // payload that is cut short and cannot be read as a certificate.
        damaged.chop(12);
        // As a later version might store it: a scheme this one does not know, wrapped.
        const QString foreign = b64("XZ9:/" + QByteArray(300, 'Q'));
        QString wrapped = foreign;
        wrapped.insert(12, QStringLiteral("\n "));
        // The damaged item is stored twice and the foreign one with a line break and a space
        // inside, to test both how the side file treats duplicates and how it writes wrapped text.
        storeEntry({ a, damaged, wrapped, damaged });
        const QString side = configPath() + QStringLiteral(".unreadable");
        // The side file holds each distinct item once, in the order of the entry, one per line.
        // The foreign item appears without its line break, because a break inside an item would
        // split it into two lines.
        const QByteArray kept = (damaged + QLatin1Char('\n') + foreign + QLatin1Char('\n')).toLatin1();
        {
            Store store(false);
            QCOMPARE(store.rows(), 1);
            // Loading alone puts nothing aside; the import on the next line is the first write and
            // creates the file.
            QVERIFY(!QFile::exists(side));
            QVERIFY(store.model->importCertificateFromData(test(QStringLiteral("Cora"))));
            QCOMPARE(readFile(side), kept);
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(side).constData(), &info), 0);
            // The items may hold personal data, so the file must be readable and writable by its
            // owner alone, whatever the umask is.
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
            QCOMPARE(
                recordedMessages,
                QStringList { QStringLiteral("Stored certificates that cannot be read are kept in \"%1\"").arg(side) });
            // Anna and Cora remain in the entry, as the unreadable items have moved to the side
            // file. The removal after this has nothing more to move, so the warning must not be
            // repeated.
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
        // The file is unchanged although the items came back in another order and with the foreign
        // one unwrapped: new items are compared with what the file already holds.
        QCOMPARE(readFile(side), kept);
        QCOMPARE(storedEntry(), QStringList());
    }

    void unreadableItemsStayWhenTheyCannotBeKept()
    {
        const QString a = b64(vaccination(QStringLiteral("Anna")));
        storeEntry({ a, QStringLiteral("garbage") });
        // A directory under the side file's name makes it impossible to write that file.
        QVERIFY(QDir().mkpath(configPath() + QStringLiteral(".unreadable")));
        Store store(false);
        const QByteArray b = recovery(QStringLiteral("Bert"));
        QVERIFY(store.model->importCertificateFromData(b));
        // If an item cannot be put aside, it stays in the entry behind the certificates, and the
        // import itself still succeeds. Dropping it here would lose its only copy.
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
        // The first store does not show what the second one added yet; that row arrives with its
        // own next change.
        QCOMPARE(a.rows(), 1);
        // The insertion of card0 is cleared, so the count below covers this import alone: one
        // signal for card1, taken over from the list, and one for card2.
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
        // The row is looked up by payload, since rows are ordered by relevance and not by the
        // order of adding.
        while (a.raw(row) != card0) {
            ++row;
        }
        QVERIFY(a.model->removeRow(row));
        // The list held four certificates, the fourth stored by the other window and not yet seen
        // here. Taking off card0 leaves three; writing back this store's old rows would have lost
        // Card 0003.
        QCOMPARE(storedEntry().size(), 3);
        QVERIFY(!storedEntry().contains(b64(card0)));
        // Still three rows: card0 went and Card 0003 was taken over in the same change.
        QCOMPARE(a.rows(), 3);
    }

    // Two processes adding at the same time, each through its own store: nothing is lost.
    void twoProcessesOnOneList()
    {
        constexpr int each = 15;
        QVector<QByteArray> payloads;
        // All payloads are made before the fork, so the parent later compares exactly the bytes
        // that the children stored.
        for (int i = 0; i < 2 * each; ++i) {
            payloads.append(test(QStringLiteral("Writer %1").arg(i, 2, 10, QLatin1Char('0'))));
        }
        QVector<pid_t> children;
        for (int writer = 0; writer < 2; ++writer) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // The child leaves through _exit, which skips destructors and exit handlers. A normal
            // return would go on running the tests in the child and remove the temporary folder
            // that the parent still needs.
            if (child == 0) {
                bool ok = true;
                {
                    // A bare model is used instead of a Store, which keeps the contract checks and
                    // signal spies of the test framework out of the child.
                    CertificatesModel model(false);
                    // Writer 0 adds payloads 0 to 14 and writer 1 adds 15 to 29, so no import is a
                    // duplicate and the list must end with 30 entries.
                    for (int i = writer * each; i < (writer + 1) * each; ++i) {
                        // The import stands before "&& ok" so that it still runs after an earlier
                        // one has failed.
                        ok = model.importCertificateFromData(payloads.at(i)) && ok;
                    }
                }
                ::_exit(ok ? 0 : 1);
            }
            children.append(child);
        }
        // Both children must have ended before the entry is read. WIFEXITED also tells a child
        // that ended by a signal from one that returned 0.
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
        // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the
        // process. The current limits are saved because they must be restored before the test goes
        // on.
        rlimit normal;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &normal), 0);
        // Only the soft limit is lowered, to 16 bytes. The hard limit stays, as an unprivileged
        // process could not raise it again.
        const rlimit tiny { 16, normal.rlim_max };
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // The results are kept in variables and checked after the limit is restored. A failing
        // QVERIFY returns at once and would leave the tiny limit in force for the tests that
        // follow.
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
        // The expected reason is taken from the system, since its wording depends on the platform
        // and the locale.
        const QString reason = qt_error_string(EFBIG);
        QCOMPARE(store.errors.count(), 3);
        QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("Certificate could not be stored: ") + reason);
        QCOMPARE(store.errors.at(1).at(0).toString(), QStringLiteral("Certificate could not be stored: ") + reason);
        QCOMPARE(store.errors.at(2).at(0).toString(), QStringLiteral("Certificate could not be deleted: ") + reason);
        // The only copy of what was handed over stays.
        QVERIFY(QFile::exists(temporary));

        // Nothing that failed comes back with the next change.
        QVERIFY(store.model->importCertificateFromData(test(QStringLiteral("Dora"))));
        // Anna and Dora make two. A third entry would mean that Cora or Bert, whose storing
        // failed, had stayed in memory and was written along with this change.
        QCOMPARE(storedEntry().size(), 2);
        // The same file is handed over once more. Now that it can be stored it is the third entry,
        // and only then is the temporary file deleted.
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
            // The rows must go as one range, so there is a single signal from row 0 to row 2 and
            // not three signals.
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
        // The rows of a list have no children, so a removal below one of them must be refused
        // without touching the top-level row with the same number.
        QVERIFY(!store.model->removeRows(0, 1, parent));
        QVERIFY(!store.model->removeRow(0, parent));
        QCOMPARE(store.rows(), 4);
        QCOMPARE(store.removed.count(), 0);
    }

    // Undo of a deletion

    void undoRestoresTheDeletedRow_data()
    {
        // With the payloads used below the rows are Anna (vaccination), Cora (recovery until 1
        // July) and Bert (test until 13 June). After a removal the following row moves up under
        // the same number; only the last row has none after it, so the selection goes back to row
        // 1.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("selectedAfterRemoval");
        QTest::newRow("The first row; the next one is selected meanwhile") << 0 << QStringLiteral("Anna") << 0;
        QTest::newRow("A middle row") << 1 << QStringLiteral("Cora") << 1;
        QTest::newRow("The last row; the one before is selected meanwhile") << 2 << QStringLiteral("Bert") << 1;
    }

    void undoRestoresTheDeletedRow()
    {
        QFETCH(int, row);
        QFETCH(QString, holder);
        QFETCH(int, selectedAfterRemoval);
        Store store(false);
        for (const QByteArray &payload : { vaccination(QStringLiteral("Anna")), test(QStringLiteral("Bert")),
                                           recovery(QStringLiteral("Cora"), QDate(2021, 7, 1)) }) {
            QVERIFY(store.model->importCertificateFromData(payload));
        }
        const QStringList stored = storedEntry();
        const QByteArray payload = store.raw(row);
        // Payload and text are read before the removal, to be compared with the undo offer and
        // with the restored row.
        const QString text = store.display(row);
        CertificateSelection selection(store.model.get(), CertificateSelection::InMemory);
        selection.setCurrentIndex(row);
        QSignalSpy offer(store.model.get(), &CertificatesModel::undoRemovalChanged);
        QSignalSpy announced(store.model.get(), &CertificatesModel::importAnnounced);
        QVERIFY(!store.model->isUndoRemovalOffered());

        QVERIFY(store.model->removeRow(row));
        QVERIFY(store.model->isUndoRemovalOffered());
        QCOMPARE(offer.count(), 1);
        QCOMPARE(store.model->removedText(), text);
        QVERIFY(store.model->removedName().contains(holder));
        QVERIFY(text.contains(store.model->removedName()));
        QCOMPARE(selection.currentIndex(), selectedAfterRemoval);

        // Undo has to put back the whole state: the payload in its old row, the selection on that
        // row, and a stored entry equal to the one before the removal.
        QVERIFY(store.model->undoRemoval());
        QVERIFY(!store.model->isUndoRemovalOffered());
        QCOMPARE(store.model->removedText(), QString());
        QCOMPARE(store.rows(), 3);
        QCOMPARE(store.raw(row), payload);
        QCOMPARE(announced.count(), 1);
        // The announcement carries its kind and the row, which lets a view tell a restored
        // certificate from a newly imported one.
        QCOMPARE(announced.at(0).at(0).toInt(), int(CertificatesModel::Restored));
        QCOMPARE(announced.at(0).at(1).toInt(), row);
        QCOMPARE(selection.currentIndex(), row);
        QCOMPARE(storedEntry(), stored);

        // Offered once.
        QVERIFY(!store.model->undoRemoval());
        QCOMPARE(store.rows(), 3);
        QCOMPARE(announced.count(), 1);
    }

    void undoOfferEnds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ends");
        QTest::newRow("An insertion ends it") << QStringLiteral("insert") << true;
        QTest::newRow("Another removal ends it") << QStringLiteral("remove") << true;
        QTest::newRow("Several rows removed at once end it and offer nothing") << QStringLiteral("remove two") << true;
        QTest::newRow("Dismissed") << QStringLiteral("dismiss") << true;
        QTest::newRow("A duplicate adds no row: it stands") << QStringLiteral("duplicate") << false;
        QTest::newRow("A failed import changes no row: it stands") << QStringLiteral("garbage") << false;
    }

    void undoOfferEnds()
    {
        QFETCH(QString, change);
        QFETCH(bool, ends);
        Store store(false);
        const QByteArray anna = vaccination(QStringLiteral("Anna"));
        const QByteArray bert = test(QStringLiteral("Bert"));
        for (const QByteArray &payload : { anna, bert, recovery(QStringLiteral("Cora")) }) {
            QVERIFY(store.model->importCertificateFromData(payload));
        }
        // Finds Bert's row by payload, or gives -1 if it is gone; it is used both to choose the
        // row to delete and to see whether undo brought it back.
        const auto holdsBert = [&store, &bert] {
            for (int row = 0; row < store.rows(); ++row) {
                if (store.raw(row) == bert) {
                    return row;
                }
            }
            return -1;
        };
        QVERIFY(store.model->removeRow(holdsBert()));
        QVERIFY(store.model->isUndoRemovalOffered());
        // The spy is created after the removal, so it counts just what the change under test does
        // to the offer.
        QSignalSpy offer(store.model.get(), &CertificatesModel::undoRemovalChanged);
        if (change == QLatin1String("insert")) {
            QVERIFY(store.model->importCertificateFromData(recovery(QStringLiteral("Dora"))));
        } else if (change == QLatin1String("remove")) {
            QVERIFY(store.model->removeRow(0));
        } else if (change == QLatin1String("remove two")) {
            QVERIFY(store.model->removeRows(0, 2));
        } else if (change == QLatin1String("dismiss")) {
            store.model->dismissUndoRemoval();
        } else if (change == QLatin1String("duplicate")) {
            QVERIFY(store.model->importCertificateFromData(anna));
        } else {
            QVERIFY(!store.model->importCertificateFromText(QStringLiteral("Not a certificate")));
        }
        QCOMPARE(!offer.isEmpty(), ends);
        // Only a removal of one row offers its own undo.
        QCOMPARE(store.model->isUndoRemovalOffered(), !ends || change == QLatin1String("remove"));
        // Counted after the change and before the undo. After "remove", one row is left and undo
        // makes it two, but it brings back Anna, so Bert stays gone. After "duplicate", two rows
        // become three and Bert is back.
        const int rows = store.rows();
        QCOMPARE(store.model->undoRemoval(), !ends || change == QLatin1String("remove"));
        QCOMPARE(holdsBert() >= 0, !ends);
        QCOMPARE(store.rows(), ends && change != QLatin1String("remove") ? rows : rows + 1);
    }
};

// Supplies main(), which runs the private slots as tests. The class is defined in a .cpp file, so
// its moc output has to be included below.
QTEST_MAIN(ModelCheck)
#include "modelcheck.moc"
