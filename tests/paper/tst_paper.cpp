// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatecopies.h"
#include "certificatesheet.h"
#include "certificatesmodel.h"
#include "paperrenderer.h"
#include "printpreview.h"

#include <certificatefixtures.h>
#include <orvohealthcertificateparser.h>

#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Writes certificates to PDF and reads the result back with outside tools: pdftoppm and ZXing for
// the codes, pdftotext for the words, pdfimages for embedded pictures. payloads() supplies signed
// payloads and certificates() parses them into the renderer's input, so what is read off a page
// can be compared with what went in. Further cases cover the sheet's rows, printing, importing an
// exported file, failed writes and the choice of paper. This resolution is used both to render the
// pages and to turn pixels back into millimetres, so the two cannot drift apart.
constexpr int dpi = 150;

// A code as found on a rendered page. The width is that of its top edge, and the centre is
// measured from the left edge of the page.
struct Code
{
    QByteArray text;
    double widthMm;
    double centreXMm;
};

// Signed payloads made once: each signature is new.
QVector<QByteArray> payloads(int count)
{
    // Kept for the whole process and only ever extended. A case can therefore call payloads(1)
    // again after drawing certificates(1) and get the very bytes that were drawn.
    static QVector<QByteArray> made;
    while (made.size() < count) {
        const QString id = QString::number(made.size());
        // The kinds take turns: of ten payloads, numbers 0, 3, 6 and 9 are vaccinations, 1, 4 and
        // 7 tests, and 2, 5 and 8 recoveries. The running number in name and identifier keeps
        // payloads of the same kind apart.
        switch (made.size() % 3) {
        case 0: {
            Fixtures::VaccinationSpec spec;
            spec.person.givenName = QStringLiteral("Erika") + id;
            spec.certificateId = QStringLiteral("URN:UVCI:01DE/PAPER/V") + id;
            made.append(Fixtures::vaccination(spec));
            break;
        }
        case 1: {
            Fixtures::TestSpec spec;
            spec.person.givenName = QStringLiteral("Erika") + id;
            spec.certificateId = QStringLiteral("URN:UVCI:01DE/PAPER/T") + id;
            made.append(Fixtures::test(spec));
            break;
        }
        default: {
            Fixtures::RecoverySpec spec;
            spec.person.givenName = QStringLiteral("Erika") + id;
            spec.certificateId = QStringLiteral("URN:UVCI:01DE/PAPER/R") + id;
            made.append(Fixtures::recovery(spec));
        }
        }
    }
    // Returns a copy of the first entries, so callers may sort it without disturbing the stored
    // order.
    return made.mid(0, count);
}

QVector<PaperRenderer::Certificate> certificates(int count)
{
    QVector<PaperRenderer::Certificate> result;
    for (const QByteArray &payload : payloads(count)) {
        result.append({ OrvoHealthCertificateParser::parse(payload), payload });
    }
    return result;
}

QString withoutIsolates(QString text)
{
    // These four characters are Unicode's invisible directional isolates. They have to go before
    // text is compared with plain strings or with what pdftotext extracts.
    static const QRegularExpression isolates(QStringLiteral("[\\x{2066}-\\x{2069}]"));
    return text.remove(isolates);
}

} // namespace

class PaperTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives an empty path when writing fails, after logging the renderer's error. A name used
    // again refers to the same file, so a document must be read before the next one is written
    // under that name.
    QString pdf(const QString &name, const QVector<PaperRenderer::Certificate> &list, PaperRenderer::Layout layout)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!PaperRenderer::writePdf(path, list, layout, &error)) {
            qWarning() << error;
            return {};
        }
        return path;
    }

    // The codes on each page, as poppler renders it and ZXing reads it.
    static QVector<QVector<Code>> codesOf(const QString &pdf)
    {
        QTemporaryDir pages;
        // Anything but zero covers a tool that did not start, crashed or reported an error. The
        // empty result then fails the callers' page counts.
        if (QProcess::execute(QStringLiteral("pdftoppm"),
                              { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                QStringLiteral("-png"), pdf, pages.filePath(QStringLiteral("p")) })
            != 0) {
            return {};
        }
        QVector<QVector<Code>> result;
        // pdftoppm pads page numbers with zeros to equal length, so sorting by name gives the
        // order of the pages.
        for (const QString &file : QDir(pages.path()).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name)) {
            // One byte per pixel, as the Lum format below expects. The line length is passed along
            // because QImage pads its lines to multiples of four bytes. The view only points into
            // the image, so the image has to outlive the reading.
            const QImage page = QImage(pages.filePath(file)).convertToFormat(QImage::Format_Grayscale8);
            ZXing::DecodeHints hints;
            hints.setFormats(ZXing::BarcodeFormat::QRCode);
            QVector<Code> codes;
            for (const ZXing::Result &code :
                 ZXing::ReadBarcodes(ZXing::ImageView(page.constBits(), page.width(), page.height(),
                                                      ZXing::ImageFormat::Lum, page.bytesPerLine()),
                                     hints)) {
                const auto &p = code.position();
                // The distance between two corners holds even if the code is found slightly askew.
                const double width = QLineF(p.topLeft().x, p.topLeft().y, p.topRight().x, p.topRight().y).length();
                const double centre = (p.topLeft().x + p.topRight().x + p.bottomLeft().x + p.bottomRight().x) / 4.0;
                // Pixels divided by dots per inch give inches, and an inch is 25.4 mm: 300 pixels
                // at 150 dpi are 2 inches, or 50.8 mm.
                codes.append({ QByteArray::fromStdString(code.text()), width / dpi * 25.4, centre / dpi * 25.4 });
            }
            result.append(codes);
        }
        return result;
    }

    static QString textOf(const QString &pdf, const QStringList &options = {})
    {
        QProcess process;
        // The dash as output name sends the text to standard output instead of a file.
        process.start(QStringLiteral("pdftotext"), options + QStringList { pdf, QStringLiteral("-") });
        process.waitForFinished(30000);
        // Ligatures (the "fi" of "Certificate") as their letters.
        return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
            // Skipping in initTestCase() skips every case of the class, not just this function.
            QSKIP("pdftoppm and pdftotext (poppler-utils) are needed");
        }
    }

    // Runs after each case, even one that failed halfway, so the Arabic locale of the
    // right-to-left case does not leak into cases that expect English text.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void codesReadBack_data()
    {
        // The layout travels as an int, which needs no metatype declaration, and is cast back in
        // the test.
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("perPage");
        QTest::addColumn<double>("minimumMm");
        QTest::newRow("A page for each certificate, its code at least 50 mm wide")
            << int(PaperRenderer::Layout::Page) << 3 << QVector<int> { 1, 1, 1 } << 50.0;
        // Ten cards overflow the first page: eight there, and the remaining two on a second.
        QTest::newRow("Cards, eight on a page, each code at least 40 mm wide")
            << int(PaperRenderer::Layout::Card) << 10 << QVector<int> { 8, 2 } << 40.0;
    }

    void codesReadBack()
    {
        QFETCH(int, layout);
        QFETCH(int, count);
        QFETCH(QVector<int>, perPage);
        QFETCH(double, minimumMm);
        const QString path = pdf(QStringLiteral("codes.pdf"), certificates(count), PaperRenderer::Layout(layout));
        QVERIFY(!path.isEmpty());
        const auto pages = codesOf(path);
        QCOMPARE(pages.size(), perPage.size());
        QVector<QByteArray> read;
        // Wider than any code on these pages, so the first one read replaces it.
        double smallest = 1000;
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(pages.at(i).size(), perPage.at(i));
            for (const Code &code : pages.at(i)) {
                read.append(code.text);
                smallest = std::min(smallest, code.widthMm);
            }
        }
        auto expected = payloads(count);
        // Codes on a page of cards may be found in any order, so both lists are sorted. A missing,
        // doubled or misread code still makes them differ.
        std::sort(expected.begin(), expected.end());
        std::sort(read.begin(), read.end());
        QCOMPARE(read, expected);
        // Vector rectangles: the document holds no picture at all.
        QProcess images;
        images.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path });
        QVERIFY(images.waitForFinished(30000));
        QCOMPARE(images.exitCode(), 0);
        // pdfimages prints two header lines, the column names and a rule, and then a line for each
        // picture. Exactly two lines therefore mean no pictures.
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size(), 2);
        qInfo("Narrowest code: %.1f mm", smallest);
        QVERIFY2(smallest >= minimumMm, qPrintable(QString::number(smallest)));
    }

    // Every row of the detail sheet is on the page, with its label and value.
    void pageHoldsTheDetailSheet()
    {
        const auto list = certificates(3);
        for (const auto &certificate : list) {
            // Line breaks and runs of spaces become single spaces, so a value wrapped on the page
            // still matches. The expected values get the same treatment below.
            const QString text
                = textOf(pdf(QStringLiteral("sheet.pdf"), { certificate }, PaperRenderer::Layout::Page)).simplified();
            const auto rows = CertificateSheet::rows(certificate.record);
            // Keeps the loop from passing merely because there were few or no rows to look for.
            QVERIFY(rows.size() > 8);
            for (const CertificateSheet::Row &row : rows) {
                QVERIFY2(text.contains(row.label), qPrintable(row.label));
                QVERIFY2(text.contains(withoutIsolates(row.text).simplified()), qPrintable(row.text));
            }
            QVERIFY(text.contains(QStringLiteral("Printed on ")));
            QVERIFY(text.contains(CertificateSheet::kindText(certificate.record)));
            QVERIFY(text.contains(withoutIsolates(CertificateSheet::heading(certificate.record))));
        }
    }

    void sheetRows_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");

        Fixtures::VaccinationSpec firstDose;
        firstDose.dose = 1;
        QTest::newRow("Dose 1 of 2 is neutral") << Fixtures::vaccination(firstDose) << QStringLiteral("Dose:")
                                                << QStringLiteral("1/2") << int(CertificateSheet::Tone::Neutral);
        QTest::newRow("Dose 2 of 2 is positive") << Fixtures::vaccination() << QStringLiteral("Dose:")
                                                 << QStringLiteral("2/2") << int(CertificateSheet::Tone::Positive);
        Fixtures::TestSpec positive;
        positive.positive = true;
        // The tone rates the outcome for the holder, not the word: a positive test has the
        // negative tone. An empty expected text means that only the tone is checked.
        QTest::newRow("A positive test result is negative") << Fixtures::test(positive) << QStringLiteral("Result:")
                                                            << QString() << int(CertificateSheet::Tone::Negative);
        QTest::newRow("An expired certificate's expiry is negative")
            << Fixtures::recovery() << QStringLiteral("Expires:") << QString() << int(CertificateSheet::Tone::Negative);
        QTest::newRow("A signer not trusted here")
            << Fixtures::vaccination() << QStringLiteral("Signature:")
            << QStringLiteral("Unknown signature (no trusted key for this issuer)")
            << int(CertificateSheet::Tone::Neutral);
    }

    void sheetRows()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(int, tone);
        const auto rows = CertificateSheet::rows(OrvoHealthCertificateParser::parse(payload));
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const auto &r) { return r.label == label; });
        // Must come before the row is used, as a label that is not found leaves the iterator at
        // the end.
        QVERIFY(row != rows.cend());
        if (!text.isEmpty()) {
            QCOMPARE(withoutIsolates(row->text), text);
        }
        QCOMPARE(int(row->tone), tone);
    }

    // The page reads from the right; the code itself is never mirrored and still reads.
    void rightToLeftPageIsMirrored()
    {
        // The renderer is given no locale, so the default one is what turns the page around.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        const QString path = pdf(QStringLiteral("rtl.pdf"), certificates(1), PaperRenderer::Layout::Page);
        const auto pages = codesOf(path);
        // The counts are checked before first() is called, which is not allowed on an empty list.
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().size(), 1);
        QCOMPARE(pages.first().first().text, payloads(1).first());
        // Egypt uses A4, which is 210 mm wide, so 105 mm is the middle of the page.
        QVERIFY2(pages.first().first().centreXMm > 105, "the code is on the right");

        // pdftotext's word boxes: the labels stand right of the middle of the page.
        const QString boxes = textOf(path, { QStringLiteral("-bbox") });
        // Read from the right, the colon stands before the word.
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>:?Dose:?</word>"));
        const auto match = word.match(boxes);
        QVERIFY2(match.hasMatch(), qPrintable(boxes.left(2000)));
        // The boxes are in points, and A4 is about 595 points wide. The word's left edge has to
        // lie beyond 297.5, so the whole word is in the right half.
        QVERIFY(match.captured(1).toDouble() > 595 / 2.0);
    }

    // A printer with margins of its own draws the page where the export does.
    void printedPageMatchesTheExport()
    {
        const auto list = certificates(1);
        const auto exported = codesOf(pdf(QStringLiteral("exported.pdf"), list, PaperRenderer::Layout::Page));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("printed.pdf")));
        // Set before setUpPrinter(), so the comparison shows whether such margins still shift or
        // shrink the page once the printer is set up.
        printer.setPageMargins(QMarginsF(12, 15, 12, 15), QPageLayout::Millimeter);
        PrintPreview::setUpPrinter(&printer, QPageSize(PaperRenderer::paperSize(QLocale())));
        QVERIFY(PaperRenderer::paint(&printer, list, PaperRenderer::Layout::Page));
        const auto printed = codesOf(printer.outputFileName());
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().size(), 1);
        QCOMPARE(exported.first().size(), 1);
        // One millimetre is about six pixels at 150 dpi, which leaves room for rounding in the
        // rendering but not for a margin of 12 mm.
        QVERIFY(qAbs(printed.first().first().centreXMm - exported.first().first().centreXMm) < 1);
        QVERIFY(qAbs(printed.first().first().widthMm - exported.first().first().widthMm) < 1);
    }

    void exportedPdfImportsBack()
    {
        const QString path = pdf(QStringLiteral("back.pdf"), certificates(3), PaperRenderer::Layout::Page);
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/sanivorc"));
        CertificatesModel store(false);
        store.importCertificate(QUrl::fromLocalFile(path));
        // Rows are counted only after the imports have finished; before that the list could be
        // short.
        store.waitForImports();
        QVector<QByteArray> imported;
        for (int row = 0; row < store.rowCount(QModelIndex()); ++row) {
            imported.append(store.rawData(row));
        }
        auto expected = payloads(3);
        std::sort(expected.begin(), expected.end());
        // The order of the store's rows is not part of the check, only that each payload came back
        // once and unchanged.
        std::sort(imported.begin(), imported.end());
        QCOMPARE(imported, expected);
    }

    void unwritableTargetLeavesNoFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("In a folder that does not exist") << QStringLiteral("missing/out.pdf");
        QTest::newRow("Over a folder") << QStringLiteral("folder");
    }

    void unwritableTargetLeavesNoFile()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        // Made for both rows, though only one aims at it, so the listing afterwards has the same
        // single entry to expect.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(target);
        QString error;
        QVERIFY(!PaperRenderer::writePdf(path, certificates(1), PaperRenderer::Layout::Page, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Could not write ") + path), qPrintable(error));
        // Hidden entries are listed too, so a temporary file left under a dotted name would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { QStringLiteral("folder") });
        // The folder that was the target must survive the failed write with nothing put inside it.
        QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());

        // Nothing to draw.
        QVERIFY(!PaperRenderer::writePdf(dir.filePath(QStringLiteral("none.pdf")), {}, PaperRenderer::Layout::Card,
                                         &error));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
    }

    void paperSize_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("size");
        QTest::newRow("United States: Letter") << QStringLiteral("en_US") << int(QPageSize::Letter);
        // The territory decides and not the language: French alone would not suggest Letter.
        QTest::newRow("Canada, in French too: Letter") << QStringLiteral("fr_CA") << int(QPageSize::Letter);
        QTest::newRow("Germany: A4") << QStringLiteral("de_DE") << int(QPageSize::A4);
        QTest::newRow("Egypt: A4") << QStringLiteral("ar_EG") << int(QPageSize::A4);
    }

    void paperSize()
    {
        QFETCH(QString, locale);
        QFETCH(int, size);
        QCOMPARE(int(PaperRenderer::paperSize(QLocale(locale))), size);
    }
};

// Laying out text needs fonts, and those need a GUI application, so the guiless main will not do
// here.
QTEST_MAIN(PaperTest)
#include "tst_paper.moc"
