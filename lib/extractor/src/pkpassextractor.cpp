// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentextractors.h"
#include "extractorlimits.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

namespace Tripdoc {

namespace {

// Returns the text of pass.json, or an empty array for every refusal, so that extractPkPass() has
// one thing to test. The checks run from cheap to dear: entry count, name, declared size, capped
// read, checksum.
QByteArray readPassJson(QuaZip &zip)
{
    if (zip.getEntriesCount() > Limits::MaxZipEntries
        || !zip.setCurrentFile(QStringLiteral("pass.json"), QuaZip::csSensitive)) {
        return {};
    }
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(Limits::MaxPassJsonSize)) {
        return {};
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The size in the directory is only a claim: the read is capped as well.
    QByteArray json = file.read(Limits::MaxPassJsonSize + 1);
    // The read asks for one byte more than is allowed: an entry of exactly the limit passes, a
    // longer one gives itself away by the extra byte.
    if (json.size() > Limits::MaxPassJsonSize || !file.atEnd()) {
        return {};
    }
    // The CRC-32 is checked when an entry read to its end is closed.
    file.close();
    if (file.getZipError() != UNZ_OK) {
        return {};
    }
    return json;
}

// The type of the result carries the decision: a QString is text, a QByteArray is raw bytes.
// extractPkPass() picks the MIME type of the child node from it.
QVariant passPayload(const QJsonObject &barcode)
{
    const QString message = barcode.value(QLatin1String("message")).toString();
    QString encoding = barcode.value(QLatin1String("messageEncoding")).toString();
    if (encoding.isEmpty()) {
        encoding = QStringLiteral("iso-8859-1");
    }
    // The codec is only looked up, not used: the JSON parser has already turned the message into
    // Unicode.
    if (QTextCodec::codecForName(encoding.toLatin1())) {
        return message;
    }
    // Not a character set: hand over the bytes the pass carries.
    bool latin1 = true;
    for (const QChar c : message) {
        latin1 = latin1 && c.unicode() <= 0xFF;
    }
    return latin1 ? message.toLatin1() : message.toUtf8();
}

} // namespace

ExtractorDocumentNode extractPkPass(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        return {};
    }
    const QByteArray json = readPassJson(zip);
    zip.close();
    if (json.isEmpty()) {
        return {};
    }

    const QJsonObject pass = QJsonDocument::fromJson(json).object();
    auto root = ExtractorDocumentNode::create(QStringLiteral("application/vnd.apple.pkpass"), pass);

    QJsonObject barcode;
    const QJsonArray barcodes = pass.value(QLatin1String("barcodes")).toArray();
    // A filled array wins and only its first entry counts; the single "barcode" object is read
    // when the array is missing or empty.
    if (!barcodes.isEmpty()) {
        barcode = barcodes.first().toObject();
    } else {
        barcode = pass.value(QLatin1String("barcode")).toObject();
    }
    // The root then stays without a child: still a pass, but one with no code to offer.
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
