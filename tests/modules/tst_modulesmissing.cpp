// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentfixtures.h"
#include "printing.h"

#include <backupfile.h>
#include <barcoderenderer.h>
#include <tripdoc/extractordocumentnode.h>
#include <tripdoc/extractorengine.h>

#include <QTemporaryDir>
#include <QTest>

using namespace DocumentFixtures;
using Tripdoc::ExtractorDocumentNode;
using Tripdoc::ExtractorEngine;

namespace {

// Points the module folder at an empty directory and checks that extraction, backups, drawing and
// printing each cope without their module. The folder is set before the first case, since a lookup
// is not repeated later in the process. Warnings raised while documents are extracted are gathered
// in this list by recordWarning(), and init() empties it before each row.
QStringList warnings;

// A message handler is a plain function pointer with no context to carry, which is why the list is
// global. Other kinds of message are dropped while it is installed.
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg) {
        warnings << message;
    }
}

ExtractorDocumentNode extracted(const QByteArray &data, const QString &fileName)
{
    // A new engine for each call, so a warning that stays away the second time is held back by
    // state outside the engine.
    ExtractorEngine engine;
    engine.setData(data, fileName);
    engine.extract();
    return engine.rootDocumentNode();
}

} // namespace

// Without the modules a start does not load, what needs them says so and nothing else changes.
// A module is looked for once per process, so these cases have a process of their own.
class ModulesMissingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_emptyDir.isValid());
        // Has to happen before any module is looked for; set later, it would no longer change the
        // outcome.
        qputenv("SANIVO_MODULE_DIR", QFile::encodeName(m_emptyDir.path()));
    }

    void init() { warnings.clear(); }

    void documentsGiveNoCandidatesAndOneWarning_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("A picture of a code") << encoded(qrImage(hc1Payload(1), 4), "png") << QStringLiteral("a.png");
        QTest::newRow("A wallet pass") << pkpass(
            QJsonObject { { QStringLiteral("barcode"),
                            QJsonObject { { QStringLiteral("message"), hc1Payload(2) },
                                          { QStringLiteral("format"), QStringLiteral("PKBarcodeFormatQR") } } } })
                                       << QStringLiteral("a.pkpass");
    }

    void documentsGiveNoCandidatesAndOneWarning()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, fileName);
        // Installed only around the two extractions and put back before the checks, because a
        // failing check returns at once and would leave the handler in place.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        const ExtractorDocumentNode first = extracted(document, fileName);
        const ExtractorDocumentNode second = extracted(document, fileName);
        qInstallMessageHandler(previous);

        for (const ExtractorDocumentNode &root : { first, second }) {
            QVERIFY(root.childNodes().isEmpty());
        }
        // One warning for two extractions: the second finds just as little but stays silent. Each
        // row still gets its own, as a picture and a pass need different modules.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.front().contains(m_emptyDir.path()), qPrintable(warnings.front()));
    }

    void backupsSayWhatIsMissing()
    {
        const Backup::ReadResult read
            = Backup::read(zip({ { QStringLiteral("manifest.json"), QByteArray("{\"format\":\"sanivo-backup\"}") } }));
        QVERIFY(!read.ok);
        // The error has to name the module folder, which tells a missing module apart from a
        // complaint about the archive's content.
        QVERIFY2(read.error.contains(m_emptyDir.path()), qPrintable(read.error));

        const QString path = m_emptyDir.filePath(QStringLiteral("certificates.sanivo-backup"));
        QString error;
        QVERIFY(!Backup::write(path, Backup::Contents { { "HC1:X" }, {}, QStringLiteral("1"), {} }, &error));
        QVERIFY2(error.contains(m_emptyDir.path()), qPrintable(error));
        // A refused write must not leave an empty or partial file behind that could pass for a
        // backup.
        QVERIFY(!QFile::exists(path));
    }

    void onlyQrCodesAreDrawn()
    {
        // QR codes need no module, so this succeeds where Aztec gives a null result.
        QVERIFY(!Barquill::BarcodeRenderer::encode("HC1:X", Barquill::BarcodeType::QRCode).isNull());
        QVERIFY(Barquill::BarcodeRenderer::encode("HC1:X", Barquill::BarcodeType::Aztec).isNull());
    }

    void printingSaysWhatIsMissing()
    {
        QString error;
        QVERIFY(!Printing::module(&error));
        QVERIFY2(error.contains(m_emptyDir.path()), qPrintable(error));
    }

private:
    // Belongs to the test object, so the folder named in the environment exists until the last
    // case has run.
    QTemporaryDir m_emptyDir;
};

QTEST_GUILESS_MAIN(ModulesMissingTest)
#include "tst_modulesmissing.moc"
