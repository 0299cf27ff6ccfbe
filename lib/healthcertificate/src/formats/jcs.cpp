// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jcs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// Writes JSON values in canonical form, from two kinds of input. serialize() over JsonReader
// values appends UTF-8 bytes, while serializeQt() appends to a QString under the caller's Rules.
// Both recurse through the value, sort an object's members before writing them, and share the
// escaping here and number(). canonicalize() is the way in for raw bytes: it checks the UTF-8,
// parses within its bounds and serializes the root. Output is appended during the walk, so a false
// return can leave part of it behind.
bool appendEscaped(const QString &text, QString &escaped, bool loneSurrogates)
{
    static const char hex[] = "0123456789abcdef";
    escaped += QLatin1Char('"');
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // With loneSurrogates set, both surrogate checks are passed over and each half is copied
        // by the default branch.
        if (c.isHighSurrogate() && !loneSurrogates) {
            if (i + 1 >= size || !text.at(i + 1).isLowSurrogate()) {
                return false;
            }
            // Copies the pair and steps over its second half, which would otherwise fail the low
            // surrogate check.
            escaped += c;
            escaped += text.at(++i);
            continue;
        }
        if (c.isLowSurrogate() && !loneSurrogates) {
            return false;
        }
        switch (c.unicode()) {
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\b':
            escaped += QLatin1String("\\b");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\f':
            escaped += QLatin1String("\\f");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            if (c.unicode() < 0x20) {
                escaped += QLatin1String("\\u00");
                escaped += QLatin1Char(hex[c.unicode() >> 4]);
                escaped += QLatin1Char(hex[c.unicode() & 0xf]);
            } else {
                escaped += c;
            }
        }
    }
    escaped += QLatin1Char('"');
    return true;
}

// Escapes into a QString and converts it as a whole, so that a surrogate pair becomes one
// four-byte sequence.
bool appendString(const QString &text, QByteArray &out)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    if (!appendEscaped(text, escaped, false)) {
        return false;
    }
    out += escaped.toUtf8();
    return true;
}

// The root has depth 0 and each array or object adds one, so values at exactly maxDepth still
// pass.
bool serializeQt(const QJsonValue &value, QString &out, const Jcs::Rules &rules, int depth)
{
    if (depth > rules.maxDepth) {
        return false;
    }
    switch (value.type()) {
    case QJsonValue::Null:
        out += QLatin1String("null");
        return true;
    case QJsonValue::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        return true;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        QByteArray text;
        if ((rules.acceptNumber && !rules.acceptNumber(number)) || !Jcs::number(number, text)) {
            return false;
        }
        out += QString::fromLatin1(text);
        return true;
    }
    case QJsonValue::String:
        return appendEscaped(value.toString(), out, rules.loneSurrogates);
    case QJsonValue::Array: {
        out += QLatin1Char('[');
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            if (i > 0) {
                out += QLatin1Char(',');
            }
            if (!serializeQt(array.at(i), out, rules, depth + 1)) {
                return false;
            }
        }
        out += QLatin1Char(']');
        return true;
    }
    case QJsonValue::Object: {
        out += QLatin1Char('{');
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // QString compares UTF-16 code units, the order the scheme asks for.
        std::sort(keys.begin(), keys.end());
        for (int i = 0; i < keys.size(); ++i) {
            if (i > 0) {
                out += QLatin1Char(',');
            }
            if (!appendEscaped(keys.at(i), out, rules.loneSurrogates)) {
                return false;
            }
            out += QLatin1Char(':');
            if (!serializeQt(object.value(keys.at(i)), out, rules, depth + 1)) {
                return false;
            }
        }
        out += QLatin1Char('}');
        return true;
    }
    case QJsonValue::Undefined:
        break;
    }
    return false;
}
} // namespace

bool Jcs::serialize(const QJsonValue &value, QString &out, const Rules &rules)
{
    return serializeQt(value, out, rules, 0);
}

bool Jcs::number(double value, QByteArray &out)
{
    if (!std::isfinite(value)) {
        return false;
    }
    if (value == 0) {
        out += '0'; // also for -0
        return true;
    }
    // The shortest digits that read back as the same double, as d.ddde±x.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    // to_chars() writes no terminator. One byte must be left for the zero added below, where
    // atoi() stops.
    if (result.ec != std::errc() || result.ptr == buffer + sizeof(buffer)) {
        return false;
    }
    *result.ptr = '\0';
    const char *p = buffer;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    QByteArray digits;
    while (p < result.ptr && *p != 'e') {
        if (*p != '.') {
            digits += *p;
        }
        ++p;
    }
    // p stands on the 'e'; atoi() copes with the sign and leading zeros, so "e-07" gives -7.
    const int exponent = std::atoi(p + 1);
    const int k = digits.size();
    const int n = exponent + 1; // value = 0.digits × 10^n
    // Whole numbers: 1200 has the digits "12", k = 2 and n = 4, so two zeros are added.
    if (k <= n && n <= 21) {
        out += digits;
        out += QByteArray(n - k, '0');
    } else if (0 < n && n <= 21) {
        // The point falls among the digits: 12.5 has "125" and n = 2.
        out += digits.left(n);
        out += '.';
        out += digits.mid(n);
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00012 has "12" and n = -3, so three zeros follow the point.
        out += "0.";
        out += QByteArray(-n, '0');
        out += digits;
    } else {
        // The rest takes an exponent: 1e21 has n = 22 and gives "1e+21", 1.5e-7 has n = -6 and
        // gives "1.5e-7".
        out += digits.left(1);
        if (k > 1) {
            out += '.';
            out += digits.mid(1);
        }
        out += 'e';
        out += n - 1 < 0 ? '-' : '+';
        out += QByteArray::number(std::abs(n - 1));
    }
    return true;
}

// No depth is counted here; canonicalize() hands its maxDepth to the reader instead.
bool Jcs::serialize(const JsonReader::Value &value, QByteArray &out)
{
    if (value.isObject()) {
        std::vector<std::pair<QString, JsonReader::Value>> members;
        members.reserve(static_cast<std::size_t>(value.size()));
        for (JsonReader::Value member = value.first(); member.isValid(); member = member.next()) {
            members.emplace_back(member.key(), member);
        }
        // QString compares UTF-16 code units, the order the scheme asks for.
        std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        out += '{';
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0) {
                // Sorting has made equal keys neighbours, so one comparison with the previous key
                // finds a duplicate.
                if (members[i].first == members[i - 1].first) {
                    return false;
                }
                out += ',';
            }
            if (!appendString(members[i].first, out)) {
                return false;
            }
            out += ':';
            if (!serialize(members[i].second, out)) {
                return false;
            }
        }
        out += '}';
        return true;
    }
    if (value.isArray()) {
        out += '[';
        bool first = true;
        for (JsonReader::Value element = value.first(); element.isValid(); element = element.next()) {
            if (!first) {
                out += ',';
            }
            first = false;
            if (!serialize(element, out)) {
                return false;
            }
        }
        out += ']';
        return true;
    }
    if (value.isString()) {
        return appendString(value.toString(), out);
    }
    if (value.isNumber()) {
        return number(value.toDouble(), out);
    }
    if (value.isBool()) {
        out += value.toBool() ? "true" : "false";
        return true;
    }
    if (value.isNull()) {
        out += "null";
        return true;
    }
    return false;
}

bool Jcs::canonicalize(const QByteArray &json, QByteArray &out, int maxDepth, int maxValues)
{
    JsonReader reader;
    if (!isUtf8(json) || !reader.read(json, maxDepth, maxValues)) {
        return false;
    }
    // Cleared only after the checks, so a text refused by them leaves out as it was.
    out.clear();
    out.reserve(json.size());
    return serialize(reader.root(), out);
}

// Decodes each sequence to its code point, since overlong forms and surrogates have valid-looking
// bytes and show only in the value.
bool Jcs::isUtf8(const QByteArray &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.constData());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        // The lowest code point that needs this length. C0 AF decodes to 0x2f, below 0x80, and is
        // refused as an overlong '/'.
        unsigned int min = 0;
        unsigned int code = 0;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            min = 0x80;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            min = 0x800;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            min = 0x10000;
            code = c & 0x07;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off at the end is not
        // read past it.
        if (end - p < length) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xc0) != 0x80) {
                return false;
            }
            code = (code << 6) | (p[i] & 0x3f);
        }
        if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        p += length;
    }
    return true;
}
