#include "orvoconfigformat_p.h"

#include <QTextCodec>

namespace OrvoConfigFormat {
namespace {

enum class Kind
{
    Item,
    Key,
    Group
};

bool isNonCharacter(char16_t u)
{
    return (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFE || u == 0xFFFF || u == 0xFEFF;
}

void appendHex(QString &out, char16_t u)
{
    if (u < 0x80) {
        out += QLatin1String("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0'));
    } else {
        out += QLatin1String("\\u") + QString::number(u, 16).rightJustified(4, QLatin1Char('0'));
    }
}

QString escape(const QString &text, Kind kind)
{
    QString out;
    out.reserve(text.size() + 8);
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        const bool edge = i == 0 || i == size - 1;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || isNonCharacter(u)) {
            appendHex(out, u);
            continue;
        }
        switch (u) {
        case '\\':
            out += QLatin1String("\\\\");
            continue;
        case '\n':
            out += QLatin1String("\\n");
            continue;
        case '\r':
            out += QLatin1String("\\r");
            continue;
        case '\t':
            out += QLatin1String("\\t");
            continue;
        case ' ':
            out += edge ? QLatin1String("\\s") : QLatin1String(" ");
            continue;
        case ',':
            out += kind == Kind::Item ? QLatin1String("\\,") : QLatin1String(",");
            continue;
        case '=':
            out += kind == Kind::Key ? QLatin1String("\\=") : QLatin1String("=");
            continue;
        case '[':
        case ']':
            if (kind == Kind::Group) {
                out += QLatin1Char('\\') + c;
                continue;
            }
            break;
        default:
            break;
        }
        if (u < 0x20 || u == 0x7F || (kind == Kind::Key && i == 0 && (u == '[' || u == '#' || u == ';'))) {
            appendHex(out, u);
            continue;
        }
        out += c;
    }
    return out;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

// Reads the escapes of text[from, to); a broken one stays as written.
QString unescape(const QString &text, int from, int to, bool *ok)
{
    QString out;
    out.reserve(to - from);
    for (int i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (i + 1 >= to) {
            out += c;
            *ok = false;
            continue;
        }
        const QChar n = text.at(i + 1);
        switch (n.unicode()) {
        case '\\':
        case ',':
        case '=':
        case '[':
        case ']':
            out += n;
            ++i;
            continue;
        case 'n':
            out += QLatin1Char('\n');
            ++i;
            continue;
        case 'r':
            out += QLatin1Char('\r');
            ++i;
            continue;
        case 't':
            out += QLatin1Char('\t');
            ++i;
            continue;
        case 's':
            out += QLatin1Char(' ');
            ++i;
            continue;
        case 'e':
            ++i;
            continue;
        case 'x':
        case 'u': {
            const int digits = n == QLatin1Char('x') ? 2 : 4;
            if (i + 1 + digits < to) {
                int value = 0;
                bool valid = true;
                for (int k = 0; k < digits; ++k) {
                    const int h = hexValue(text.at(i + 2 + k));
                    valid = valid && h >= 0;
                    value = value * 16 + h;
                }
                if (valid) {
                    out += QChar(static_cast<char16_t>(value));
                    i += 1 + digits;
                    continue;
                }
            }
            break;
        }
        default:
            break;
        }
        out += c;
        *ok = false;
    }
    return out;
}

// Index of the first c in text[from, to) that no backslash escapes, or -1.
int findUnescaped(const QString &text, QChar c, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const QChar t = text.at(i);
        if (t == QLatin1Char('\\')) {
            ++i;
        } else if (t == c) {
            return i;
        }
    }
    return -1;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
        || c == QLatin1Char('\f');
}

} // namespace

QString encodeList(const QStringList &list)
{
    if (list.size() == 1 && list.constFirst().isEmpty()) {
        return QStringLiteral("\\e");
    }
    QString out;
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char(',');
        }
        out += escape(list.at(i), Kind::Item);
    }
    return out;
}

QStringList decodeList(const QString &encoded, bool *ok)
{
    bool fine = true;
    QStringList list;
    if (!encoded.isEmpty()) {
        int start = 0;
        for (;;) {
            int end = findUnescaped(encoded, QLatin1Char(','), start, encoded.size());
            if (end < 0) {
                end = encoded.size();
            }
            list.append(unescape(encoded, start, end, &fine));
            if (end == encoded.size()) {
                break;
            }
            start = end + 1;
        }
    }
    if (ok) {
        *ok = fine;
    }
    return list;
}

ParseResult parse(const QByteArray &data)
{
    ParseResult result;
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars > 0) {
        result.damaged = true;
    }

    QString group;
    int count = 0;
    int pos = 0;
    const int size = text.size();
    while (pos < size) {
        int lineEnd = text.indexOf(QLatin1Char('\n'), pos);
        if (lineEnd < 0) {
            lineEnd = size;
        }
        int from = pos;
        int to = lineEnd;
        pos = lineEnd + 1;
        while (from < to && isBlank(text.at(from))) {
            ++from;
        }
        while (to > from && isBlank(text.at(to - 1))) {
            --to;
        }
        if (from == to || text.at(from) == QLatin1Char('#') || text.at(from) == QLatin1Char(';')) {
            continue;
        }
        if (++count > maximumEntries) {
            result.damaged = true;
            break;
        }

        bool ok = true;
        if (text.at(from) == QLatin1Char('[')) {
            const int close = findUnescaped(text, QLatin1Char(']'), from + 1, to);
            if (close == to - 1) {
                group = unescape(text, from + 1, close, &ok);
                result.damaged = result.damaged || !ok;
                result.groups[group];
                continue;
            }
        }

        const int eq = findUnescaped(text, QLatin1Char('='), from, to);
        if (eq < 0) {
            result.damaged = true;
            continue;
        }
        int keyEnd = eq;
        while (keyEnd > from && isBlank(text.at(keyEnd - 1))) {
            --keyEnd;
        }
        int valueStart = eq + 1;
        while (valueStart < to && isBlank(text.at(valueStart))) {
            ++valueStart;
        }
        const QString key = unescape(text, from, keyEnd, &ok);
        QString value = text.mid(valueStart, to - valueStart);
        const QStringList items = decodeList(value, &ok);
        if (!ok) {
            // Keep what was read, in a form that reads back the same.
            value = encodeList(items);
            result.damaged = true;
        }
        result.groups[group].insert(key, value);
    }
    return result;
}

QByteArray serialize(const Groups &groups)
{
    QString out;
    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
        if (g.value().isEmpty()) {
            continue;
        }
        if (!out.isEmpty()) {
            out += QLatin1Char('\n');
        }
        // Entries of the unnamed group come first, before any header.
        if (!g.key().isEmpty() || !out.isEmpty()) {
            out += QLatin1Char('[') + escape(g.key(), Kind::Group) + QLatin1String("]\n");
        }
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
            out += escape(e.key(), Kind::Key) + QLatin1Char('=') + e.value() + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

} // namespace OrvoConfigFormat
