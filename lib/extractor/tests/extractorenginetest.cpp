// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentfixtures.h"
#include "hostiledocuments.h"

#include <tripdoc/extractordocumentnode.h>
#include <tripdoc/extractorengine.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

#include <zlib.h>

using namespace DocumentFixtures;
using Tripdoc::ExtractorDocumentNode;
using Tripdoc::ExtractorEngine;

// Tests the extraction engine from outside: pictures, PDFs and wallet passes are built in memory,
// run through ExtractorEngine, and the payloads found in its tree are compared with the texts put
// in. The helpers ahead of the class write files whose headers state a wrong size or checksum.
// extract() runs one document and has collect() flatten the tree into a list, whose order counts
// in the comparisons. boundedReading() drives the engine itself, because it also watches the
// messages logged and the time taken.
Q_DECLARE_METATYPE(QVector<QVariant>)

namespace {

// Walks the tree the way the certificate store does and gathers every candidate payload.
void collect(const ExtractorDocumentNode &node, QVector<QVariant> *payloads, int *badCandidates)
{
    const auto &children = node.childNodes();
    const QString mime = node.mimeType();
    // A picture or pass node with one text or byte child is a found code. The PDF root is not
    // among these types, so its children are visited one by one.
    if ((mime == QLatin1String("internal/qimage") || mime == QLatin1String("application/vnd.apple.pkpass"))
        && children.size() == 1) {
        const QVariant content = children.front().content();
        if (content.userType() == QMetaType::QString || content.userType() == QMetaType::QByteArray) {
            payloads->append(content);
            // A payload has to be a leaf; the tests expect this count to stay 0.
            if (!children.front().childNodes().isEmpty()) {
                ++*badCandidates;
            }
            return;
        }
    }
    for (const auto &child : children) {
        collect(child, payloads, badCandidates);
    }
}

struct Extraction
{
    QString rootMime;
    QVector<QVariant> payloads;
    int badCandidates = 0;
};

// Runs one document through a new engine and flattens the resulting tree, so no engine state
// passes from one call to the next.
Extraction extract(const QByteArray &data, const QString &fileName = {})
{
    ExtractorEngine engine;
    engine.setHints(ExtractorEngine::ExtractFullPageRasterImages);
    {
        const QString temporary = fileName;
        engine.setData(data, temporary, QStringView());
    }
    engine.extract();
    Extraction result;
    const ExtractorDocumentNode root = engine.rootDocumentNode();
    result.rootMime = root.mimeType();
    collect(root, &result.payloads, &result.badCandidates);
    return result;
}

QVector<QVariant> texts(std::initializer_list<QString> list)
{
    QVector<QVariant> out;
    for (const QString &s : list) {
        out.append(s);
    }
    return out;
}

// A PNG with correct structure and chunk checksums whose header states the given size while its
// pixel data is a few bytes. A decoder that goes by the header would reserve memory for pixels
// that are not there.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&png](const char *type, const QByteArray &body) {
        QByteArray typed = QByteArray(type) + body;
        // The length counts the body alone, whereas the CRC covers type and body: for IHDR 13
        // bytes against 17.
        const quint32 length = quint32(body.size());
        const char len[4] = { char(length >> 24), char(length >> 16), char(length >> 8), char(length) };
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
        const char c[4] = { char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc) };
        png += QByteArray(len, 4) + typed + QByteArray(c, 4);
    };
    QByteArray ihdr;
    // Most significant byte first, as PNG stores numbers: 9000 becomes 00 00 23 28.
    for (quint32 v : { width, height }) {
        ihdr += char(v >> 24);
        ihdr += char(v >> 16);
        ihdr += char(v >> 8);
        ihdr += char(v);
    }
    // The explicit length is needed because the literal contains zero bytes, at which a C string
    // would end.
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", ihdr);
    chunk("IDAT", QByteArray::fromHex("789c636000000001000100"));
    chunk("IEND", {});
    return png;
}

// Rewrites the uncompressed size of every entry so that the archive claims small members.
QByteArray withClaimedSize(QByteArray zipData, quint32 claimed)
{
    auto patch = [&zipData, claimed](const QByteArray &signature, int offset) {
        for (int at = zipData.indexOf(signature); at >= 0; at = zipData.indexOf(signature, at + 4)) {
            for (int i = 0; i < 4; ++i) {
                // Least significant byte first, as zip stores numbers: 1000 becomes E8 03 00 00.
                zipData[at + offset + i] = char(claimed >> (8 * i));
            }
        }
    };
    // The uncompressed size sits at byte 22 of a local header and byte 24 of a central one. Both
    // are changed so that they agree.
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    return zipData;
}

// Encodes a real code picture and then overwrites the size in its frame header, leaving the
// compressed data as it was.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray jpeg = encoded(qrImage(hc1Payload(1), 2), "jpeg", 90);
    // FF C0 marks a baseline frame header. Two length bytes and one precision byte follow, which
    // puts the height at offset 5 and the width at 7; 30000 is written as 75 30.
    const int sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0) {
        return jpeg;
    }
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

// A grey PNG of blank pixels in seven interlaced passes, deflated as it is made.
QByteArray blankInterlacedPng(quint32 width, quint32 height)
{
    z_stream z {};
    deflateInit(&z, 9);
    QByteArray idat;
    // One block fed again and again: the 400 MB of a 20000 x 20000 picture are not held in memory
    // unpacked.
    const QByteArray zeros(1 << 20, '\0');
    auto feed = [&](qint64 bytes, int flush) {
        do {
            const qint64 now = std::min<qint64>(bytes, zeros.size());
            bytes -= now;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            z.avail_in = uInt(now);
            do {
                char out[1 << 16];
                z.next_out = reinterpret_cast<Bytef *>(out);
                z.avail_out = sizeof out;
                // The caller's flush goes with the last block alone; Z_FINISH any earlier would
                // end the stream too soon.
                deflate(&z, bytes == 0 ? flush : Z_NO_FLUSH);
                idat.append(out, int(sizeof out - z.avail_out));
            } while (z.avail_out == 0);
        } while (bytes > 0);
    };
    // First column, first row, column step and row step of the seven Adam7 passes.
    static const int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                      { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    qint64 raw = 0;
    for (const auto &p : passes) {
        // Rounded up, so a last partial step counts: in the second pass a width of 5 gives (5 - 4
        // + 8 - 1) / 8 = 1 column, a width of 4 gives 0.
        const qint64 columns = (qint64(width) - p[0] + p[2] - 1) / p[2];
        const qint64 rows = (qint64(height) - p[1] + p[3] - 1) / p[3];
        // Each row starts with a filter byte, and a grey pixel takes one byte. A pass without
        // columns or rows adds nothing, not even filter bytes.
        raw += columns > 0 && rows > 0 ? rows * (1 + columns) : 0;
    }
    feed(raw, Z_FINISH);
    deflateEnd(&z);

    // The first 33 bytes are reused: 8 of signature and 25 of IHDR, with its type at 12, its body
    // at 16 and its CRC at 29.
    QByteArray png = pngClaiming(width, height);
    png[25] = 0; // grey
    png[28] = 1; // Adam7
    auto bigEndian = [](quint32 value) {
        const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
        return QByteArray(bytes, 4);
    };
    auto crcOf = [&bigEndian](const QByteArray &typed) {
        return bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
    };
    // Two header bytes changed, so the checksum over type and body has to be made anew, or a
    // decoder could reject the header before it looks at the size.
    png.replace(29, 4, crcOf(png.mid(12, 17)));
    const quint32 length = quint32(idat.size());
    const QByteArray typed = QByteArray("IDAT") + idat;
    // Drops the small IDAT and the IEND of pngClaiming(); both are written again below around the
    // real data.
    png.truncate(33);
    png += bigEndian(length) + typed + crcOf(typed) + QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return png;
}

// The progressive counterpart of jpegClaiming(): the frame marker is FF C2, the size sits at the
// same offsets.
QByteArray progressiveJpegClaiming(quint16 width, quint16 height)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(qrImage(hc1Payload(1), 2));
    const int sof = jpeg.indexOf(QByteArray("\xff\xc2", 2));
    if (sof < 0) {
        // Empty data makes boundedReading() fail at its first check, so a writer that ignored the
        // progressive setting does not pass unnoticed.
        return {};
    }
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

// Every entry's CRC-32 in the local and the central headers replaced.
QByteArray withCrc(QByteArray zipData, quint32 crc)
{
    auto patch = [&zipData, crc](const QByteArray &signature, int offset) {
        for (int at = zipData.indexOf(signature); at >= 0; at = zipData.indexOf(signature, at + 4)) {
            for (int i = 0; i < 4; ++i) {
                zipData[at + offset + i] = char(crc >> (8 * i));
            }
        }
    };
    // The CRC-32 sits at byte 14 of a local header and byte 16 of a central one; 0x12345678 goes
    // in as 78 56 34 12.
    patch(QByteArray("PK\x03\x04", 4), 14);
    patch(QByteArray("PK\x01\x02", 4), 16);
    return zipData;
}

// Method and level 0 store the JSON without compression, so its text can be found and altered in
// the archive while the recorded CRC-32 stays.
QByteArray storedPass(const QByteArray &json)
{
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    QuaZipFile file(&archive);
    file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("pass.json")), nullptr, 0, 0, 0);
    file.write(json);
    // The entry is finished before the archive, whose closing writes the central directory.
    file.close();
    archive.close();
    return data;
}

} // namespace

// Qt Test runs the private slots in turn; a slot whose name ends in _data fills the table for its
// namesake, which then runs once a row.
class ExtractorEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nodeHandles();
    void images_data();
    void images();
    void hardPictures_data();
    void hardPictures();
    void pdfDocuments_data();
    void pdfDocuments();
    void walletPasses_data();
    void walletPasses();
    void hostileInput_data();
    void hostileInput();
    void publicTestCertificates();
    void boundedReading_data();
    void boundedReading();
    void damagedPasses_data();
    void damagedPasses();
};

// Covers the behaviour of node handles and of an empty document: a null node answers queries with
// empty values, and copies share one node, so a child added through one shows in the other.
void ExtractorEngineTest::nodeHandles()
{
    const ExtractorDocumentNode null;
    QVERIFY(null.isNull());
    QVERIFY(null.childNodes().isEmpty());
    QVERIFY(!null.content().isValid());

    auto node = ExtractorDocumentNode::create(QStringLiteral("internal/qimage"));
    const ExtractorDocumentNode copy = node;
    node.appendChild(ExtractorDocumentNode::create(QStringLiteral("text/plain"), QStringLiteral("x")));
    QCOMPARE(copy.childNodes().size(), 1);
    QCOMPARE(copy.childNodes().front().content().toString(), QStringLiteral("x"));

    ExtractorEngine engine;
    QVERIFY(engine.rootDocumentNode().isNull());
    engine.setData(QByteArray());
    QVERIFY(engine.extract().isEmpty());
    QVERIFY(!engine.rootDocumentNode().isNull());
}

void ExtractorEngineTest::images_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QVector<QVariant>>("expected");

    const QString a = hc1Payload(1);
    const QString b = hc1Payload(2);
    const QImage code = qrImage(a, 4);

    QTest::newRow("PNG of a code") << encoded(code, "png") << texts({ a });
    QTest::newRow("JPEG of a code") << encoded(code, "jpeg", 75) << texts({ a });
    QTest::newRow("BMP of a code") << encoded(code, "bmp") << texts({ a });
    QTest::newRow("WebP of a code") << encoded(code, "webp", 90) << texts({ a });
    QTest::newRow("code turned by 30 degrees") << encoded(rotated(code, 30), "png") << texts({ a });
    QTest::newRow("code turned by 90 degrees") << encoded(rotated(code, 90), "png") << texts({ a });
    QTest::newRow("code upside down") << encoded(rotated(code, 180), "png") << texts({ a });
    QTest::newRow("PGM of a code") << encoded(code, "pgm") << texts({ a });
    QImage cutOut(code.size(), QImage::Format_ARGB32);
    cutOut.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is encoded.
        QPainter painter(&cutOut);
        QImage modules = code.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < modules.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(modules.scanLine(y));
            for (int x = 0; x < modules.width(); ++x) {
                // Both colours are black and differ in alpha alone: a reader that drops the alpha
                // channel sees a black square instead of a code.
                line[x] = qGray(line[x]) < 128 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0);
            }
        }
        painter.drawImage(0, 0, modules);
    }
    QTest::newRow("dark code on a transparent background") << encoded(cutOut, "png") << texts({ a });
    QTest::newRow("two pixels per module") << encoded(qrImage(a, 2), "png") << texts({ a });
    QTest::newRow("light code on dark ground") << encoded(inverted(code), "png") << texts({ a });
    QTest::newRow("photo of a printout") << encoded(photo(code, QSize(1280, 960), 12), "jpeg", 85) << texts({ a });
    // 40 million pixels. At 24 pixels a module the code stands a strong reduction: at a quarter of
    // the size 6 pixels remain.
    QImage wide(8000, 5000, QImage::Format_Grayscale8);
    wide.fill(255);
    {
        QPainter painter(&wide);
        painter.drawImage(2500, 500, qrImage(a, 24));
    }
    QTest::newRow("baseline JPEG past the pixel budget is read scaled") << encoded(wide, "jpeg", 80) << texts({ a });
    QTest::newRow("large photo is scaled down")
        << encoded(photo(qrImage(a, 12), QSize(6000, 4500), -8), "jpeg", 85) << texts({ a });

    QImage pair(code.width() * 2 + 40, code.height(), QImage::Format_Grayscale8);
    pair.fill(255);
    {
        QPainter painter(&pair);
        painter.drawImage(0, 0, code);
        painter.drawImage(code.width() + 40, 0, qrImage(b, 4));
    }
    QTest::newRow("two codes in one picture") << encoded(pair, "png") << texts({ a, b });

    QByteArray binary;
    // 37 is odd, so the first 256 steps give every byte value once: 11, 48, 85, 122, 159 and so
    // on. The fifth, 159, already rules out valid UTF-8.
    for (int i = 0; i < 300; ++i) {
        binary.append(char((i * 37 + 11) & 0xff));
    }
    // A zero near the front shows up a payload handled as a C string: it would come back five
    // bytes long.
    binary[5] = '\0';
    QTest::newRow("binary payload") << encoded(qrImage(qrMatrix(binary, true, QR_ECLEVEL_L), 4), "png")
                                    << QVector<QVariant> { binary };
    QTest::newRow("UTF-8 text in byte mode")
        << encoded(qrImage(QStringLiteral("Grüße, Zoë"), 6), "png") << texts({ QStringLiteral("Grüße, Zoë") });

    QImage blank(600, 600, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QTest::newRow("picture without a code") << encoded(blank, "png") << QVector<QVariant> {};
}

void ExtractorEngineTest::images()
{
    QFETCH(QByteArray, document);
    QFETCH(QVector<QVariant>, expected);
    QVERIFY(!document.isEmpty());

    // The name has no suffix, so the type has to come from the bytes.
    const Extraction result = extract(document, QStringLiteral("/home/user/scan"));
    QCOMPARE(result.rootMime, QStringLiteral("internal/qimage"));
    QCOMPARE(result.badCandidates, 0);
    QCOMPARE(result.payloads, expected);
}

void ExtractorEngineTest::hardPictures_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QVector<QVariant>>("expected");

    // About 110 modules a side, as a certificate's code has.
    const QString dense = hc1Payload(21, 900);
    const QrMatrix matrix = qrMatrix(dense.toUtf8());
    // Guards the premise: 105 modules is QR version 22, and a smaller code would make the rows
    // below easier than they claim.
    QVERIFY(matrix.width >= 105);

    // Each of these is missed by the plain reads of the picture.
    QTest::newRow("dense code smoothly scaled to 2.86 pixels a module")
        << encoded(smoothQrImage(matrix, 2.86, 4), "png") << texts({ dense });
    // The last argument is the quiet zone in modules, so 0 puts the outer modules right at the
    // picture's edge.
    QTest::newRow("dense code with its quiet zone cropped away")
        << encoded(smoothQrImage(matrix, 2.65, 0), "png") << texts({ dense });
    QTest::newRow("small JPEG of a dense code at quality 60")
        << encoded(smoothQrImage(matrix, 3.14, 4), "jpeg", 60) << texts({ dense });
    QTest::newRow("small JPEG of a cropped dense code at quality 55")
        << encoded(smoothQrImage(matrix, 2.37, 0), "jpeg", 55) << texts({ dense });

    const QString a = hc1Payload(22);
    const QString b = hc1Payload(23);
    const QImage normal = qrImage(a, 4);
    QImage pair(normal.width() * 2 + 40, normal.height(), QImage::Format_Grayscale8);
    pair.fill(255);
    {
        QPainter painter(&pair);
        painter.drawImage(0, 0, normal);
        painter.drawImage(normal.width() + 40, 0, inverted(qrImage(b, 4)));
    }
    QTest::newRow("normal and light-on-dark code in one picture") << encoded(pair, "png") << texts({ a, b });
    QTest::newRow("normal and light-on-dark code in a photo")
        << encoded(photo(pair, QSize(1600, 900), 3), "jpeg", 85) << texts({ a, b });
}

void ExtractorEngineTest::hardPictures()
{
    QFETCH(QByteArray, document);
    QFETCH(QVector<QVariant>, expected);

    const Extraction result = extract(document, QStringLiteral("/home/user/certificate"));
    QCOMPARE(result.badCandidates, 0);
    QCOMPARE(result.payloads, expected);
}

void ExtractorEngineTest::pdfDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QVector<QVariant>>("expected");

    const QString a = hc1Payload(3);
    const QString b = hc1Payload(4);
    const QrMatrix ma = qrMatrix(a.toUtf8());
    const QrMatrix mb = qrMatrix(b.toUtf8());

    // Each inner list is a page. A code is given as matrix, place, width in millimetres, a flag
    // for drawing it as rectangles instead of an image and, in some rows, a picture of its own.
    QTest::newRow("embedded image of a code") << pdf({ { { ma, { 80, 120 }, 50, false } } }) << texts({ a });
    QTest::newRow("code drawn as rectangles") << pdf({ { { ma, { 80, 120 }, 50, true } } }) << texts({ a });
    QTest::newRow("code on the last of three pages")
        << pdf({ {}, {}, { { ma, { 30, 200 }, 45, false } } }) << texts({ a });
    QTest::newRow("two codes on one page")
        << pdf({ { { ma, { 20, 60 }, 60, false }, { mb, { 110, 180 }, 60, true } } }) << texts({ a, b });
    QTest::newRow("codes on several pages")
        << pdf({ { { ma, { 20, 60 }, 50, true } }, {}, { { mb, { 110, 180 }, 50, false } } }) << texts({ a, b });

    // About 120 modules printed 3 cm wide: too small for the first rendering.
    const QString dense = hc1Payload(5, 1000);
    const QrMatrix md = qrMatrix(dense.toUtf8());
    // 113 modules on 30 mm are about 0.27 mm each, on 25 mm about 0.22 mm; a code with fewer
    // modules might be read at the first resolution.
    QVERIFY(md.width >= 113);
    QTest::newRow("dense code 3 cm wide") << pdf({ { { md, { 90, 150 }, 30, false } } }) << texts({ dense });
    // At 2.5 cm only the finer rendering reads it.
    QTest::newRow("dense code 2.5 cm wide") << pdf({ { { md, { 90, 150 }, 25, true } } }) << texts({ dense });
    // The blank pages show no code-like texture, so the finer rendering is spent on the middle
    // page alone.
    QTest::newRow("dense code 2.5 cm wide on the second page")
        << pdf({ {}, { { md, { 90, 150 }, 25, false } }, {} }) << texts({ dense });
    QTest::newRow("pages without a code") << pdf({ {}, {} }) << QVector<QVariant> {};
    QTest::newRow("light code on dark ground")
        << pdf({ { { ma, { 80, 120 }, 50, false, inverted(qrImage(ma, 1)) } } }) << texts({ a });
    QTest::newRow("normal and light-on-dark code on one page")
        << pdf({ { { ma, { 20, 60 }, 50, false }, { mb, { 110, 180 }, 50, false, inverted(qrImage(mb, 1)) } } })
        << texts({ a, b });
    QTest::newRow("code 3.5 cm wide") << pdf({ { { ma, { 80, 120 }, 35, true } } }) << texts({ a });
    // Dark modules become 180 on 255. The difference of 75 stays above the 24 below which the page
    // search takes a cell for even tone.
    QImage pale = qrImage(ma, 1);
    for (int y = 0; y < pale.height(); ++y) {
        uchar *line = pale.scanLine(y);
        for (int x = 0; x < pale.width(); ++x) {
            line[x] = line[x] < 128 ? 180 : 255;
        }
    }
    QTest::newRow("pale grey code") << pdf({ { { ma, { 80, 120 }, 50, false, pale } } }) << texts({ a });
    // Far too dark for a fixed threshold: only local contrast shows the code.
    QTest::newRow("dim photo of a code across the page")
        << pdf({ { { ma, { 0, 40 }, 210, false, dimmed(photo(qrImage(ma, 4), QSize(1200, 1200), 4), 0.45) } } })
        << texts({ a });
}

void ExtractorEngineTest::pdfDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(QVector<QVariant>, expected);

    // Needs the reader program to be found: without it the root keeps its type but has no
    // children, and the rows that expect a code fail.
    const Extraction result = extract(document, QStringLiteral("/tmp/certificate.pdf"));
    QCOMPARE(result.rootMime, QStringLiteral("application/pdf"));
    QCOMPARE(result.badCandidates, 0);
    QCOMPARE(result.payloads, expected);
}

void ExtractorEngineTest::walletPasses_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QVector<QVariant>>("expected");

    const QString a = hc1Payload(6);
    const QString b = hc1Payload(7);
    auto barcode = [](const QString &message, const QString &encoding) {
        QJsonObject object { { QStringLiteral("format"), QStringLiteral("PKBarcodeFormatQR") },
                             { QStringLiteral("message"), message } };
        // Null leaves the key out altogether, which is how the row without an encoding is made.
        if (!encoding.isNull()) {
            object.insert(QStringLiteral("messageEncoding"), encoding);
        }
        return object;
    };
    const QJsonObject base { { QStringLiteral("formatVersion"), 1 },
                             { QStringLiteral("description"), QStringLiteral("Certificate") } };

    QJsonObject withArray = base;
    withArray.insert(QStringLiteral("barcodes"),
                     QJsonArray { barcode(a, QStringLiteral("utf-8")), barcode(b, QStringLiteral("utf-8")) });
    QTest::newRow("first of the barcodes array") << pkpass(withArray) << texts({ a });

    QJsonObject legacy = base;
    legacy.insert(QStringLiteral("barcode"), barcode(b, QStringLiteral("iso-8859-1")));
    QTest::newRow("legacy barcode entry") << pkpass(legacy) << texts({ b });

    QJsonObject latin = base;
    latin.insert(QStringLiteral("barcodes"),
                 QJsonArray { barcode(QStringLiteral("Müller"), QStringLiteral("iso-8859-1")) });
    QTest::newRow("iso-8859-1 message") << pkpass(latin) << texts({ QStringLiteral("Müller") });

    QJsonObject noEncoding = base;
    noEncoding.insert(QStringLiteral("barcode"), barcode(a, QString()));
    QTest::newRow("encoding left out") << pkpass(noEncoding) << texts({ a });

    // No codec is called x-raw, so passPayload() hands over bytes. Every character is below
    // U+0100, hence Latin-1: three bytes ending in E9, not the four of UTF-8.
    QJsonObject unknown = base;
    unknown.insert(QStringLiteral("barcodes"),
                   QJsonArray { barcode(QStringLiteral("AB\u00e9"), QStringLiteral("x-raw")) });
    QTest::newRow("encoding that is no character set") << pkpass(unknown) << QVector<QVariant> { QByteArray("AB\xe9") };

    QTest::newRow("pass without a barcode") << pkpass(base) << QVector<QVariant> {};
}

void ExtractorEngineTest::walletPasses()
{
    QFETCH(QByteArray, document);
    QFETCH(QVector<QVariant>, expected);

    const Extraction result = extract(document, QStringLiteral("/tmp/pass.pkpass"));
    QCOMPARE(result.rootMime, QStringLiteral("application/vnd.apple.pkpass"));
    QCOMPARE(result.badCandidates, 0);
    QCOMPARE(result.payloads, expected);
}

void ExtractorEngineTest::hostileInput_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("fileName");

    const QString a = hc1Payload(8);
    const QByteArray goodPdf = pdf({ { { qrMatrix(a.toUtf8()), { 80, 120 }, 50, false } } });

    QTest::newRow("empty data") << QByteArray() << QString();
    QTest::newRow("empty data named like a PDF") << QByteArray() << QStringLiteral("a.pdf");
    QByteArray garbage(64 * 1024, '\0');
    // A fixed seed gives the same garbage in each run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (char &c : garbage) {
        c = char(rng.bounded(256));
    }
    QTest::newRow("garbage bytes") << garbage << QStringLiteral("a.png");
    QTest::newRow("garbage after a PDF header") << QByteArray("%PDF-1.7\n") + garbage << QStringLiteral("a.pdf");
    QTest::newRow("garbage after a zip header") << QByteArray("PK\x03\x04", 4) + garbage << QStringLiteral("a.pkpass");
    QTest::newRow("truncated PDF") << goodPdf.left(goodPdf.size() / 2) << QStringLiteral("a.pdf");
    // The cut takes the trailer a PDF reader starts from. A renderer may rebuild it, which is why
    // hostileInput() accepts a code here.
    QTest::newRow("PDF without its end") << goodPdf.left(goodPdf.size() - 200) << QString();
    QTest::newRow("PNG claiming 100000x100000 pixels") << pngClaiming(100000, 100000) << QString();
    QTest::newRow("PNG claiming 9000x9000 pixels") << pngClaiming(9000, 9000) << QString();
    QTest::newRow("JPEG claiming 30000x30000 pixels") << jpegClaiming(30000, 30000) << QString();
    QTest::newRow("garbage after a PNG signature")
        << QByteArray("\x89PNG\r\n\x1a\n", 8) + garbage << QStringLiteral("a.png");
    QTest::newRow("garbage after a bitmap signature") << QByteArray("BM") + garbage << QString();
    QTest::newRow("truncated PNG") << encoded(qrImage(a, 4), "png").left(300) << QString();

    // 64 MB of one letter shrink to a small archive, yet form valid JSON, so the size bound is
    // what has to refuse it.
    const QByteArray bombJson
        = QByteArray("{\"barcode\":{\"message\":\"") + QByteArray(64 * 1024 * 1024, 'A') + QByteArray("\"}}");
    const QByteArray bomb = zip({ { QStringLiteral("pass.json"), bombJson } });
    QTest::newRow("zip bomb pass.json") << bomb << QStringLiteral("a.pkpass");
    // With 1000 bytes claimed in both headers, a check of the stated size lets it pass; the bound
    // has to hold while unpacking.
    QTest::newRow("zip bomb pass.json claiming a small size")
        << withClaimedSize(bomb, 1000) << QStringLiteral("a.pkpass");
    QVector<QPair<QString, QByteArray>> many;
    for (int i = 0; i < 5000; ++i) {
        many.append({ QStringLiteral("f%1").arg(i), QByteArray() });
    }
    // A readable pass at the end: if the entry limit did not hold, its text "x" would fail the
    // HC1: check.
    many.append({ QStringLiteral("pass.json"), QByteArray("{\"barcode\":{\"message\":\"x\"}}") });
    QTest::newRow("zip with thousands of entries") << zip(many) << QString();
    QTest::newRow("zip without pass.json") << zip({ { QStringLiteral("a.txt"), QByteArray("hello") } }) << QString();
    QTest::newRow("pass.json that is not JSON") << zip({ { QStringLiteral("pass.json"), garbage } }) << QString();
}

void ExtractorEngineTest::hostileInput()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, fileName);

    QElapsedTimer timer;
    timer.start();
    const Extraction result = extract(document, fileName);
    QVERIFY(!result.rootMime.isEmpty());
    QCOMPARE(result.badCandidates, 0);
    // A damaged document may still show its code; it never shows anything else.
    for (const QVariant &payload : result.payloads) {
        // Cut to 40 characters, as a payload that got past the bounds could be huge.
        QVERIFY2(payload.toString().startsWith(QLatin1String("HC1:")), qPrintable(payload.toString().left(40)));
    }
    QVERIFY2(timer.elapsed() < 60000, "extraction did not end in reasonable time");
}

// The code pictures of the public test certificates must give back their exact texts.
void ExtractorEngineTest::publicTestCertificates()
{
    const QString root = QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/dgc-testdata");
    // Counted so that a missing or empty folder fails instead of passing with nothing tested.
    int tried = 0;
    QStringList failures;
    QDirIterator it(root, { QStringLiteral("*.json") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QJsonObject sample = QJsonDocument::fromJson(file.readAll()).object();
        const QString text = sample.value(QLatin1String("PREFIX")).toString();
        QString picture = sample.value(QLatin1String("2DCODE")).toString();
        if (picture.isEmpty()) {
            picture = sample.value(QLatin1String("_2DCODE")).toString();
        }
        const QJsonValue decodable
            = sample.value(QLatin1String("EXPECTEDRESULTS")).toObject().value(QLatin1String("EXPECTEDPICTUREDECODE"));
        // An absent expectation is undefined, not false, so such a sample is tested; an explicit
        // false skips it.
        if (text.isEmpty() || picture.isEmpty() || decodable == QJsonValue(false)) {
            continue;
        }
        ++tried;
        const Extraction result = extract(QByteArray::fromBase64(picture.toLatin1()));
        // One payload with the exact text passes; a failure is noted and the loop goes on, so a
        // single run names them all.
        if (result.payloads != texts({ text })) {
            failures.append(file.fileName().mid(root.size()));
        }
    }
    QVERIFY(tried > 0);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char(' '))));
}

// Documents that drove the readers to gigabytes or minutes: each ends, with
// nothing found, and nothing of a picture past the budget is decoded.
void ExtractorEngineTest::boundedReading_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("rootMime");
    QTest::addColumn<bool>("readerMayStop");

    QTest::newRow("PDF saving the graphics state two million times")
        << HostileDocuments::pdfSavingStates(2000000) << QStringLiteral("application/pdf") << true;
    QTest::newRow("PDF drawing an image of 100000 x 100000 pixels")
        << HostileDocuments::pdfWithHugeImage(100000) << QStringLiteral("application/pdf") << true;
    QTest::newRow("interlaced PNG of 20000 x 20000 pixels")
        << blankInterlacedPng(20000, 20000) << QStringLiteral("internal/qimage") << false;
    QTest::newRow("PNG of 9000 x 9000 pixels") << pngClaiming(9000, 9000) << QStringLiteral("internal/qimage") << false;
    QTest::newRow("progressive JPEG claiming 32768 x 32768 pixels")
        << progressiveJpegClaiming(32768, 32768) << QStringLiteral("internal/qimage") << false;
}

void ExtractorEngineTest::boundedReading()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, rootMime);
    QFETCH(bool, readerMayStop);
    Q_UNUSED(readerMayStop)
    QVERIFY(!document.isEmpty());
    // A fast machine draws it all within the reader's own deadline; a slow one stops it.
    // Either way nothing is found, and in bounded time.
    static bool onlyStopped = true;
    // The handler is a plain function pointer, so its lambda cannot capture and needs a static.
    // The initialiser runs once, hence the reset for each row.
    onlyStopped = true;
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
              // Must match the beginning of the warning in pdfTree(); any other message fails the
              // row.
              if (!text.startsWith(QLatin1String("PDF document not read: its reader "))) {
                  onlyStopped = false;
              }
          });
    QElapsedTimer timer;
    timer.start();
    ExtractorEngine engine;
    engine.setData(document, QStringLiteral("/tmp/document"));
    engine.extract();
    const qint64 elapsed = timer.elapsed();
    // Restored before the next check, because a failing QVERIFY returns at once and would leave
    // the handler installed.
    qInstallMessageHandler(previous);
    QVERIFY(onlyStopped);
    // The reader's whole allowance (its deadline and the grace after it), with room for a loaded machine.
    QVERIFY2(elapsed < 40000, qPrintable(QString::number(elapsed)));
    const ExtractorDocumentNode root = engine.rootDocumentNode();
    QCOMPARE(root.mimeType(), rootMime);
    QVERIFY(root.childNodes().isEmpty());
    QVERIFY(!root.content().isValid());
}

void ExtractorEngineTest::damagedPasses_data()
{
    QTest::addColumn<QByteArray>("document");

    const QString a = hc1Payload(9);
    const QByteArray json
        = QJsonDocument(QJsonObject { { QStringLiteral("barcode"), QJsonObject { { QStringLiteral("message"), a } } } })
              .toJson();
    const QByteArray good = storedPass(json);
    QVERIFY(good.contains(a.toLatin1()));
    // Proves the undamaged pass readable first; otherwise the rows could pass for some other
    // reason than the damage.
    QCOMPARE(extract(good, QStringLiteral("a.pkpass")).payloads, texts({ a }));

    QTest::newRow("pass.json whose CRC-32 is changed") << withCrc(
        pkpass(QJsonObject { { QStringLiteral("barcode"), QJsonObject { { QStringLiteral("message"), a } } } }),
        0x12345678);
    QByteArray altered = good;
    // Ten characters in is past the HC1: prefix and still inside the text, so the JSON stays well
    // formed and the checksum has to give the change away.
    const int at = altered.indexOf(a.toLatin1()) + 10;
    // Swapping this way makes sure the byte differs, whatever it was, and keeps the length.
    altered[at] = altered[at] == 'A' ? 'B' : 'A';
    QTest::newRow("a character of the code text changed") << altered;
}

void ExtractorEngineTest::damagedPasses()
{
    QFETCH(QByteArray, document);
    // A checksum mismatch has to make the zip read fail, so that extractPkPass() returns a null
    // node and the engine settles on another type.
    const Extraction result = extract(document, QStringLiteral("/tmp/pass.pkpass"));
    QCOMPARE(result.payloads, QVector<QVariant> {});
    QVERIFY(result.rootMime != QLatin1String("application/vnd.apple.pkpass"));
}

QTEST_MAIN(ExtractorEngineTest)
#include "extractorenginetest.moc"
