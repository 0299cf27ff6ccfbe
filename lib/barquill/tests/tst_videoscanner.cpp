// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "testsupport.h"

#include <videoscanner.h>

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

using Barquill::Format;
using Barquill::VideoScanner;

namespace {

// Drives a VideoScanner through its filter runnable with generated 1280x720 frames and checks
// which signals it emits and what result it keeps. A fresh scanner and runnable are made for each
// test. Most tests use feed(), which runs one frame, waits for the thread pool and then lets the
// event loop deliver the answer, so the result can be checked right after it. Tests about a decode
// still under way call run() directly and do the waiting themselves.
QVideoFrame codeFrame(const QByteArray &payload, const QPoint &topLeft = QPoint(300, 200))
{
    return BarquillTest::toFrame(BarquillTest::scene(QSize(1280, 720), payload, 3, topLeft), QVideoFrame::Format_NV12);
}

QVideoFrame emptyFrame()
{
    QImage blank(1280, 720, QImage::Format_Grayscale8);
    blank.fill(150);
    return BarquillTest::toFrame(blank, QVideoFrame::Format_NV12);
}

} // namespace

// The test thread stands in for the render thread: it feeds frames to the
// filter's runnable and waits for the worker's answer on its event loop.
class VideoScannerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<VideoScanner> m_scanner;
    // Declared after the scanner and so destroyed before it. The test owns the runnable, which
    // lets one test keep it alive after the scanner is gone.
    std::unique_ptr<QVideoFilterRunnable> m_runnable;

    // run() takes a pointer to a mutable frame, so it gets a copy, and the output is compared with
    // the untouched original: the filter must pass the picture on unchanged.
    void feed(const QVideoFrame &frame)
    {
        QVideoFrame input(frame);
        const QVideoFrame output = m_runnable->run(&input, QVideoSurfaceFormat(frame.size(), frame.pixelFormat()), {});
        QCOMPARE(output, frame);
        // The wait has to come first: processing events before the worker is done would find no
        // answer to deliver.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_scanner = std::make_unique<VideoScanner>();
        m_scanner->setFormats(Format::QRCode | Format::Aztec | Format::DataMatrix | Format::PDF417);
        m_runnable.reset(m_scanner->createFilterRunnable());
    }

    void cleanup()
    {
        m_runnable.reset();
        m_scanner.reset();
        // Lets a decode still running finish now, so that it does not occupy the shared pool in
        // the next test.
        QThreadPool::globalInstance()->waitForDone();
    }

    void reportsEachNewContentOnce()
    {
        QSignalSpy contentChanged(m_scanner.get(), &VideoScanner::resultContentChanged);
        QSignalSpy resultChanged(m_scanner.get(), &VideoScanner::resultChanged);
        const QByteArray first = BarquillTest::hc1Payload(400, 1);
        const QByteArray second = BarquillTest::hc1Payload(400, 2);

        feed(codeFrame(first));
        QCOMPARE(contentChanged.count(), 1);
        QCOMPARE(m_scanner->result().text(), QString::fromLatin1(first));
        // The code starts at (300, 200), so a point 100 pixels further in both directions lies
        // inside it.
        QVERIFY(m_scanner->result().boundingRect().contains(QPoint(400, 300)));

        // The same code staying in view, also where it moves a little.
        feed(codeFrame(first));
        feed(codeFrame(first, QPoint(330, 210)));
        QCOMPARE(contentChanged.count(), 1);
        // The code moved by (30, 10), and the expected point moves with it: the place is updated
        // although the content signal stays silent.
        QVERIFY(m_scanner->result().boundingRect().contains(QPoint(430, 310)));

        // Out of view: the content stays, its place goes.
        const int changesBefore = resultChanged.count();
        feed(emptyFrame());
        QCOMPARE(contentChanged.count(), 1);
        QCOMPARE(resultChanged.count(), changesBefore + 1);
        QVERIFY(m_scanner->result().hasText());
        QVERIFY(m_scanner->result().boundingRect().isNull());
        feed(emptyFrame());
        // A second empty frame has no place left to clear, so it must not signal again.
        QCOMPARE(resultChanged.count(), changesBefore + 1);

        feed(codeFrame(first));
        // The content kept while the code was out of view makes its return count as known.
        QCOMPARE(contentChanged.count(), 1);

        feed(codeFrame(second));
        QCOMPARE(contentChanged.count(), 2);
        QCOMPARE(m_scanner->result().text(), QString::fromLatin1(second));

        feed(codeFrame(first));
        // Only the latest content is compared: the first code counts as new again once the second
        // has replaced it.
        QCOMPARE(contentChanged.count(), 3);
    }

    void reportsBinaryContent()
    {
        QSignalSpy contentChanged(m_scanner.get(), &VideoScanner::resultContentChanged);
        // The third byte is zero, so the length of 8 has to be given.
        const QByteArray payload("\x78\xda\x00\x01\x02\xfe\xff\x1b", 8);
        feed(codeFrame(payload));
        QCOMPARE(contentChanged.count(), 1);
        QVERIFY(m_scanner->result().hasBinaryData());
        QVERIFY(!m_scanner->result().hasText());
        QCOMPARE(m_scanner->result().binaryData(), payload);
    }

    void dropsFramesWhileDecoding()
    {
        QSignalSpy contentChanged(m_scanner.get(), &VideoScanner::resultContentChanged);
        const QVideoFrame first = codeFrame(BarquillTest::hc1Payload(500, 1));
        const QVideoFrame second = codeFrame(BarquillTest::hc1Payload(500, 2));
        QVideoFrame a(first);
        QVideoFrame b(second);
        const QVideoSurfaceFormat surface(first.size(), first.pixelFormat());
        m_runnable->run(&a, surface, {});
        // No events are processed between the two calls, so this frame arrives before the answer
        // to the first has been delivered. The single signal and the first payload below show that
        // it was dropped, not queued.
        m_runnable->run(&b, surface, {});
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(contentChanged.count(), 1);
        QCOMPARE(m_scanner->result().text(), QString::fromLatin1(BarquillTest::hc1Payload(500, 1)));

        // Once the decoder is free again the next frame is read.
        feed(second);
        QCOMPARE(contentChanged.count(), 2);
    }

    void honoursFormats()
    {
        QSignalSpy contentChanged(m_scanner.get(), &VideoScanner::resultContentChanged);
        QSignalSpy formatsChanged(m_scanner.get(), &VideoScanner::formatsChanged);
        m_scanner->setFormats(Format::Aztec);
        // Setting the same formats again must not signal, hence the count of 1.
        m_scanner->setFormats(Format::Aztec);
        QCOMPARE(formatsChanged.count(), 1);
        feed(codeFrame("HC1:ABC"));
        QCOMPARE(contentChanged.count(), 0);
        m_scanner->setFormats(Format::QRCode);
        // The same picture that gave nothing under Aztec is reported now, so the fruitless decode
        // left nothing behind that suppresses it.
        feed(codeFrame("HC1:ABC"));
        QCOMPARE(contentChanged.count(), 1);
    }

    void survivesItsOwnDeletionDuringADecode()
    {
        QVideoFrame frame = codeFrame(BarquillTest::hc1Payload(500));
        m_runnable->run(&frame, QVideoSurfaceFormat(frame.size(), frame.pixelFormat()), {});
        // The worker may still be decoding at this point; its answer then has no scanner to go to.
        m_scanner.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // The runnable outliving its filter lets frames pass untouched.
        QVideoFrame next = codeFrame("HC1:X");
        QCOMPARE(m_runnable->run(&next, QVideoSurfaceFormat(next.size(), next.pixelFormat()), {}), next);
        QThreadPool::globalInstance()->waitForDone();
    }
};

QTEST_GUILESS_MAIN(VideoScannerTest)
#include "tst_videoscanner.moc"
