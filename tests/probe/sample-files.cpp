// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes a test and a recovery certificate of the test-mode person into a folder, as
// "test.txt" and "recovery.txt", so pictures of the program can show every kind; a WHO
// yellow fever certificate and an ICAO vaccination seal, as "icvp.txt" and "icao.json"; and
// a vaccination of someone with a long name as "long-name.txt".
#include "certificatefixtures.h"
#include "trustlistfixtures.h"
#include "whofixtures.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool write(const QDir &dir, const QString &name, const QByteArray &payload)
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(payload) == payload.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: sanivo-sample-files <folder>\n", stderr);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    Fixtures::TestSpec test;
    test.nucleicAcid = true;
    test.sampleTime = QStringLiteral("2021-09-20T08:00:00Z");
    test.signing.issuedAt = QDateTime(QDate(2021, 9, 20), QTime(14, 0), Qt::UTC);
    test.signing.expiresAt = QDateTime(QDate(2021, 9, 23), QTime(14, 0), Qt::UTC);
    Fixtures::RecoverySpec recovery;
    recovery.firstPositive = QStringLiteral("2021-08-01");
    recovery.validFrom = QStringLiteral("2021-08-29");
    recovery.validUntil = QStringLiteral("2022-01-28");
    recovery.signing.issuedAt = QDateTime(QDate(2021, 8, 29), QTime(9, 0), Qt::UTC);
    recovery.signing.expiresAt = QDateTime(QDate(2022, 1, 28), QTime(9, 0), Qt::UTC);
    Fixtures::VaccinationSpec longName;
    longName.person.givenName = QStringLiteral("Alexandra Friederike");
    longName.person.familyName = QStringLiteral("von Hohenzollern-Sigmaringen-Meckenburg");
    longName.date = QStringLiteral("2021-09-01");
    const bool ok = write(dir, QStringLiteral("test.txt"), Fixtures::test(test))
        && write(dir, QStringLiteral("recovery.txt"), Fixtures::recovery(recovery))
        && write(dir, QStringLiteral("long-name.txt"), Fixtures::vaccination(longName))
        && write(dir, QStringLiteral("icvp.txt"), WhoFixtures::icvp())
        && write(dir, QStringLiteral("icao.json"), WhoFixtures::icao())
        && write(dir, QStringLiteral("did.json"),
                 TrustListFixtures::whoDid({ TrustListFixtures::WhoEntry { Fixtures::signerCertificateDer() } }));
    return ok ? 0 : 1;
}
