// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "extractorlimits.h"
#include "pdfanswer.h"

#include <tripdoc/extractordocumentnode.h>
#include <tripdoc/extractorengine.h>
#include <tripdoc/extractorjob.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using Tripdoc::ExtractorDocumentNode;
using Tripdoc::ExtractorEngine;
using Tripdoc::PdfCode;

// Tests the binary answer in which a PDF reader process reports the codes it found, and how the
// engine and the job treat that process. Answers are round-tripped through the encoder, then built
// byte by byte to show what the decoder refuses. For the process tests, writeReader puts a shell
// script in a temporary folder and points SANIVO_PLUGIN_DIR at it; the first line of the document
// then picks how the script behaves. Those tests clear the variable at their end.
Q_DECLARE_METATYPE(QVector<QVariant>)

namespace {

QImage grey(int width, int height, int shade)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(shade);
    return image;
}

// Writes the low bytes of the value, least significant first: number(0x0102, 2) gives 02 01.
QByteArray number(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i) {
        out.append(char(value >> (8 * i)));
    }
    return out;
}

// One code record written by hand, so that a record can say what the encoder never would.
QByteArray record(quint32 page, quint32 kind, const QByteArray &payload, quint32 width, quint32 height,
                  qint64 pixels = -1)
{
    // A negative pixel count stands for width times height, multiplied in 64 bits so that large
    // sides do not overflow. With any other count the picture data can disagree with the stated
    // size.
    return number(page, 4) + char(kind) + number(quint32(payload.size()), 4) + payload + number(width, 2)
        + number(height, 2) + QByteArray(int(pixels < 0 ? qint64(width) * height : pixels), '\x7f');
}

// The count is written as given and not taken from the records, so the two can contradict each
// other.
QByteArray answer(quint32 count, const QByteArray &records)
{
    return QByteArray("SPA1") + number(count, 4) + records + QByteArray("END.");
}

// Takes the payload from image nodes with exactly one child and skips other nodes, so an image
// without a code adds nothing to the list.
QVector<QVariant> payloadsOf(const ExtractorDocumentNode &root)
{
    QVector<QVariant> out;
    for (const ExtractorDocumentNode &child : root.childNodes()) {
        if (child.mimeType() == QLatin1String("internal/qimage") && child.childNodes().size() == 1) {
            out.append(child.childNodes().front().content());
        }
    }
    return out;
}

} // namespace

class PdfReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodedAnswersReadBack();
    void answers_data();
    void answers();
    void readerFailures_data();
    void readerFailures();
    void cancelEndsTheReaderAndWhatItStarted();

private:
    // Shared by the process tests; each writeReader call overwrites the script and its output
    // file.
    QTemporaryDir m_reader;
    void writeReader(const QByteArray &output);
};

// A stand-in reader that misbehaves as the document asks: what it prints is
// taken from a file beside it, named after the word after "%PDF-1.7".
void PdfReaderTest::writeReader(const QByteArray &output)
{
    QVERIFY(m_reader.isValid());
    QFile script(m_reader.filePath(QStringLiteral("sanivo-pdf-reader")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script reads the document's first line from standard input and takes what follows the
    // first word as its case. It changes to its own folder so that the relative names output and
    // started resolve there. The crash and fail cases print the output first, so a complete answer
    // precedes the bad ending. In the hang case the shell starts a background sleep, notes its
    // process id, and then becomes a second sleep itself.
    script.write("#!/bin/sh\n"
                 "read -r header kind\n"
                 "cd \"$(dirname \"$0\")\"\n"
                 "case $kind in\n"
                 "crash) cat output; kill -SEGV $$ ;;\n"
                 "fail) cat output; exit 1 ;;\n"
                 "flood) exec cat /dev/zero ;;\n"
                 "hang) sleep 300 & echo $! > started; exec sleep 300 ;;\n"
                 "*) exec cat output ;;\n"
                 "esac\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile answerFile(m_reader.filePath(QStringLiteral("output")));
    QVERIFY(answerFile.open(QIODevice::WriteOnly));
    answerFile.write(output);
    answerFile.close();
    qputenv("SANIVO_PLUGIN_DIR", QFile::encodeName(m_reader.path()));
}

void PdfReaderTest::encodedAnswersReadBack()
{
    // The length is explicit because the data starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray binary("\x00\x01\xff", 3);
    const QVector<PdfCode> codes { { 0, grey(40, 30, 10), QStringLiteral("HC1:ÄB") },
                                   { 3, grey(2000, 500, 200), binary },
                                   { 3, QImage(), QString() } };
    const auto decoded = Tripdoc::decodePdfAnswer(Tripdoc::encodePdfAnswer(codes));
    QVERIFY(decoded);
    QCOMPARE(decoded->size(), 3);
    QCOMPARE(decoded->at(0).payload, QVariant(QStringLiteral("HC1:ÄB")));
    QCOMPARE(decoded->at(0).picture.size(), QSize(40, 30));
    QCOMPARE(qGray(decoded->at(0).picture.pixel(5, 5)), 10);
    QCOMPARE(decoded->at(1).page, 3);
    QCOMPARE(decoded->at(1).payload, QVariant(binary));
    // Pictures are scaled to fit the bound.
    QCOMPARE(decoded->at(1).picture.size(), QSize(Tripdoc::Limits::MaxAnswerPictureSide, 64));
    QVERIFY(decoded->at(2).picture.isNull());
    // An empty text must come back as text and not as bytes, so the kind has to survive without
    // any content.
    QCOMPARE(decoded->at(2).payload.userType(), int(QMetaType::QString));

    // The encoder has to drop the surplus itself, since the decoder refuses a count past the
    // limit.
    const QVector<PdfCode> many(Tripdoc::Limits::MaxPdfCodes + 5, PdfCode { 1, grey(8, 8, 0), QStringLiteral("x") });
    const auto capped = Tripdoc::decodePdfAnswer(Tripdoc::encodePdfAnswer(many));
    QVERIFY(capped);
    QCOMPARE(capped->size(), Tripdoc::Limits::MaxPdfCodes);
}

void PdfReaderTest::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("wellFormed");

    const QByteArray one = record(0, 0, "HC1:X", 2, 2);
    QTest::newRow("one code") << answer(1, one) << true;
    QTest::newRow("no code") << answer(0, {}) << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("wrong magic") << QByteArray("SPA2") + answer(1, one).mid(4) << false;
    QTest::newRow("cut before the end mark") << answer(1, one).chopped(4) << false;
    QTest::newRow("cut inside a picture") << answer(1, one).left(20) << false;
    QTest::newRow("bytes after the end mark") << answer(1, one) + 'x' << false;
    QTest::newRow("fewer codes than counted") << answer(2, one) << false;
    QTest::newRow("count past the limit") << answer(quint32(Tripdoc::Limits::MaxPdfCodes) + 1, one) << false;
    // Taken as a signed 32-bit number this count is -1, which would pass a check against an upper
    // limit alone.
    QTest::newRow("count of four billion") << answer(0xffffffffu, one) << false;
    QTest::newRow("payload past the limit")
        << answer(1, record(0, 0, QByteArray(Tripdoc::Limits::MaxPayloadBytes + 1, 'a'), 1, 1)) << false;
    // Built without record(), which always states the payload's real size. Added to an offset in
    // 32 bits, this size would wrap around.
    QTest::newRow("payload size of four billion")
        << answer(1, number(0, 4) + char(0) + number(0xffffffffu, 4)) << false;
    QTest::newRow("picture past the limit")
        << answer(1, record(0, 0, "x", Tripdoc::Limits::MaxAnswerPictureSide + 1, 1)) << false;
    // Sixteen pixels are stated and fifteen given, so the first byte of the end mark falls where
    // the last pixel belongs.
    QTest::newRow("picture shorter than its size") << answer(1, record(0, 0, "x", 4, 4, 15)) << false;
    QTest::newRow("unknown kind of payload") << answer(1, record(0, 2, "x", 1, 1)) << false;
    // Pages count from zero, so the limit itself is the first number out of range.
    QTest::newRow("page past the last one")
        << answer(1, record(quint32(Tripdoc::Limits::MaxPdfPages), 0, "x", 1, 1)) << false;
    // Page numbers may repeat, as page 3 does in encodedAnswersReadBack, but may not go down.
    QTest::newRow("pages out of order") << answer(2, record(2, 0, "x", 1, 1) + record(1, 0, "y", 1, 1)) << false;
}

void PdfReaderTest::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, wellFormed);
    QCOMPARE(bool(Tripdoc::decodePdfAnswer(answer)), wellFormed);
}

void PdfReaderTest::readerFailures_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QVector<QVariant>>("expected");
    QTest::addColumn<QString>("warning");

    // The crash and fail rows print this same answer, so their empty result can come only from how
    // the process ended.
    const QByteArray valid = answer(1, record(0, 0, "HC1:FOUND", 2, 2));
    QTest::newRow("a well-formed answer is taken")
        << QByteArray("answer") << valid << QVector<QVariant> { QStringLiteral("HC1:FOUND") } << QString();
    QTest::newRow("a crash gives nothing")
        << QByteArray("crash") << valid << QVector<QVariant> {} << QStringLiteral("ended by signal 11");
    QTest::newRow("a failed exit gives nothing, even after an answer")
        << QByteArray("fail") << valid << QVector<QVariant> {} << QStringLiteral("ended with exit status 1");
    QTest::newRow("garbage gives nothing") << QByteArray("answer") << QByteArray("%PDF-1.4 HC1:NOT AN ANSWER")
                                           << QVector<QVariant> {} << QStringLiteral("gave a malformed answer");
    QTest::newRow("an endless answer is cut off")
        << QByteArray("flood") << QByteArray() << QVector<QVariant> {} << QStringLiteral("stopped: answer longer than");
}

void PdfReaderTest::readerFailures()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, output);
    QFETCH(QVector<QVariant>, expected);
    QFETCH(QString, warning);

    writeReader(output);

    // The padding exceeds the 64 KiB that a Linux pipe holds by default, while the script reads
    // just the first line. Handing over the document must therefore not rely on all of it being
    // read.
    const QByteArray document = "%PDF-1.7 " + kind + "\n" + QByteArray(200 * 1024, ' ');
    // Waited for at once, and through the event loop.
    for (const bool waiting : { true, false }) {
        // Each call covers one message, and the test fails if that message never comes, so the
        // expectation is set again for both passes.
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QLatin1String("^PDF document not read: its reader ")
                                                    + QRegularExpression::escape(warning)));
        }
        ExtractorDocumentNode root;
        ExtractorEngine engine;
        Tripdoc::ExtractorJob job;
        if (waiting) {
            engine.setData(document, QStringLiteral("/tmp/a.pdf"));
            engine.extract();
            root = engine.rootDocumentNode();
        } else {
            // The spy is connected before the start so that the signal cannot be missed. A false
            // return from start() goes with a job that is still running.
            QSignalSpy finished(&job, &Tripdoc::ExtractorJob::finished);
            QVERIFY(!job.start(document, QStringLiteral("/tmp/a.pdf")));
            QVERIFY(job.isRunning());
            QVERIFY(finished.wait(20000));
            QVERIFY(!job.isRunning());
            root = job.rootDocumentNode();
        }
        QCOMPARE(root.mimeType(), QStringLiteral("application/pdf"));
        QCOMPARE(payloadsOf(root), expected);
    }
    qunsetenv("SANIVO_PLUGIN_DIR");
}

void PdfReaderTest::cancelEndsTheReaderAndWhatItStarted()
{
    writeReader({});
    Tripdoc::ExtractorJob job;
    QSignalSpy finished(&job, &Tripdoc::ExtractorJob::finished);
    QVERIFY(!job.start("%PDF-1.7 hang\n", QStringLiteral("/tmp/a.pdf")));
    QFile started(m_reader.filePath(QStringLiteral("started")));
    // The shell creates the file before echo fills it, so the size is awaited and not mere
    // existence. A new QFileInfo on each try avoids a cached size.
    QTRY_VERIFY(QFileInfo(started).size() > 0);
    QVERIFY(started.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(started.readAll().trimmed().toInt());
    // Signal 0 only asks whether the process exists. The id must be above zero, because toInt()
    // gives 0 on failure and kill() would then address the test's own process group.
    QVERIFY(child > 0 && ::kill(child, 0) == 0);

    QElapsedTimer timer;
    timer.start();
    job.cancel();
    // Both sleeps last 300 seconds, so cancel() can return this soon only if it does not wait for
    // them to end by themselves.
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!job.isRunning());
    // The reader's own child is gone with it (reaped by whoever adopted it).
    QTRY_VERIFY(::kill(child, 0) != 0);
    // Runs the event loop for a moment so that a late finished signal would be delivered and
    // counted.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
    QVERIFY(job.rootDocumentNode().isNull());
    qunsetenv("SANIVO_PLUGIN_DIR");
}

QTEST_GUILESS_MAIN(PdfReaderTest)
#include "pdfreadertest.moc"
