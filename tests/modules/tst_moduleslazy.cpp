// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"
#include "documentfixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace DocumentFixtures;

namespace {

// Imports a text file, a picture and a wallet pass in turn, and after each looks in the process's
// own memory map for the libraries that should or should not be loaded. One store takes all three,
// and the order matters: the checks for an absent library have to come before the first file that
// brings it in.
bool isMapped(const char *module)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(module);
}

} // namespace

// Each module comes when a file first needs it, not with every import.
class ModulesLazyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modulesComeWhenFirstNeeded()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto write = [&dir](const QString &name, const QByteArray &content) {
            // A failed write gives an empty path; the import then has no file to work on.
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? file.fileName()
                                                                                            : QString();
        };
        CertificatesModel store(false);
        const auto import = [&store](const QString &path) {
            store.importCertificate(QUrl::fromLocalFile(path));
            // Without this wait the map could be searched before the import had reached the point
            // of loading anything.
            store.waitForImports();
        };

        import(write(QStringLiteral("code.txt"), hc1Payload(1).toUtf8()));
        QVERIFY(!isMapped("libsanivozxing.so"));
        QVERIFY(!isMapped("libsanivoquazip.so"));

        import(write(QStringLiteral("code.png"), encoded(qrImage(hc1Payload(2), 4), "png")));
        QVERIFY(isMapped("libsanivozxing.so"));
        QVERIFY(!isMapped("libsanivoquazip.so"));

        import(write(QStringLiteral("a.pkpass"), pkpass(QJsonObject {})));
        QVERIFY(isMapped("libsanivoquazip.so"));
    }
};

QTEST_GUILESS_MAIN(ModulesLazyTest)
#include "tst_moduleslazy.moc"
