// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "backupfile.h"
#include "ziparchive.h"

#include <orvolocalizedstring.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <memory>

namespace Backup {

namespace {

// Turns certificates and trust lists into the bytes of a zip and back, with a JSON manifest tying
// the two directions together. encode() records the size and hash of each entry in the manifest
// and hands everything to the zip module, and write() puts the result on disk in one step. read()
// goes the other way: it walks the manifest's list, not the zip's directory, and uses an entry's
// content only once its size and hash agree. isBackup() shares readManifest() with it but looks no
// further than the format name.
const QString manifestName = QStringLiteral("manifest.json");
const QString certificatesName = QStringLiteral("certificates.txt");
const QString trustPrefix = QStringLiteral("trust/");
const QString formatName = QStringLiteral("sanivo-backup");
const QLatin1String certificatesType("certificates");
const QLatin1String trustListType("trust-list");
// The decoder takes no payload beyond this.
constexpr int maxPayloadSize = 16 * 1024;

bool isZip(const QByteArray &data)
{
    // The first signature starts a zip's first entry, the second is the end record, with which a
    // zip without entries begins.
    return data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06");
}

// The zip module's reason to the user; nothing of a backup can be read or made without it.
QString moduleMissing(const QString &reason)
{
    return i18n("A part of Sanivo is missing: %1", reason);
}

// Returns the manifest's bytes, or an empty array on failure; even "{}" gives two bytes, so empty
// cannot mean success. The output object is set on success only.
QByteArray readManifest(const Zip::Module &zipModule, const QByteArray &data, QJsonObject *manifest)
{
    const std::unique_ptr<Zip::Reader> zip = zipModule.open(data);
    QByteArray json;
    // The order matters: a null reader must be caught first, and the entry count is bounded before
    // anything is unpacked.
    if (!zip || zip->entryCount() > maxEntries || !zip->read(manifestName, maxManifestSize, &json)) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return {};
    }
    *manifest = document.object();
    return json;
}

// Lower-case hex, which read() compares as text, so a manifest with upper-case digits would not
// match.
QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// No folders, nothing hidden: the name is used for a file in the trust folder.
bool isPlainName(const QString &name)
{
    // Refusing a leading dot covers "." and ".." too. The backslash is refused as well, since it
    // separates folders on some platforms.
    return !name.isEmpty() && name.size() <= 255 && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

ReadResult failed(const QString &error)
{
    ReadResult result;
    result.error = error;
    return result;
}

} // namespace

bool isBackup(const QByteArray &data, const QString &fileName)
{
    // The name alone is enough here, whatever the bytes are; the zip module is not even loaded.
    if (fileName.endsWith(fileSuffix)) {
        return true;
    }
    if (!isZip(data)) {
        return false;
    }
    const Zip::Module *zipModule = Zip::module();
    if (!zipModule) {
        return false;
    }
    QJsonObject manifest;
    return !readManifest(*zipModule, data, &manifest).isEmpty()
        && manifest.value(QLatin1String("format")).toString() == formatName;
}

// Checks run from the outside in: signature, module, manifest, format, version, then each entry.
// The format comes before the version, so another program's manifest is called foreign rather than
// damaged or too new.
ReadResult read(const QByteArray &data)
{
    const QString damaged = i18n("The backup is damaged.");
    if (!isZip(data)) {
        return failed(i18n("This is not a Sanivo backup."));
    }
    QString missing;
    const Zip::Module *zipModule = Zip::module(&missing);
    if (!zipModule) {
        return failed(moduleMissing(missing));
    }
    QJsonObject manifest;
    if (readManifest(*zipModule, data, &manifest).isEmpty()) {
        return failed(damaged);
    }
    if (manifest.value(QLatin1String("format")).toString() != formatName) {
        return failed(i18n("This is not a Sanivo backup."));
    }
    const QJsonValue version = manifest.value(QLatin1String("formatVersion"));
    // A missing or textual version is damage, as is 0. Compared as a double, 1.5 counts as a later
    // version instead of being rounded to 1.
    if (!version.isDouble() || version.toDouble() < 1) {
        return failed(damaged);
    }
    if (version.toDouble() > formatVersion) {
        return failed(i18n("The backup was made by a later version of Sanivo."));
    }

    // The reader inside readManifest() ended with that call, so the entries need one of their own.
    const std::unique_ptr<Zip::Reader> zip = zipModule->open(data);
    if (!zip) {
        return failed(damaged);
    }
    // Filled step by step, but each failure below returns a fresh result from failed(), so what
    // was gathered so far never gets out.
    ReadResult result;
    result.contents.programVersion = manifest.value(QLatin1String("programVersion")).toString();
    // A missing or malformed date only leaves an invalid QDateTime; it does not fail the backup.
    result.contents.date = QDateTime::fromString(manifest.value(QLatin1String("date")).toString(), Qt::ISODate);

    const QJsonArray entries = manifest.value(QLatin1String("entries")).toArray();
    if (entries.size() > maxEntries) {
        return failed(damaged);
    }
    qint64 total = 0;
    QSet<QString> seen;
    bool certificatesSeen = false;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QLatin1String("name")).toString();
        const QString type = entry.value(QLatin1String("type")).toString();
        // A size that is missing or no number becomes -1 and is refused below.
        const double size = entry.value(QLatin1String("size")).toDouble(-1);
        // The range checks stand before the conversion to qint64, which is undefined for a double
        // too large for it. Four entries of exactly 16 MiB reach the total of 64 MiB and pass; one
        // more byte is refused, before it is unpacked.
        if (seen.contains(name) || size < 0 || size > maxEntrySize || total + qint64(size) > maxTotalSize) {
            return failed(damaged);
        }
        seen.insert(name);
        total += qint64(size);
        const bool isCertificates = type == certificatesType && name == certificatesName;
        // For "trust/did.json" the part checked is "did.json"; "trust/a/b" fails because of the
        // second slash.
        const bool isTrustList
            = type == trustListType && name.startsWith(trustPrefix) && isPlainName(name.mid(trustPrefix.size()));
        if (!isCertificates && !isTrustList) {
            return failed(damaged);
        }
        QByteArray content;
        // The claimed size serves as the read limit, which stops a longer entry; the comparison
        // after it catches a shorter one.
        if (!zip->read(name, qint64(size), &content) || content.size() != qint64(size)
            || sha256(content) != entry.value(QLatin1String("sha256")).toString()) {
            return failed(damaged);
        }
        if (isTrustList) {
            result.contents.trustLists.append({ name.mid(trustPrefix.size()), content });
            continue;
        }
        // Set before the lines are read, so a list with no certificates is still valid; only its
        // absence fails.
        certificatesSeen = true;
        for (const QByteArray &line : content.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            // The newline that ends the last line leaves an empty piece after the split.
            if (trimmed.isEmpty()) {
                continue;
            }
            // Without the abort flag, characters outside the alphabet would be skipped and a
            // damaged line would decode to something else.
            const auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
            // The count is checked before appending: certificate 10000 is taken, and one more
            // fails the whole backup.
            if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxPayloadSize
                || result.contents.certificates.size() == maxCertificates) {
                return failed(damaged);
            }
            result.contents.certificates.append(decoded.decoded);
        }
    }
    if (!certificatesSeen) {
        return failed(damaged);
    }
    result.ok = true;
    return result;
}

QByteArray encode(const Contents &contents)
{
    QByteArray certificates;
    for (const QByteArray &payload : contents.certificates) {
        certificates += payload.toBase64() + '\n';
    }
    QVector<Zip::Entry> files;
    // Added first and even when empty, because read() insists on this entry and the loop below
    // tells the types apart by index 0.
    files.append({ certificatesName, certificates });
    for (const TrustFile &trust : contents.trustLists) {
        files.append({ trustPrefix + trust.name, trust.content });
    }

    QJsonArray entries;
    for (int i = 0; i < files.size(); ++i) {
        entries.append(QJsonObject {
            { QStringLiteral("name"), files.at(i).name },
            { QStringLiteral("type"), i == 0 ? QString(certificatesType) : QString(trustListType) },
            { QStringLiteral("size"), double(files.at(i).content.size()) },
            { QStringLiteral("sha256"), sha256(files.at(i).content) },
        });
    }
    QJsonObject manifest {
        { QStringLiteral("format"), formatName },
        { QStringLiteral("formatVersion"), formatVersion },
        { QStringLiteral("programVersion"), contents.programVersion },
        { QStringLiteral("date"), contents.date.toUTC().toString(Qt::ISODate) },
        { QStringLiteral("entries"), entries },
    };
    manifest.insert(QStringLiteral("certificates"), contents.certificates.size());
    // Prepended only now: earlier, the manifest would have listed itself and shifted the
    // certificates away from index 0.
    files.prepend({ manifestName, QJsonDocument(manifest).toJson() });

    const Zip::Module *zipModule = Zip::module();
    if (!zipModule) {
        return {};
    }
    // Zip entries carry local time without a zone, hence the conversion; the manifest keeps the
    // date in UTC.
    return zipModule->write(files,
                            contents.date.isValid() ? contents.date.toLocalTime() : QDateTime::currentDateTime());
}

bool write(const QString &path, const Contents &contents, QString *error)
{
    QString missing;
    // Asked here first because encode() reports a missing module only as empty bytes, without the
    // reason. The error pointer must not be null.
    if (!Zip::module(&missing)) {
        *error = i18n("Could not write %1: %2", path, moduleMissing(missing));
        return false;
    }
    const QByteArray data = encode(contents);
    QSaveFile file(path);
    if (data.isEmpty()) {
        *error = i18n("Could not write %1: %2", path, i18n("The backup could not be made."));
        return false;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        *error = i18n("Could not write %1: %2", path, file.errorString());
        return false;
    }
    // Narrowed before the first byte is written, so the content does not sit in a file with wider
    // permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // commit() moves the temporary file to the path; if it is not reached or fails, QSaveFile
    // drops the temporary file.
    if (file.write(data) != data.size() || !file.commit()) {
        *error = i18n("Could not write %1: %2", path, file.errorString());
        return false;
    }
    return true;
}

} // namespace Backup
