// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "storecheck.h"

#include <barcoderenderer.h>
#include <divocfixtures.h>
#include <documentfixtures.h>
#include <orvohealthcertificateclock.h>
#include <schemefixtures.h>
#include <whofixtures.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QMimeData>
#include <QPainter>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Codes side by side on one white picture, as a printed card with several codes.
QImage sideBySide(const QVector<QImage> &codes)
{
    // Each code adds its own width plus 40 pixels, and the first is drawn at x = 20. Codes 100 and
    // 120 wide make a picture of 300: they start at 20 and 160, the second ends at 280, and 20
    // pixels stay free on the right. The gap between neighbours is 40, which keeps the white
    // border that a QR reader needs.
    int width = 0;
    int height = 0;
    for (const QImage &code : codes) {
        width += code.width() + 40;
        height = std::max(height, code.height());
    }
    QImage picture(width, height + 40, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so it is filled first; 255 is white in an 8-bit
    // greyscale picture.
    picture.fill(255);
    QPainter painter(&picture);
    int x = 20;
    for (const QImage &code : codes) {
        painter.drawImage(x, 20, code);
        x += code.width() + 40;
    }
    return picture;
}

// Signs one health card for the given name and splits it into count chunks. Callers use different
// names, so the chunks of one test belong to another card than those of the next.
QList<QByteArray> healthCardChunks(const QString &given, int count)
{
    SchemeFixtures::ShcSpec spec;
    spec.given = QStringList { given };
    return SchemeFixtures::shcChunks(SchemeFixtures::shcJws(spec), count);
}

} // namespace

// Every way into the store: files one at a time, documents, codes and the clipboard.
class ImportCheck : public QObject, public StoreHome
{
    Q_OBJECT

private Q_SLOTS:
    // The message handler is set before any store exists, so the log lines of an import can be
    // checked: importFailures() expects exactly one, while the clipboard and text tests expect
    // none.
    void initTestCase()
    {
        qInstallMessageHandler(recordMessage);
        // Orders and states are judged at a fixed instant.
        OrvoHealthCertificateClock::setCurrentDateTime(QDateTime(QDate(2021, 6, 11), QTime(12, 0), Qt::UTC));
    }

    // QtTest calls init() before each test function and again before each data row, so every row
    // gets its own makeHome().
    void init() { makeHome(); }

    // Import entry points

    void importPlainTextFile()
    {
        // Store(true) starts with four rows, numbered 0 to 3, so a first import lands in row 4.
        // Store(false) starts empty. The type numbers used throughout are 0 for a vaccination, 1
        // for a test and 2 for a recovery.
        Store store(true);
        const QString path = writeFile(QStringLiteral("vaccination.txt"), vaccination(QStringLiteral("Anna")) + '\n');
        store.model->importCertificate(QUrl::fromLocalFile(path));
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(store.rows(), 5);
        QCOMPARE(store.type(4), 0);
        // Importing a certificate that is already stored counts as success: no error is raised and
        // no second row appears.
        store.model->importCertificate(QUrl::fromLocalFile(path));
        QCOMPARE(store.errors.count(), 0);
        QCOMPARE(store.rows(), 5);
    }

    // "added" is the number of rows that an empty store must hold after the import. Zero also
    // means that the import must report an error.
    void importTextFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("added");

        const QByteArray bom("\xef\xbb\xbf");
        const QByteArray a = vaccination(QStringLiteral("Anna"));
        const QByteArray b = recovery(QStringLiteral("Bert"));
        const QByteArray c = test(QStringLiteral("Cora"));
        QTest::newRow("Byte-order mark before the payload") << bom + a << 1;
        // Besides ASCII blanks, the payload is surrounded by UTF-8 sequences: C2 A0 is a no-break
        // space and E2 80 83 an em space. Trimming only ASCII white space would leave them
        // attached to the payload.
        QTest::newRow("Blanks, tabs and non-breaking spaces around the payload") << " \t\xc2\xa0" + a
                + "\xe2\x80\x83 \r\n" << 1;
        QTest::newRow("One payload a line, blank lines between") << bom + a + "\r\n\r\n  " + b + "  \r\n" + c << 3;
        // Three lines hold two different certificates, so the repeated one is counted once.
        QTest::newRow("A payload twice among the lines") << a + '\n' + b + '\n' + a + '\n' << 2;
        // A lone carriage return ends each line here. Of the five lines, the heading, the broken
        // code and the recovery certificate cut to 100 bytes fail, which leaves the vaccination
        // and the test.
        QTest::newRow("Good and bad lines mixed, old Mac line ends")
            << "My certificates:\r" + a + "\rHC1:broken\r" + b.left(100) + '\r' + c + '\r' << 2;
        // The byte FC is a "ü" in Latin-1 but not valid UTF-8, so one undecodable line must not
        // spoil the payload on the next.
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
            // The inner block destroys this store before the second one is made, so the rows of
            // "reloaded" have to come from what was saved and not from memory.
            Store store(false);
            store.model->importCertificate(QUrl::fromLocalFile(path));
            QCOMPARE(store.rows(), added);
            // Each new certificate is announced by an insertion of its own: three payloads give
            // three signals, not one signal for a range.
            QCOMPARE(store.inserted.count(), added);
            if (added == 0) {
                // Bad lines are reported only when the whole file yields nothing, and then as a
                // single error that names the file. One good line is enough to keep the import
                // silent.
                QCOMPARE(store.errors.count(), 1);
                QCOMPARE(store.errors.at(0).at(0).toString(), QStringLiteral("No certificate found in ") + path);
            } else {
                QCOMPARE(store.errors.count(), 0);
            }
        }
        Store reloaded(false);
        QCOMPARE(reloaded.rows(), added);
    }

    // "message" is either the whole error or only its beginning; importFailures() tells the two
    // apart by the text itself.
    void importFailures_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("message");

        QTest::newRow("Empty URL") << QUrl() << QStringLiteral("Empty file url");
        // The bracket of the IPv6 host is never closed, which makes the URL invalid rather than
        // empty.
        QTest::newRow("Invalid URL") << QUrl(QStringLiteral("file://[::1")) << QStringLiteral("File URL not valid: ");
        // A URL without the "file" scheme has no local path, as toLocalFile() returns an empty
        // string for it. The message therefore ends right after the colon, here and for the remote
        // URL below.
        QTest::newRow("Path without scheme")
            << QUrl(QStringLiteral("/does/not/exist")) << QStringLiteral("Could not open file: ");
        QTest::newRow("Remote URL is never fetched")
            << QUrl(QStringLiteral("https://example.org/cert.pdf")) << QStringLiteral("Could not open file: ");
        QTest::newRow("Missing file") << QUrl::fromLocalFile(QStringLiteral("/does/not/exist"))
                                      << QStringLiteral("Could not open file: /does/not/exist");
        QTest::newRow("Directory") << QUrl::fromLocalFile(QStringLiteral("/tmp"))
                                   << QStringLiteral("Could not open file: /tmp");
        // Reading this device would never reach an end, so it has to be turned down before its
        // content is read.
        QTest::newRow("Endless device") << QUrl::fromLocalFile(QStringLiteral("/dev/zero"))
                                        << QStringLiteral("Could not open file: /dev/zero");
        // The kernel's own files: some are regular files of size 0 whose read blocks for good.
        // /proc/kmsg only where it may be opened (as root).
        for (const QString &kernel : { QStringLiteral("/proc/kmsg"), QStringLiteral("/proc/self/status"),
                                       QStringLiteral("/sys/kernel/uevent_seqnum") }) {
            // A kernel file that does not exist or is closed to the current user gets no row, so
            // the number of rows depends on the system and on who runs the test.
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
        // The log lines and the error signal go into the same list, which makes their order
        // visible. The pointer is cleared straight after the import, before any check can leave
        // the function early, because the list is a local variable.
        eventLog = &events;
        connect(store.model.get(), &CertificatesModel::importError, this,
                [&events](const QString &error) { events.append(QStringLiteral("signal: ") + error); });
        store.model->importCertificate(url);
        eventLog = nullptr;
        QCOMPARE(store.errors.count(), 1);
        const QString error = store.errors.at(0).at(0).toString();
        // A message ending in a colon and a blank must match exactly, which proves that no path
        // follows: "Could not open file: " is the whole error for a remote URL. "File URL not
        // valid: " is the exception, since a detail may follow it, and so it is compared as a
        // beginning like the rest.
        if (message.endsWith(QLatin1String(": ")) && !message.startsWith(QLatin1String("File URL"))) {
            QCOMPARE(error, message);
        } else {
            QVERIFY2(error.startsWith(message), qPrintable(error));
        }
        QCOMPARE(events.size(), 2);
        // The log line comes before the signal, and both carry the same text. In the log it stands
        // in quotation marks.
        QCOMPARE(events.at(0), QStringLiteral("log: Failed to import \"%1\"").arg(error));
        QCOMPARE(events.at(1), QStringLiteral("signal: ") + error);
        QCOMPARE(store.rows(), 4);
    }

    void importFromFifoDoesNotHang()
    {
        Store store(true);
        const QString path = m_home->filePath(QStringLiteral("fifo"));
        // Opening a FIFO for reading normally blocks until some process opens it for writing. None
        // does so here, so an import that simply opened the path would never come back.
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
        // The 65 MiB file is refused with a message of its own, so a user can tell a size limit
        // from a file that cannot be opened.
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
        // A failed import into an empty store must not even create the configuration file.
        QVERIFY(!QFile::exists(configPath()));
    }

    void importTextAndData()
    {
        Store store(true);
        // These two calls report failure only through their return value. The checks at the end
        // cover all three calls: neither an error signal nor a log line may come from them, so
        // telling the user is left to the caller.
        QVERIFY(!store.model->importCertificateFromText(QStringLiteral("Not a certificate")));
        QVERIFY(!store.model->importCertificateFromData(QByteArray()));
        QCOMPARE(store.rows(), 4);
        QVERIFY(store.model->importCertificateFromText(QString::fromLatin1(vaccination(QStringLiteral("Anna")))));
        QCOMPARE(store.rows(), 5);
        QCOMPARE(store.errors.count(), 0);
        QVERIFY(recordedMessages.isEmpty());
    }

    // A null text or null octets means that the format is not offered at all. Five rows stand for
    // a successful import, and four for a store left as it was.
    void clipboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("rows");

        const QByteArray cert = recovery(QStringLiteral("Anna"));
        QTest::newRow("Certificate text") << QString::fromLatin1(cert) << QByteArray() << false << 5;
        QTest::newRow("Certificate bytes") << QString() << cert << false << 5;
        // The bytes hold a valid certificate, yet the result is a failure: once there is text, the
        // bytes are not tried as a fallback.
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

        // The clipboard takes ownership of the object in setMimeData(), so it is not deleted here.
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
        // The row count doubles as the sign of failure. Whatever the clipboard held, the error
        // text is the same, and unlike a failed file import it leaves nothing in the log.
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
        // The expected types must be listed in ascending order, because importDocument() sorts
        // what it finds before comparing.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QVector<int>>("addedTypes");

        Fixtures::TestSpec pcr;
        pcr.nucleicAcid = true;
        // The local names hide the functions of the same name that other tests call, so the
        // Fixtures:: prefix is needed here.
        const QByteArray test = Fixtures::test(pcr);
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray recovery = Fixtures::recovery({});

        QTest::newRow("PDF with a negative PCR test as an image")
            << QStringLiteral("test.pdf") << pdf({ { PdfCode { qrMatrix(test), { 30, 60 }, 60, false } } })
            << QVector<int> { 1 };
        QTest::newRow("PNG of a vaccination certificate")
            << QStringLiteral("code.png") << encoded(qrImage(QString::fromLatin1(vaccination), 4), "PNG")
            << QVector<int> { 0 };
        // Each inner list is a page, so the same certificate stands on two pages and must still
        // give one row.
        QTest::newRow("Two codes of one certificate give one row")
            << QStringLiteral("twice.pdf")
            << pdf({ { PdfCode { qrMatrix(recovery), { 20, 40 }, 60, false } },
                     { PdfCode { qrMatrix(recovery), { 20, 40 }, 60, true } } })
            << QVector<int> { 2 };
        // The recovery certificate, type 2, comes first on the page, but the expected list is
        // sorted and so reads 1, 2.
        QTest::newRow("Two certificates on one page give two rows")
            << QStringLiteral("both.pdf")
            << pdf({ { PdfCode { qrMatrix(recovery), { 20, 30 }, 60, false },
                       PdfCode { qrMatrix(test), { 20, 160 }, 60, true } } })
            << QVector<int> { 1, 2 };
        // The certificate is the "message" of the barcode entry; the pass holds it as text and
        // needs no picture of the code.
        const QJsonObject pass {
            { QStringLiteral("formatVersion"), 1 },
            { QStringLiteral("barcodes"),
              QJsonArray { QJsonObject { { QStringLiteral("format"), QStringLiteral("PKBarcodeFormatQR") },
                                         { QStringLiteral("message"), QString::fromLatin1(vaccination) },
                                         { QStringLiteral("messageEncoding"), QStringLiteral("iso-8859-1") } } } }
        };
        QTest::newRow("Wallet pass") << QStringLiteral("pass.pkpass") << pkpass(pass) << QVector<int> { 0 };

        const QList<QByteArray> three = healthCardChunks(QStringLiteral("Three"), 3);
        // Three codes on one page make up one card. They have to be joined before import, and the
        // result is one row, not three.
        QTest::newRow("PDF of a health card in three chunks")
            << QStringLiteral("card.pdf")
            << pdf({ { PdfCode { qrMatrix(three[0]), { 20, 30 }, 70, false },
                       PdfCode { qrMatrix(three[1]), { 110, 30 }, 70, false },
                       PdfCode { qrMatrix(three[2]), { 20, 120 }, 70, false } } })
            << QVector<int> { 0 };
        const QList<QByteArray> two = healthCardChunks(QStringLiteral("Two"), 2);
        // The second chunk is drawn on the left, so joining the codes from left to right would
        // give a wrong card. The order has to come from the chunks themselves.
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
        // The store began with four rows, so the loop looks only at those added after them.
        for (int row = 4; row < store.rows(); ++row) {
            types.append(store.type(row));
        }
        // The order in which codes are found in a document is not part of what is tested, so the
        // types are sorted first.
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
        // Each entry holds a label, the payload and the type its row must have. Eight formats in
        // five ways give forty rows, named like "ICVP as text".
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
        // A payload that starts with a brace is JSON, and qrMatrix() is told so wherever the code
        // is drawn, in the picture and on the PDF page.
        const bool json = payload.startsWith('{');
        if (way == QLatin1String("text")) {
            QVERIFY(store.model->importCertificateFromText(QString::fromUtf8(payload)));
        } else if (way == QLatin1String("data")) {
            QVERIFY(store.model->importCertificateFromData(payload));
        } else if (way == QLatin1String("text file")) {
            // The newline belongs to the file, not to the code: the comparison with store.raw()
            // below fails if it is stored too.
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
        // The new row is searched for instead of being assumed to be the last. The loop stops at 4
        // at the latest, which is the last valid index of five rows, and the next check then tells
        // whether the payload was really found.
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
            // The drawn code is laid over white, so any transparent part of it shows as the light
            // background a reader expects.
            screen.fill(Qt::white);
            // The painter is a temporary that ends with this statement, so painting is finished
            // before the picture is encoded.
            QPainter(&screen).drawImage(0, 0, shown);
            Store again(true);
            again.model->importCertificate(
                QUrl::fromLocalFile(writeFile(QStringLiteral("shown.png"), encoded(screen, "PNG"))));
            QCOMPARE(again.errors.count(), 0);
            QCOMPARE(again.rows(), 5);
            // All rows are collected because the position of the certificate does not matter here,
            // only that its payload came back byte for byte.
            QList<QByteArray> raws;
            for (int i = 0; i < again.rows(); ++i) {
                raws.append(again.raw(i));
            }
            QVERIFY(raws.contains(payload));
        }
    }

    // "order" lists chunk indexes in the order of import: 2, 0, 1 brings the last chunk first.
    // "pictures" chooses between image files and plain text.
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
        // The name of the data row becomes the given name, so each row makes a different card and
        // a chunk from one row cannot complete the card of another.
        spec.given = QStringList { QString::fromLatin1(QTest::currentDataTag()) };
        const QByteArray jws = SchemeFixtures::shcJws(spec);
        const QList<QByteArray> chunks = SchemeFixtures::shcChunks(jws, 3);
        Store store(true);
        for (int i = 0; i < order.size(); ++i) {
            const QByteArray chunk = chunks[order[i]];
            const bool last = i + 1 == order.size();
            // An incomplete card shows up differently in the two ways. A picture raises an error
            // each time, so the count goes 1, 2 and stays at 2 when the third chunk completes the
            // card. Text returns false twice, then true.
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
            // The earlier chunks are remembered between imports but never appear as rows; the
            // fifth row comes with the last chunk.
            QCOMPARE(store.rows(), last ? 5 : 4);
        }
        QCOMPARE(store.type(4), 0);
        // What is stored is the whole card as a single code, whatever the order of arrival, and
        // none of the chunks.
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
        // Chunks 0 and 2 of three are on the page. Finding some chunks is not enough, and the
        // document is reported like one without any code.
        const QList<QByteArray> chunks = healthCardChunks(QStringLiteral("Incomplete"), 3);
        QTest::newRow("PDF of a health card with a chunk missing")
            << QStringLiteral("incomplete.pdf")
            << pdf({ { PdfCode { qrMatrix(chunks[0]), { 20, 30 }, 70, false },
                       PdfCode { qrMatrix(chunks[2]), { 20, 120 }, 70, false } } });
        // Cutting the file to 900 bytes removes its end, where a PDF keeps its cross-reference
        // table and trailer.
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
        // The payload is read inside the signal handler, while the row number is sure to be the
        // one just announced. The list thus records the order of import, which the row order alone
        // would not prove.
        QVector<QByteArray> imported;
        connect(store.model.get(), &CertificatesModel::certificateImported, this,
                [&](int row) { imported.append(store.raw(row)); });
        QSignalSpy importing(store.model.get(), &CertificatesModel::importingChanged);
        // The second argument marks the file as temporary, to be deleted after its import. The
        // file handed to importCertificate() below must stay.
        store.model->importFile(QUrl::fromLocalFile(document), true);
        store.model->importCertificate(QUrl::fromLocalFile(text));
        store.model->importFile(QUrl::fromLocalFile(copy), true);
        // Only the file name is shown, without its folder. The store is still empty although the
        // second file is plain text, which would be imported at once if nothing were ahead of it.
        QCOMPARE(store.model->importingFile(), QStringLiteral("test.pdf"));
        QCOMPARE(store.rows(), 0);
        // A temporary file goes only once what it holds is stored.
        QVERIFY(QFile::exists(document));
        store.model->waitForImports();
        QCOMPARE(store.rows(), 2);
        // The third file repeats the recovery certificate, so it is not announced as imported. It
        // is deleted all the same, as the checks below show.
        QCOMPARE(imported, (QVector<QByteArray> { test, recovery }));
        QVERIFY(!QFile::exists(document));
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(text));
        // The signal comes once when work begins and once when all of it is done, not once for
        // each of the three files.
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
        // The PDF is still being read at this point, with the text file waiting behind it;
        // otherwise there would be nothing to cancel.
        QVERIFY(store.model->isImporting());
        store.model->cancelImport();
        QVERIFY(!store.model->isImporting());
        store.model->waitForImports();
        // The one read is dropped; the next file is imported as usual.
        QCOMPARE(store.rows(), 1);
        // Type 2 is the recovery certificate from the text file, so the row left is not the test
        // from the cancelled PDF. Cancelling is no failure either and raises no error.
        QCOMPARE(store.type(0), 2);
        QVERIFY(store.errors.isEmpty());
    }

    // Runs the rows of documentWithoutCertificate_data(). Whatever the reason, be it no code, a
    // foreign code, a missing chunk or a damaged file, the user gets one error with the same
    // wording, and nothing is written to disk.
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

// The clipboard test needs a GUI application object, which QTEST_MAIN creates and
// QTEST_GUILESS_MAIN would not.
QTEST_MAIN(ImportCheck)
#include "importcheck.moc"
