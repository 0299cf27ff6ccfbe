// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The zip module, on QuaZip.
#include "ziparchive.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>
#include <quazip/unzip.h>
#include <quazip/zip.h>

namespace {

// Implements the zip interface on in-memory buffers, for reading and for writing. The module
// object holds no state: its open() hands out a reader that keeps its own buffer and archive, and
// its write() builds a whole archive in a local buffer. A reader has one current entry that each
// read() moves, so reads on it must not overlap.
class QuaZipReader : public Zip::Reader
{
public:
    explicit QuaZipReader(const QByteArray &data)
        : m_zip(&m_buffer)
    {
        // Must precede open(): QBuffer ignores setData() while it is open.
        m_buffer.setData(data);
        m_buffer.open(QIODevice::ReadOnly);
    }

    bool open() { return m_zip.open(QuaZip::mdUnzip); }

    int entryCount() const override { return m_zip.getEntriesCount(); }

    bool read(const QString &name, qint64 limit, QByteArray *content) override
    {
        if (!m_zip.setCurrentFile(name, QuaZip::csSensitive)) {
            return false;
        }
        QuaZipFileInfo64 info;
        // Refuses an entry that admits to being too large before any of it is unpacked.
        if (!m_zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(limit)) {
            return false;
        }
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        // The size in the directory is only a claim: the read is capped as well.
        *content = file.read(limit + 1);
        // With a limit of 13, up to 14 bytes are requested, and a 14th proves the entry too long.
        // By now the output is filled even if false is returned.
        if (content->size() > limit || !file.atEnd()) {
            return false;
        }
        // The CRC-32 is checked when an entry read to its end is closed.
        file.close();
        return file.getZipError() == UNZ_OK;
    }

private:
    // Declared before the archive that points to it, so it is destroyed after it.
    QBuffer m_buffer;
    QuaZip m_zip;
};

class QuaZipModule : public Zip::Module
{
public:
    std::unique_ptr<Zip::Reader> open(const QByteArray &data) const override
    {
        auto reader = std::make_unique<QuaZipReader>(data);
        if (!reader->open()) {
            return nullptr;
        }
        return reader;
    }

    QByteArray write(const QVector<Zip::Entry> &entries, const QDateTime &date) const override
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate)) {
            return {};
        }
        for (const Zip::Entry &entry : entries) {
            QuaZipFile file(&zip);
            QuaZipNewInfo info(entry.name);
            info.dateTime = date;
            info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.content) != entry.content.size()) {
                return {};
            }
            file.close();
            if (file.getZipError() != ZIP_OK) {
                return {};
            }
        }
        // Closing writes the zip's directory; the buffer is no complete archive before.
        zip.close();
        if (zip.getZipError() != ZIP_OK) {
            return {};
        }
        return buffer.data();
    }
};

} // namespace

// C linkage keeps the name unmangled, so that QLibrary can resolve it by text. The module stays
// owned here; callers must not delete it.
extern "C" Q_DECL_EXPORT const Zip::Module *sanivoZipModule()
{
    static const QuaZipModule module;
    return &module;
}
