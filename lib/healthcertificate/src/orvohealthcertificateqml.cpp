// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvohealthcertificateqml.h"
#include "orvohealthcertificate.h"
#include "orvorecoverycertificate.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"

#include <QQmlEngine>

// Makes the certificate types known to QML as org.sanivo.healthcertificate 1.0, for their enums
// and type names; QML code that tries to create one gets the reason text instead. It also
// registers the three certificate classes as meta types. Qt keeps these registrations per process,
// so the static flag lets repeated calls, even with another engine, return at once.
void OrvoHealthCertificateQml::initialize(QQmlEngine *engine)
{
    Q_UNUSED(engine)
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    const char *uri = "org.sanivo.healthcertificate";
    const QString reason = QStringLiteral("Certificates come from the certificate parser");
    qmlRegisterUncreatableMetaObject(OrvoHealthCertificate::staticMetaObject, uri, 1, 0, "HealthCertificate", reason);
    qmlRegisterUncreatableMetaObject(OrvoVaccinationCertificate::staticMetaObject, uri, 1, 0, "VaccinationCertificate",
                                     reason);
    qmlRegisterUncreatableMetaObject(OrvoTestCertificate::staticMetaObject, uri, 1, 0, "TestCertificate", reason);
    qRegisterMetaType<OrvoVaccinationCertificate>();
    qRegisterMetaType<OrvoTestCertificate>();
    qRegisterMetaType<OrvoRecoveryCertificate>();
}
