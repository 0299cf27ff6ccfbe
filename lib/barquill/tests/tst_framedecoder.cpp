// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "testsupport.h"

#include <framedecoder.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTransform>

using Barquill::Format;
using Barquill::ScanResult;

namespace {

// Checks the frame decoder end to end on generated pictures: a test draws a code into a grayscale
// scene, converts it to a video frame and compares what decodeFrame() returns with the payload and
// with the rectangle the scene reported. The slots ending in _data fill tables, and the slot of
// the same name without that ending runs once per row, fetching the columns by name. Some tests
// also send frames through copyForDecoding(), whose copy has to decode like its source. The tests
// share no mutable state, so their order does not matter.
const QSize FrameSize(640, 480);
constexpr int Scale = 3;

// Compares the four edges one by one, so a box of the right size in the wrong place fails too. The
// tolerance is inclusive: with 6, a left edge found at 256 matches an expected 250, one at 257
// does not.
bool near(const QRect &found, const QRect &expected, int tolerance)
{
    return qAbs(found.left() - expected.left()) <= tolerance && qAbs(found.top() - expected.top()) <= tolerance
        && qAbs(found.right() - expected.right()) <= tolerance && qAbs(found.bottom() - expected.bottom()) <= tolerance;
}

} // namespace

class FrameDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryPixelFormat_data()
    {
        QTest::addColumn<QVideoFrame::PixelFormat>("format");
        QTest::newRow("YUV420P") << QVideoFrame::Format_YUV420P;
        QTest::newRow("YV12") << QVideoFrame::Format_YV12;
        QTest::newRow("NV12") << QVideoFrame::Format_NV12;
        QTest::newRow("NV21") << QVideoFrame::Format_NV21;
        QTest::newRow("Y8") << QVideoFrame::Format_Y8;
        QTest::newRow("YUYV") << QVideoFrame::Format_YUYV;
        QTest::newRow("UYVY") << QVideoFrame::Format_UYVY;
        QTest::newRow("RGB32") << QVideoFrame::Format_RGB32;
        QTest::newRow("ARGB32") << QVideoFrame::Format_ARGB32;
        QTest::newRow("BGRA32") << QVideoFrame::Format_BGRA32;
        QTest::newRow("RGB24") << QVideoFrame::Format_RGB24;
        QTest::newRow("RGB565, converted by Qt") << QVideoFrame::Format_RGB565;
    }

    void readsEveryPixelFormat()
    {
        QFETCH(QVideoFrame::PixelFormat, format);
        const QByteArray payload = BarquillTest::hc1Payload(300);
        QRect codeRect;
        const QImage picture = BarquillTest::scene(FrameSize, payload, Scale, QPoint(250, 90), &codeRect);
        const QVideoFrame frame = BarquillTest::toFrame(picture, format);
        QVERIFY(frame.isValid());

        // The same checks run on the frame and on its copy, so a copy that lost rows or shifted
        // the picture would fail here.
        for (const QVideoFrame &candidate : { frame, Barquill::copyForDecoding(frame) }) {
            // Two formats are allowed so that format() has to name the one that was found rather
            // than echo the request.
            const ScanResult result = Barquill::decodeFrame(candidate, Format::QRCode | Format::Aztec);
            QVERIFY(result.hasText());
            QVERIFY(!result.hasBinaryData());
            QCOMPARE(result.text(), QString::fromLatin1(payload));
            QCOMPARE(result.format(), Format::QRCode);
            // The box may differ from the drawn one by 2 * 3 = 6 pixels on each edge.
            QVERIFY2(near(result.boundingRect(), codeRect, 2 * Scale),
                     qPrintable(QStringLiteral("found at %1,%2 %3x%4")
                                    .arg(result.boundingRect().x())
                                    .arg(result.boundingRect().y())
                                    .arg(result.boundingRect().width())
                                    .arg(result.boundingRect().height())));
        }
    }

    // NV12 goes in and Y8 comes out at the same size: the colour plane is gone, yet coordinates
    // found in the copy still fit the original.
    void copiesOnlyTheLuminanceOfPlanarFrames()
    {
        const QImage picture = BarquillTest::scene(FrameSize, "HC1:X", Scale, QPoint(10, 10));
        const QVideoFrame copy = Barquill::copyForDecoding(BarquillTest::toFrame(picture, QVideoFrame::Format_NV12));
        QCOMPARE(copy.pixelFormat(), QVideoFrame::Format_Y8);
        QCOMPARE(copy.size(), FrameSize);
    }

    void readsTurnedCodes_data()
    {
        QTest::addColumn<qreal>("angle");
        QTest::newRow("quarter turn") << 90.0;
        QTest::newRow("upside down") << 180.0;
        QTest::newRow("slanted") << 25.0;
    }

    void readsTurnedCodes()
    {
        QFETCH(qreal, angle);
        const QByteArray payload = BarquillTest::hc1Payload(200, 5);
        QRect codeRect;
        const QImage upright = BarquillTest::scene(QSize(480, 480), payload, Scale, QPoint(130, 130), &codeRect);
        // The result grows to hold the turned square: a side of 480 stays 480 at 90 and 180
        // degrees but becomes about 638 at 25, as 480 * (cos 25 + sin 25) is roughly 638.
        QImage turned = upright.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
        // Corners the turn leaves empty are filled with the background.
        QImage picture(turned.size(), QImage::Format_Grayscale8);
        picture.fill(160);
        {
            // The inner scope ends the painter before the picture is read.
            QPainter painter(&picture);
            painter.drawImage(0, 0, turned.convertToFormat(QImage::Format_ARGB32));
        }
        const ScanResult result
            = Barquill::decodeFrame(BarquillTest::toFrame(picture, QVideoFrame::Format_NV12), Format::QRCode);
        QCOMPARE(result.text(), QString::fromLatin1(payload));
        const QPoint centre(picture.width() / 2, picture.height() / 2);
        // Turning keeps the middle of the picture in the middle, so a code that covered it upright
        // still does, whatever the angle.
        QVERIFY(result.boundingRect().contains(centre));
        // The box around a turned square is at least as wide as the square, so the upright width
        // less 6 pixels is a lower bound for every angle in the table.
        QVERIFY(result.boundingRect().width() >= codeRect.width() - 2 * Scale);
    }

    void readsBottomUpFrames()
    {
        const QByteArray payload = BarquillTest::hc1Payload(200, 9);
        QRect codeRect;
        const QImage picture = BarquillTest::scene(FrameSize, payload, Scale, QPoint(60, 250), &codeRect);
        // Mirroring top to bottom stores the last row first, as a bottom-up frame does. The box is
        // still expected in upright coordinates: a code starting at row 250 of 480 would end near
        // row 229 if the decoder reported the stored rows.
        const QVideoFrame frame = BarquillTest::toFrame(picture.mirrored(false, true), QVideoFrame::Format_YUV420P);
        const ScanResult result = Barquill::decodeFrame(frame, Format::QRCode, QVideoSurfaceFormat::BottomToTop);
        QCOMPARE(result.text(), QString::fromLatin1(payload));
        QVERIFY(near(result.boundingRect(), codeRect, 2 * Scale));
    }

    void tellsTextFromBinaryData_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("isText");
        QTest::newRow("HC1 text") << BarquillTest::hc1Payload(120) << true;
        QTest::newRow("UTF-8 text") << QStringLiteral("Grüße, 東京 ✓").toUtf8() << true;
        QTest::newRow("a link") << QByteArray("https://example.org/path?x=1") << true;
        // The length is given because the fourth byte is zero; without it the array would end
        // after three bytes.
        QTest::newRow("compressed bytes") << QByteArray("\x78\x9c\x01\x00\x02\xff\xfe\x1b\x00\x07", 10) << false;
        // The literal is split because C and D are hexadecimal digits and would otherwise join the
        // escape before them. These bytes are valid UTF-8, so the control characters alone must
        // make them binary.
        QTest::newRow("bytes with control characters") << QByteArray("AB\x01\x02\x03\x04"
                                                                     "CD")
                                                       << false;
    }

    void tellsTextFromBinaryData()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, isText);
        const QImage picture = BarquillTest::scene(FrameSize, payload, 4, QPoint(200, 150));
        const ScanResult result
            = Barquill::decodeFrame(BarquillTest::toFrame(picture, QVideoFrame::Format_NV12), Format::QRCode);
        // Exactly one of the two kinds has to be reported, so both flags are checked in every row.
        QCOMPARE(result.hasText(), isText);
        QCOMPARE(result.hasBinaryData(), !isText);
        if (isText) {
            QCOMPARE(result.text(), QString::fromUtf8(payload));
        } else {
            QCOMPARE(result.binaryData(), payload);
        }
    }

    void findsNothingWhereThereIsNoCode_data()
    {
        QTest::addColumn<QVideoFrame>("frame");
        QTest::addColumn<int>("formats");

        QImage blank(FrameSize, QImage::Format_Grayscale8);
        blank.fill(160);
        QTest::newRow("an empty picture")
            << BarquillTest::toFrame(blank, QVideoFrame::Format_NV12) << int(Format::MatrixCodes);

        QImage noise(FrameSize, QImage::Format_Grayscale8);
        // A fixed seed gives the same noise in every run, so a failure can be repeated.
        QRandomGenerator random(11);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                noise.scanLine(y)[x] = static_cast<uchar>(random.bounded(256));
            }
        }
        QTest::newRow("noise") << BarquillTest::toFrame(noise, QVideoFrame::Format_YUYV) << int(Format::MatrixCodes);

        const QImage code = BarquillTest::scene(FrameSize, "HC1:X", Scale, QPoint(100, 100));
        QTest::newRow("a QR code when looking for Aztec only")
            << BarquillTest::toFrame(code, QVideoFrame::Format_NV12) << int(Format::Aztec);
        // The picture holds a readable code, so an empty result here comes from the empty format
        // mask.
        QTest::newRow("no formats at all") << BarquillTest::toFrame(code, QVideoFrame::Format_NV12) << 0;
        QTest::newRow("an invalid frame") << QVideoFrame() << int(Format::MatrixCodes);
        // NV12 at 640x480 needs 640 * 480 * 3 / 2 = 460800 bytes, while this buffer has 1000.
        QTest::newRow("a frame shorter than its size")
            << QVideoFrame(1000, FrameSize, FrameSize.width(), QVideoFrame::Format_NV12) << int(Format::MatrixCodes);
        // The buffer is large enough at 614400 bytes, but a YUYV row of 640 pixels takes 1280
        // bytes and the stride claims 10.
        QTest::newRow("a row stride shorter than a row")
            << QVideoFrame(FrameSize.width() * FrameSize.height() * 2, FrameSize, 10, QVideoFrame::Format_YUYV)
            << int(Format::MatrixCodes);
        // The 6 bytes are exactly right for 2x2 NV12, four of luminance and two of colour, so only
        // the size of the picture rules out a code.
        QTest::newRow("a tiny frame") << QVideoFrame(6, QSize(2, 2), 2, QVideoFrame::Format_NV12)
                                      << int(Format::MatrixCodes);
        QTest::newRow("a corrupt JPEG frame")
            << QVideoFrame(4096, FrameSize, 0, QVideoFrame::Format_Jpeg) << int(Format::MatrixCodes);
    }

    void findsNothingWhereThereIsNoCode()
    {
        QFETCH(QVideoFrame, frame);
        QFETCH(int, formats);
        const ScanResult result = Barquill::decodeFrame(frame, Format::BarcodeFormats(formats));
        QVERIFY(!result.hasContent());
        QVERIFY(result.boundingRect().isNull());
        // The copy for the worker refuses the same frames or copies them faithfully.
        const ScanResult copied
            = Barquill::decodeFrame(Barquill::copyForDecoding(frame), Format::BarcodeFormats(formats));
        QVERIFY(!copied.hasContent());
    }
};

// A core application is enough, since the pictures are painted in memory and no window is opened.
QTEST_GUILESS_MAIN(FrameDecoderTest)
#include "tst_framedecoder.moc"
