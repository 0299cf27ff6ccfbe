// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentfixtures.h"

#include <tripdoc/extractordocumentnode.h>
#include <tripdoc/extractorengine.h>

#include <QTemporaryDir>
#include <QTest>

using namespace DocumentFixtures;
using Tripdoc::ExtractorDocumentNode;
using Tripdoc::ExtractorEngine;

namespace {

// Runs the extractor with SANIVO_PLUGIN_DIR pointing at an empty folder. The variable is set
// before the first extraction. Two extractions of one PDF must then give bare application/pdf
// nodes and a single warning between them, collected in a list that the message handler fills. A
// QR code in a PNG must still be read, so images do not depend on that folder.
QStringList warnings;

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg) {
        warnings << message;
    }
}

// Each call builds a new engine, so whatever keeps the second PDF from warning again is not held
// in an engine.
ExtractorDocumentNode extracted(const QByteArray &data, const QString &fileName)
{
    ExtractorEngine engine;
    engine.setData(data, fileName);
    engine.extract();
    return engine.rootDocumentNode();
}

} // namespace

// A missing reader is reported once per process, so this case has a process of its own.
class PdfModuleMissingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emptyDir.isValid());
        qputenv("SANIVO_PLUGIN_DIR", QFile::encodeName(m_emptyDir.path()));
    }

    void pdfGivesNoCandidatesAndOneWarning()
    {
        const QByteArray document = pdf({ { { qrMatrix(hc1Payload(1).toUtf8()), { 80, 120 }, 50, false } } });
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        const ExtractorDocumentNode first = extracted(document, QStringLiteral("a.pdf"));
        const ExtractorDocumentNode second = extracted(document, QStringLiteral("b.pdf"));
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // the recording handler installed for later tests.
        qInstallMessageHandler(previous);

        for (const ExtractorDocumentNode &root : { first, second }) {
            QCOMPARE(root.mimeType(), QStringLiteral("application/pdf"));
            QVERIFY(root.childNodes().isEmpty());
        }
        QCOMPARE(warnings.size(), 1);
        // The warning has to name the folder that was searched.
        QVERIFY2(warnings.front().contains(m_emptyDir.path()), qPrintable(warnings.front()));
    }

    void imagesStillRead()
    {
        const QString text = hc1Payload(2);
        const ExtractorDocumentNode root = extracted(encoded(qrImage(text, 4), "png"), QStringLiteral("a.png"));
        QCOMPARE(root.childNodes().size(), 1);
        QCOMPARE(root.childNodes().front().content(), QVariant(text));
    }

private:
    QTemporaryDir m_emptyDir;
};

QTEST_MAIN(PdfModuleMissingTest)
#include "pdfmodulemissingtest.moc"
