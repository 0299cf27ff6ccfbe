// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "testsupport.h"

#include <barcoderenderer.h>

#include <QTest>

#include <qrencode.h>

using Barquill::BarcodeRenderer;
using Barquill::BarcodeType;

// Checks that the codes BarcodeRenderer draws hold exactly the bytes they were given, mostly by
// rendering a payload and decoding the picture with BarquillTest::readBack(). Where the encoding
// mode matters, the symbol from encode() is measured against one built directly with libqrencode.
// Functions ending in _data() fill a table whose rows Qt Test feeds one at a time to the test of
// the same name, which fetches the values by column name and type. BarcodeType has to be a
// metatype to serve as such a column.
Q_DECLARE_METATYPE(Barquill::BarcodeType)

class BarcodeRendererTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackHc1Text_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QSize>("size");
        QTest::newRow("short payload in a small square") << 100 << QSize(200, 200);
        QTest::newRow("typical payload at 600 px") << 550 << QSize(600, 600);
        QTest::newRow("typical payload in a wide area") << 550 << QSize(1000, 333);
        QTest::newRow("typical payload in a tall odd area") << 550 << QSize(317, 901);
        // 97 is the 89 modules of this symbol plus a quiet zone of 4 on both sides, so nothing is
        // left for scaling.
        QTest::newRow("typical payload at one pixel per module") << 550 << QSize(97, 97);
        QTest::newRow("long payload at 600 px") << 1200 << QSize(600, 600);
        QTest::newRow("long payload at 2 px per module") << 1200 << QSize(300, 300);
    }

    void readsBackHc1Text()
    {
        QFETCH(int, length);
        QFETCH(QSize, size);
        const QByteArray payload = BarquillTest::hc1Payload(length);
        // A string as the documents pass it, and bytes as a record's rawData holds it.
        for (const QVariant &content : { QVariant(QString::fromLatin1(payload)), QVariant(payload) }) {
            const QImage image = BarcodeRenderer::render(content, BarcodeType::QRCode, size);
            // The picture has the size asked for, not that of the symbol, also where the area is
            // not square.
            QCOMPARE(image.size(), size);
            // readBack() puts black behind the picture here, so the light border the decoder looks
            // for has to come from the picture itself.
            QCOMPARE(BarquillTest::readBack(image, BarcodeType::QRCode), payload);
        }
    }

    void readsBackPublicCertificates()
    {
        const QList<QByteArray> payloads = BarquillTest::sharedPayloads();
        // Without this check an absent folder would leave the loop empty and the test would pass
        // having read nothing.
        QVERIFY2(!payloads.isEmpty(), "no public test certificates in " SANIVO_PUBLIC_TESTDATA_DIR);
        for (const QByteArray &payload : payloads) {
            const QImage image = BarcodeRenderer::render(payload, BarcodeType::QRCode, QSize(480, 480));
            if (BarquillTest::readBack(image, BarcodeType::QRCode) != payload) {
                // QFAIL leaves the test at the first payload that does not match; its first 60
                // bytes are enough to tell which one.
                QFAIL(payload.left(60).constData());
            }
        }
    }

    void hc1UsesCompactModes()
    {
        // Alphanumeric mode: 550 Base45 characters fit version 18 (89 modules) at level Q,
        // 8-bit mode would need version 21.
        const QImage symbol = BarcodeRenderer::encode(BarquillTest::hc1Payload(550), BarcodeType::QRCode);
        // A QR code of version v is 17 + 4 * v modules wide, 89 for version 18, and the quiet zone
        // adds 8. Version 21 would give 101 + 8 = 109 and fail here.
        QCOMPARE(symbol.width(), 89 + 8);

        // Exactly the size of the same text appended as one alphanumeric segment.
        const QByteArray text = BarquillTest::hc1Payload(1200, 3);
        // Version 0 lets the library choose the smallest version that holds the input at this
        // level.
        QRinput *input = QRinput_new2(0, QR_ECLEVEL_Q);
        QVERIFY(input);
        QCOMPARE(
            QRinput_append(input, QR_MODE_AN, text.size(), reinterpret_cast<const unsigned char *>(text.constData())),
            0);
        QRcode *reference = QRcode_encodeInput(input);
        // QVERIFY returns from the function on failure, so the input, no longer needed once
        // encoded, is freed first.
        QRinput_free(input);
        QVERIFY(reference);
        // The width of the reference counts modules only, hence the 8 for the quiet zone. Equal
        // widths mean equal versions, not equal modules.
        QCOMPARE(BarcodeRenderer::encode(text, BarcodeType::QRCode).width(), reference->width + 8);
        QRcode_free(reference);
    }

    void healthCardUsesByteThenNumericMode()
    {
        QByteArray payload = "shc:/";
        for (int i = 0; i < 1800; ++i) {
            // The digits begin 0, 7, 4, 1, 8. Without i / 13 they would repeat every ten; the term
            // shifts them by one more after each 13.
            payload += char('0' + (i * 7 + i / 13) % 10);
        }
        QRinput *input = QRinput_new2(0, QR_ECLEVEL_Q);
        QVERIFY(input);
        const auto *data = reinterpret_cast<const unsigned char *>(payload.constData());
        // The 5 bytes of "shc:/" need byte mode because of the lower-case letters.
        QCOMPARE(QRinput_append(input, QR_MODE_8, 5, data), 0);
        // Numeric mode packs three digits into 10 bits, so the 1800 digits take 6000 bits where
        // byte mode would take 14400.
        QCOMPARE(QRinput_append(input, QR_MODE_NUM, payload.size() - 5, data + 5), 0);
        QRcode *reference = QRcode_encodeInput(input);
        QRinput_free(input);
        QVERIFY(reference);
        const QImage symbol = BarcodeRenderer::encode(payload, BarcodeType::QRCode);
        QCOMPARE(symbol.width(), reference->width + 8);
        QRcode_free(reference);

        const QImage image
            = BarcodeRenderer::render(QString::fromLatin1(payload), BarcodeType::QRCode, QSize(700, 700));
        // The width above shows how compact the symbol is; only reading it back shows that the two
        // segments join to the original text.
        QCOMPARE(BarquillTest::readBack(image, BarcodeType::QRCode), payload);
        // A chunk or any other text with "shc:/" is no card: drawn as before.
        const QByteArray chunk = "shc:/1/2/" + payload.mid(5, 600);
        QCOMPARE(BarquillTest::readBack(BarcodeRenderer::render(chunk, BarcodeType::QRCode, QSize(400, 400)),
                                        BarcodeType::QRCode),
                 chunk);
    }

    void jsonIsOneByteSegment()
    {
        QByteArray payload = "{\"data\":{\"msg\":{\"uvci\":\"U32870\",\"i\":\"";
        // A run of 400 digits is long enough for a separate numeric segment to pay off, so an
        // encoder that splits the text would give a different symbol.
        for (int i = 0; i < 400; ++i) {
            payload += char('0' + i % 10);
        }
        payload += "\"}},\"sig\":{}}";
        // QRcode_encodeData() puts all the data into one 8-bit segment, which makes it the
        // reference for an unsplit symbol.
        QRcode *reference = QRcode_encodeData(
            payload.size(), reinterpret_cast<const unsigned char *>(payload.constData()), 0, QR_ECLEVEL_Q);
        QVERIFY(reference);
        const QImage symbol = BarcodeRenderer::encode(payload, BarcodeType::QRCode);
        // Equal widths also keep the loop below inside the symbol, which it reads at an offset of
        // 4.
        QCOMPARE(symbol.width(), reference->width + 8);
        // Gathered in a flag instead of checked in the loop, so that the reference is freed before
        // a failing QVERIFY returns.
        bool same = true;
        for (int y = 0; y < reference->width; ++y) {
            for (int x = 0; x < reference->width; ++x) {
                // The lowest bit of a libqrencode module is 1 for dark; the other bits tell its
                // role in the symbol and are masked out.
                same = same
                    && (qGray(symbol.pixel(x + 4, y + 4)) < 128) == bool(reference->data[y * reference->width + x] & 1);
            }
        }
        QRcode_free(reference);
        QVERIFY(same);
        QCOMPARE(BarquillTest::readBack(BarcodeRenderer::render(payload, BarcodeType::QRCode, QSize(600, 600)),
                                        BarcodeType::QRCode),
                 payload);
    }

    void drawsWholeModulesCentred_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("exact multiple") << QSize(97 * 6, 97 * 6);
        // 678 / 97 gives a scale of 6 and a code of 582 pixels, which leaves 96, or 48 on each
        // side.
        QTest::newRow("one pixel short of the next scale") << QSize(97 * 7 - 1, 97 * 7 - 1);
        QTest::newRow("wide area") << QSize(1200, 500);
        // At scale 6 there are 19 pixels left across and 18 down, so the horizontal margins cannot
        // be equal.
        QTest::newRow("odd leftover") << QSize(601, 600);
    }

    void drawsWholeModulesCentred()
    {
        QFETCH(QSize, size);
        const QImage symbol = BarcodeRenderer::encode(BarquillTest::hc1Payload(550), BarcodeType::QRCode);
        QCOMPARE(symbol.size(), QSize(97, 97));
        const QImage image = BarcodeRenderer::draw(symbol, size);
        // Integer division: the shorter side sets the largest whole number of pixels per module.
        const int scale = std::min(size.width(), size.height()) / 97;

        // Grows to the bounding box of all pixels that are not fully transparent; uniting a null
        // rectangle with another gives the other.
        QRect opaque;
        bool onlyBlackAndWhite = true;
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(row[x]) == 0) {
                    continue;
                }
                opaque |= QRect(x, y, 1, 1);
                // qRgb() sets full alpha, so a half-transparent pixel or a grey one from smooth
                // scaling fails too.
                onlyBlackAndWhite &= row[x] == qRgb(0, 0, 0) || row[x] == qRgb(255, 255, 255);
            }
        }
        QVERIFY(onlyBlackAndWhite);
        QCOMPARE(opaque.size(), QSize(97, 97) * scale);
        // QRect::right() is the last column inside, hence the - 1. In 601 pixels a code from 9 to
        // 590 has margins of 9 and 10, and a difference of one is allowed for such odd leftovers.
        QVERIFY(qAbs(opaque.left() - (size.width() - opaque.right() - 1)) <= 1);
        QVERIFY(qAbs(opaque.top() - (size.height() - opaque.bottom() - 1)) <= 1);
        // The quiet zone is light all round.
        QCOMPARE(image.pixel(opaque.topLeft() + QPoint(4 * scale - 1, 4 * scale - 1)), qRgb(255, 255, 255));
        // At scale 6 the pixel at (23, 23) still belongs to the quiet zone, and (24, 24) is the
        // dark corner of the finder pattern.
        QCOMPARE(image.pixel(opaque.topLeft() + QPoint(4 * scale, 4 * scale)), qRgb(0, 0, 0));
    }

    void readsBackEveryType_data()
    {
        QTest::addColumn<BarcodeType>("type");
        QTest::addColumn<QByteArray>("payload");
        // The length is given because the literal holds zero bytes, which would end it early.
        // Neither these bytes nor the run of 0x9c is valid UTF-8, so a detour through text would
        // change them.
        const QByteArray binary = QByteArray("\x00\x01\x02\xff\xfe\x80\x7f\x1bZ\x00", 10) + QByteArray(200, '\x9c');
        const QByteArray utf8 = QStringLiteral("Grüße aus Köln – 東京 ✓").toUtf8();
        QTest::newRow("QR code with binary bytes") << BarcodeType::QRCode << binary;
        QTest::newRow("QR code with UTF-8 text") << BarcodeType::QRCode << utf8;
        QTest::newRow("Aztec with HC1 text") << BarcodeType::Aztec << BarquillTest::hc1Payload(550);
        QTest::newRow("Aztec with binary bytes") << BarcodeType::Aztec << binary;
        QTest::newRow("Data Matrix with HC1 text") << BarcodeType::DataMatrix << BarquillTest::hc1Payload(550);
        QTest::newRow("Data Matrix with binary bytes") << BarcodeType::DataMatrix << binary;
        QTest::newRow("PDF417 with text") << BarcodeType::PDF417 << QByteArray("HC1:NCFOXN%TS3DH3ZSUZK+.V0ETD%65NL-AH");
        QTest::newRow("PDF417 with binary bytes") << BarcodeType::PDF417 << binary;
    }

    void readsBackEveryType()
    {
        QFETCH(BarcodeType, type);
        QFETCH(QByteArray, payload);
        const QImage image = BarcodeRenderer::render(payload, type, QSize(1200, 900));
        QVERIFY(!image.isNull());
        QCOMPARE(BarquillTest::readBack(image, type, Qt::white), payload);
        // The same picture has to be readable on a light and on a dark window, whatever shows
        // through its transparent parts.
        QCOMPARE(BarquillTest::readBack(image, type, QColor(0x23, 0x26, 0x29)), payload);
    }

    void drawsNothingWithoutAnEncodablePayload_data()
    {
        QTest::addColumn<BarcodeType>("type");
        QTest::addColumn<QVariant>("content");
        QTest::addColumn<QSize>("size");
        QTest::newRow("no content") << BarcodeType::QRCode << QVariant() << QSize(300, 300);
        // Unlike the row above, this is a valid QVariant that holds an empty string.
        QTest::newRow("empty text") << BarcodeType::QRCode << QVariant(QString()) << QSize(300, 300);
        QTest::newRow("empty bytes") << BarcodeType::Aztec << QVariant(QByteArray()) << QSize(300, 300);
        // Lower-case letters need byte mode, in which the largest QR code holds 2953 bytes at its
        // lowest correction level.
        QTest::newRow("beyond QR capacity")
            << BarcodeType::QRCode << QVariant(QByteArray(3000, 'x')) << QSize(300, 300);
        // The largest QR code holds 7089 digits, so this is one too many even in the most compact
        // mode.
        QTest::newRow("just beyond the longest QR code")
            << BarcodeType::QRCode << QVariant(QByteArray(7090, '1')) << QSize(300, 300);
        QTest::newRow("beyond Aztec capacity")
            << BarcodeType::Aztec << QVariant(QByteArray(4000, 'x')) << QSize(300, 300);
        QTest::newRow("beyond Data Matrix capacity")
            << BarcodeType::DataMatrix << QVariant(QByteArray(4000, '\xf0')) << QSize(300, 300);
        QTest::newRow("beyond PDF417 capacity")
            << BarcodeType::PDF417 << QVariant(QByteArray(4000, '\xf0')) << QSize(300, 300);
        QTest::newRow("huge payload") << BarcodeType::QRCode << QVariant(QByteArray(10 << 20, 'A')) << QSize(300, 300);
        // From here on the text could be encoded, so the size alone has to lead to the null image.
        QTest::newRow("no area") << BarcodeType::QRCode << QVariant(QStringLiteral("HC1:X")) << QSize(0, 300);
        QTest::newRow("negative area") << BarcodeType::QRCode << QVariant(QStringLiteral("HC1:X")) << QSize(-5, -5);
        // A side of 1 << 20 means 2^40 pixels, 4 TiB at 4 bytes each.
        QTest::newRow("absurd area") << BarcodeType::QRCode << QVariant(QStringLiteral("HC1:X"))
                                     << QSize(1 << 20, 1 << 20);
    }

    void drawsNothingWithoutAnEncodablePayload()
    {
        QFETCH(BarcodeType, type);
        QFETCH(QVariant, content);
        QFETCH(QSize, size);
        QVERIFY(BarcodeRenderer::render(content, type, size).isNull());
    }

    void tooSmallAreaStillShowsTheWholeCode()
    {
        // With 97 modules in 40 pixels there is less than one pixel per module, so whole-module
        // scaling would give 0 and draw nothing.
        const QImage image = BarcodeRenderer::render(BarquillTest::hc1Payload(550), BarcodeType::QRCode, QSize(60, 40));
        QCOMPARE(image.size(), QSize(60, 40));
        // Only shows that something is drawn in the middle; the code is not expected to be
        // readable at this size.
        QVERIFY(qAlpha(image.pixel(30, 20)) > 0);
    }

    // A symbol prepared ahead is the one encode() gives, for that payload and type only, once.
    void preparedSymbolIsTakenOnlyForItsOwnPayload()
    {
        const QByteArray payload = BarquillTest::hc1Payload(550);
        // Both references are encoded before the first prepare(), so they cannot come from a
        // prepared symbol.
        const QImage expected = BarcodeRenderer::encode(payload, BarcodeType::QRCode);
        const QImage other = BarcodeRenderer::encode(payload + "X", BarcodeType::QRCode);
        QVERIFY(!expected.isNull());

        BarcodeRenderer::prepare(payload, BarcodeType::QRCode);
        QCOMPARE(BarcodeRenderer::encode(payload + "X", BarcodeType::QRCode), other);
        // If the prepared QR symbol were handed out for the first of these calls, the second would
        // encode afresh and differ.
        QCOMPARE(BarcodeRenderer::encode(payload, BarcodeType::Aztec),
                 BarcodeRenderer::encode(payload, BarcodeType::Aztec));
        QCOMPARE(BarcodeRenderer::encode(payload, BarcodeType::QRCode), expected);
        // The second request has to give the same image although the prepared one may already have
        // been taken.
        QCOMPARE(BarcodeRenderer::encode(payload, BarcodeType::QRCode), expected);

        // A later preparation replaces an earlier one; nothing is prepared from an empty payload.
        BarcodeRenderer::prepare(payload, BarcodeType::QRCode);
        BarcodeRenderer::prepare(payload + "X", BarcodeType::QRCode);
        BarcodeRenderer::prepare({}, BarcodeType::QRCode);
        // Neither the replaced payload nor the empty one may influence the result: encode()
        // answers with the symbol of the payload it is given.
        QCOMPARE(BarcodeRenderer::encode(payload, BarcodeType::QRCode), expected);
        QCOMPARE(BarcodeRenderer::encode(payload + "X", BarcodeType::QRCode), other);
        QVERIFY(BarcodeRenderer::encode({}, BarcodeType::QRCode).isNull());
    }
};

// Runs the tests under a QCoreApplication, without a display. The moc output is included after it
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(BarcodeRendererTest)
#include "tst_barcoderenderer.moc"
