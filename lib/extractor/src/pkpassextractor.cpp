// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentextractors.h"
#include "extractorlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

#include <ziparchive.h>

#include <memory>
#include <mutex>

namespace Tripdoc {

namespace {

// Turns a wallet pass, which is a zip archive, into a root node holding the JSON object of
// pass.json and at most one child with the content of its barcode. extractPkPass() gets the JSON
// through readPassJson(), where a missing zip module, too many entries or a failed read all give
// empty bytes and so a null node. passPayload() then decides between a text and a binary child.
QByteArray readPassJson(const QByteArray &data)
{
    QString missing;
    const Zip::Module *zipModule = Zip::module(&missing);
    if (!zipModule) {
        static std::once_flag reported;
        std::call_once(reported, [&missing] { qWarning("Wallet passes are not read: %s", qPrintable(missing)); });
        return {};
    }
    const std::unique_ptr<Zip::Reader> zip = zipModule->open(data);
    QByteArray json;
    if (!zip || zip->entryCount() > Limits::MaxZipEntries
        || !zip->read(QStringLiteral("pass.json"), Limits::MaxPassJsonSize, &json)) {
        return {};
    }
    return json;
}

QVariant passPayload(const QJsonObject &barcode)
{
    const QString message = barcode.value(QLatin1String("message")).toString();
    QString encoding = barcode.value(QLatin1String("messageEncoding")).toString();
    if (encoding.isEmpty()) {
        encoding = QStringLiteral("iso-8859-1");
    }
    // A known character set means the JSON string is the text already; a missing encoding counts
    // as iso-8859-1 and lands here too.
    if (QTextCodec::codecForName(encoding.toLatin1())) {
        return message;
    }
    // Not a character set: hand over the bytes the pass carries.
    bool latin1 = true;
    for (const QChar c : message) {
        latin1 = latin1 && c.unicode() <= 0xFF;
    }
    // U+00E9 goes out as the byte E9, but one character above U+00FF turns the whole message into
    // UTF-8.
    return latin1 ? message.toLatin1() : message.toUtf8();
}

} // namespace

ExtractorDocumentNode extractPkPass(const QByteArray &data)
{
    const QByteArray json = readPassJson(data);
    if (json.isEmpty()) {
        return {};
    }

    // Malformed JSON gives an empty object, hence a root without a child.
    const QJsonObject pass = QJsonDocument::fromJson(json).object();
    auto root = ExtractorDocumentNode::create(QStringLiteral("application/vnd.apple.pkpass"), pass);

    QJsonObject barcode;
    const QJsonArray barcodes = pass.value(QLatin1String("barcodes")).toArray();
    if (!barcodes.isEmpty()) {
        barcode = barcodes.first().toObject();
    } else {
        barcode = pass.value(QLatin1String("barcode")).toObject();
    }
    if (!barcode.value(QLatin1String("message")).isString()) {
        return root;
    }

    const QVariant payload = passPayload(barcode);
    const bool isText = payload.userType() == QMetaType::QString;
    root.appendChild(ExtractorDocumentNode::create(
        isText ? QStringLiteral("text/plain") : QStringLiteral("application/octet-stream"), payload));
    return root;
}

} // namespace Tripdoc
