// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jsonld.h"
#include "logging.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>

// A static library's resources are linked only when something names them, and
// Q_INIT_RESOURCE must not be called from inside a namespace.
static void initContextResources()
{
    Q_INIT_RESOURCE(healthcertificatecontexts);
}

namespace {
struct Pinned
{
    const char *url;
    const char *file;
    // The object's name where the file is a JavaScript module exporting it.
    const char *variable;
};

// The adopters' contexts (Indonesia, Sri Lanka, the DIVOC platform's own) are not published anywhere
// we mirror; verifiers read them as cowin's v2.
constexpr Pinned pinned[] = {
    { "https://www.w3.org/2018/credentials/v1", "context-w3-credentials-v1.json", nullptr },
    { "https://w3id.org/security/v1", "security-v1.json", nullptr },
    { "https://w3id.org/security/v2", "security-v2.json", nullptr },
    { "https://w3id.org/security/suites/ed25519-2018/v1", "ed25519-2018-v1.json", nullptr },
    { "https://cowin.gov.in/credentials/vaccination/v1", "context-vaccination-v1-v2.js", "vaccinationContext" },
    { "https://cowin.gov.in/credentials/vaccination/v2", "context-vaccination-v1-v2.js", "vaccinationContextV2" },
    { "https://www.pedulilindungi.id/credentials/vaccination/v2", "context-vaccination-v1-v2.js",
      "vaccinationContextV2" },
    { "https://divoc.lgcc.gov.lk/credentials/vaccination/v1", "context-vaccination-v1-v2.js", "vaccinationContextV2" },
    { "https://divoc.prod/vaccine/credentials/vaccination/v1", "context-vaccination-v1-v2.js", "vaccinationContextV2" },
    { "https://cowin.gov.in/credentials/testCertificate/v1", "context-testCertificate-v1.js",
      "testCertificateContext" },
};

// "const name = {...};": the object literal, which in these modules is plain JSON.
QByteArray exportedObject(const QByteArray &module, const char *variable)
{
    const QByteArray start = QByteArray("const ") + variable + " = ";
    const int from = module.indexOf(start);
    if (from < 0) {
        return {};
    }
    const int begin = from + start.size();
    const int end = module.indexOf("\n};", begin);
    return end < 0 ? QByteArray() : module.mid(begin, end + 2 - begin);
}

QHash<QString, QJsonObject> loadPinned()
{
    initContextResources();
    QHash<QString, QJsonObject> documents;
    for (const Pinned &entry : pinned) {
        QFile file(QStringLiteral(":/org.sanivo.healthcertificate/contexts/") + QLatin1String(entry.file));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcHealthCertificate, "Pinned JSON-LD context %s is missing", entry.file);
            continue;
        }
        QByteArray json = file.readAll();
        if (entry.variable) {
            json = exportedObject(json, entry.variable);
        }
        const QJsonDocument document = QJsonDocument::fromJson(json);
        if (!document.isObject()) {
            qCWarning(lcHealthCertificate, "Pinned JSON-LD context %s does not parse", entry.file);
            continue;
        }
        documents.insert(QLatin1String(entry.url), document.object());
    }
    return documents;
}
} // namespace

std::optional<QJsonObject> JsonLd::pinnedContext(const QString &url)
{
    static const QHash<QString, QJsonObject> documents = loadPinned();
    const auto it = documents.constFind(url);
    if (it == documents.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}
