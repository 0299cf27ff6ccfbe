// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/cbor.h"

#include <QCborStreamReader>

#include <cmath>

namespace {
// Decodes CBOR in two passes over the same bytes. decode() first walks them with skipItem(), which
// checks structure and nesting without building anything, and only then lets QCborValue build the
// tree. toDateTime() and toInteger() read numbers that may be stored as integers or floats, and
// check the range before a double is converted.
constexpr int maxDepth = 16;

// Consumes one item and leaves the reader behind it. Depth grows for containers and tags alike, so
// a long chain of tags is bounded as well.
bool skipItem(QCborStreamReader &reader, int depth)
{
    if (depth > maxDepth) {
        return false;
    }
    switch (reader.type()) {
    case QCborStreamReader::Array:
    case QCborStreamReader::Map:
        if (!reader.enterContainer()) {
            return false;
        }
        while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
            if (!skipItem(reader, depth + 1)) {
                return false;
            }
        }
        return reader.lastError() == QCborError::NoError && reader.leaveContainer();
    case QCborStreamReader::ByteString:
    case QCborStreamReader::TextString: {
        // Read in small chunks so a forged length never becomes an allocation.
        char buffer[256];
        for (;;) {
            const auto chunk = reader.readStringChunk(buffer, sizeof(buffer));
            if (chunk.status == QCborStreamReader::EndOfString) {
                return true;
            }
            if (chunk.status == QCborStreamReader::Error) {
                return false;
            }
        }
    }
    case QCborStreamReader::Tag:
        // A tag is only a head: next() passes it, and the item it applies to must follow.
        if (!reader.next()) {
            return false;
        }
        return reader.lastError() == QCborError::NoError && skipItem(reader, depth + 1);
    case QCborStreamReader::Invalid:
        return false;
    default:
        return reader.next();
    }
}
} // namespace

QCborValue Cbor::decode(const QByteArray &data)
{
    {
        QCborStreamReader reader(data);
        if (!skipItem(reader, 0) || reader.lastError() != QCborError::NoError
            || reader.currentOffset() != data.size()) {
            return QCborValue(QCborSimpleType::Undefined);
        }
    }
    QCborParserError error;
    QCborValue value = QCborValue::fromCbor(data, &error);
    if (error.error != QCborError::NoError) {
        return QCborValue(QCborSimpleType::Undefined);
    }
    return value;
}

QDateTime Cbor::toDateTime(const QCborValue &value)
{
    // Years 1 to 9999; beyond that a time is garbage, and QDateTime would
    // overflow on the way to milliseconds (-2^63 became 1970).
    constexpr qint64 first = -62135596800;
    constexpr qint64 last = 253402300799;
    qint64 secs = 0;
    if (value.isInteger()) {
        secs = value.toInteger();
    } else if (value.isDouble() && std::isfinite(value.toDouble()) && std::fabs(value.toDouble()) < 1e12) {
        // The bound tested above keeps the cast within qint64; fractions are cut off, so 1.9
        // becomes 1.
        secs = static_cast<qint64>(value.toDouble());
    } else {
        return {};
    }
    if (secs < first || secs > last) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

qint64 Cbor::toInteger(const QCborValue &value, qint64 fallback)
{
    if (value.isInteger()) {
        return value.toInteger();
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing: 5.0 gives 5,
        // while 5.5 gives the fallback.
        if (std::isfinite(d) && std::fabs(d) < 1e15 && d == std::floor(d)) {
            return static_cast<qint64>(d);
        }
    }
    return fallback;
}
