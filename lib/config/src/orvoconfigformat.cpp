// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvoconfigformat_p.h"

#include <QTextCodec>

#include <cstdint>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace OrvoConfigFormat {
namespace {

// Writes groups of keys with list values as lines of text and reads them back. parse() checks the
// UTF-8, splits lines and decodes group names and keys, but stores each value still encoded;
// decodeList() turns such a value into strings later. serialize() escapes names and keys through a
// Writer and copies the values untouched, so they must come from parse() or encodeList().
// escapeOne() and readEscape() are the two halves of one format: an escape written by the first
// has to be known to the second. The kind says which separators a text must not show raw.
enum class Kind
{
    Item,
    Key,
    Group
};

// A byte buffer that grows ahead of need and is cut to size once, at the end.
class Writer
{
public:
    explicit Writer(qint64 expected) { m_data.resize(int(qBound<qint64>(16, expected, maximumSize))); }

    // Makes room for n more bytes and returns where they go, without counting them: the caller
    // writes, then calls advance(). The pointer holds only until the next reserve(), which may
    // move the buffer.
    char *reserve(int n)
    {
        if (m_used + n > m_data.size()) {
            const qint64 needed = qint64(m_used) + n;
            if (needed > maximumSize) {
                qBadAlloc();
            }
            // Grows by half, but to no less than is needed: 16 bytes with 10 used and 10 more
            // asked for need 20 and become 24.
            m_data.resize(int(qBound<qint64>(needed, qint64(m_data.size()) * 3 / 2, maximumSize)));
        }
        return m_data.data() + m_used;
    }
    void advance(int n) { m_used += n; }
    void put(char c)
    {
        *reserve(1) = c;
        ++m_used;
    }
    void put(const char *s, int n)
    {
        std::memcpy(reserve(n), s, size_t(n));
        m_used += n;
    }
    void put(const QByteArray &b) { put(b.constData(), b.size()); }

    QByteArray take()
    {
        m_data.resize(m_used);
        return std::move(m_data);
    }

private:
    // About the most a QByteArray can hold.
    static constexpr qint64 maximumSize = std::numeric_limits<int>::max() - 64;

    QByteArray m_data;
    int m_used = 0;
};

bool isNonCharacter(char16_t u)
{
    return (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFE || u == 0xFFFF || u == 0xFEFF;
}

// Printable ASCII that no kind of text escapes away from its edges.
struct PlainTable
{
    constexpr PlainTable()
        : plain()
    {
        // The blank is left out since it is escaped at an edge. '#' and ';' stay in: they matter
        // only as the first character of a key, which escape() does not look up here.
        for (int c = 0x21; c < 0x7F; ++c) {
            plain[c] = c != '\\' && c != ',' && c != '=' && c != '[' && c != ']';
        }
    }
    bool plain[128];
};
constexpr PlainTable plainTable;

inline bool isPlainInside(char16_t u)
{
    return u < 0x80 && plainTable.plain[u];
}

// Copies plain characters of s[from, to) to d, narrowed, for as long as whole blocks of them last;
// returns where it stopped.
int copyPlain(const char16_t *s, int from, int to, char *d)
{
    // A block with one unfit character is left whole to the caller, so up to seven plain
    // characters may remain. Without SSE2 nothing is copied and from comes back.
    int i = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi16(0x21);
    const __m128i span = _mm_set1_epi16(0x7E - 0x21);
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i comma = _mm_set1_epi16(',');
    const __m128i equals = _mm_set1_epi16('=');
    const __m128i open = _mm_set1_epi16('[');
    const __m128i close = _mm_set1_epi16(']');
    for (; i + 8 <= to; i += 8) {
        // 'A' (0x41) gives 0x20, which less the span of 0x5D saturates to 0. A blank (0x20) wraps
        // to 0xFFFF and leaves 0xFFA2, so one test catches both ends of the range.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        // Zero where v - 0x21, taken unsigned, is at most the span: printable ASCII.
        const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(v, first), span);
        const __m128i special
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, comma)),
                           _mm_or_si128(_mm_cmpeq_epi16(v, equals),
                                        _mm_or_si128(_mm_cmpeq_epi16(v, open), _mm_cmpeq_epi16(v, close))));
        const __m128i bad = _mm_or_si128(outside, special);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(bad, _mm_setzero_si128())) != 0xFFFF) {
            break;
        }
        // The units are all below 0x7F here, so packing changes no value. Exactly eight bytes are
        // stored, which keeps within a reserve of one byte per character.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + (i - from)), _mm_packus_epi16(v, v));
    }
#else
    Q_UNUSED(s)
    Q_UNUSED(to)
    Q_UNUSED(d)
#endif
    return i;
}

const char hexDigits[] = "0123456789abcdef";

void putHex(Writer &w, char16_t u)
{
    char *d = w.reserve(6);
    if (u < 0x80) {
        const char escaped[] = { '\\', 'x', hexDigits[u >> 4], hexDigits[u & 0xF] };
        std::memcpy(d, escaped, 4);
        w.advance(4);
    } else {
        const char escaped[] = {
            '\\', 'u', hexDigits[u >> 12], hexDigits[(u >> 8) & 0xF], hexDigits[(u >> 4) & 0xF], hexDigits[u & 0xF]
        };
        std::memcpy(d, escaped, 6);
        w.advance(6);
    }
}

void putUtf8(Writer &w, char32_t c)
{
    // U+00E4 gives C3 A4 and U+1F489 gives F0 9F 92 89. Surrogates must not come here: escapeOne()
    // joins pairs and sends lone halves to putHex().
    char *d = w.reserve(4);
    if (c < 0x80) {
        d[0] = char(c);
        w.advance(1);
    } else if (c < 0x800) {
        d[0] = char(0xC0 | (c >> 6));
        d[1] = char(0x80 | (c & 0x3F));
        w.advance(2);
    } else if (c < 0x10000) {
        d[0] = char(0xE0 | (c >> 12));
        d[1] = char(0x80 | ((c >> 6) & 0x3F));
        d[2] = char(0x80 | (c & 0x3F));
        w.advance(3);
    } else {
        d[0] = char(0xF0 | (c >> 18));
        d[1] = char(0x80 | ((c >> 12) & 0x3F));
        d[2] = char(0x80 | ((c >> 6) & 0x3F));
        d[3] = char(0x80 | (c & 0x3F));
        w.advance(4);
    }
}

// Writes s[i], or the surrogate pair starting there (then i moves on to its second half).
void escapeOne(Writer &w, const char16_t *s, int size, int &i, Kind kind)
{
    const char16_t u = s[i];
    const bool edge = i == 0 || i == size - 1;
    if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(s[i + 1])) {
        putUtf8(w, QChar::surrogateToUcs4(u, s[i + 1]));
        ++i;
        return;
    }
    if (QChar::isSurrogate(u) || isNonCharacter(u)) {
        putHex(w, u);
        return;
    }
    switch (u) {
    case '\\':
        w.put("\\\\", 2);
        return;
    case '\n':
        w.put("\\n", 2);
        return;
    case '\r':
        w.put("\\r", 2);
        return;
    case '\t':
        w.put("\\t", 2);
        return;
    case ' ':
        // parse() trims raw blanks around keys and values, so a blank at an edge lasts only when
        // escaped.
        edge ? w.put("\\s", 2) : w.put(' ');
        return;
    case ',':
        kind == Kind::Item ? w.put("\\,", 2) : w.put(',');
        return;
    case '=':
        kind == Kind::Key ? w.put("\\=", 2) : w.put('=');
        return;
    case '[':
    case ']':
        if (kind == Kind::Group) {
            w.put('\\');
            w.put(char(u));
            return;
        }
        break;
    default:
        break;
    }
    // parse() tells headers and comments from entries by the first raw byte of a line, so the key
    // #a is written \x23a.
    if (u < 0x20 || u == 0x7F || (kind == Kind::Key && i == 0 && (u == '[' || u == '#' || u == ';'))) {
        putHex(w, u);
        return;
    }
    putUtf8(w, u);
}

void escape(Writer &w, const QString &text, Kind kind)
{
    const auto *s = reinterpret_cast<const char16_t *>(text.constData());
    const int size = text.size();
    const int last = size - 1;
    int i = 0;
    while (i < size) {
        // The first and last characters go through escapeOne(), because edge rules apply to them.
        // In between a plain character takes one byte, so last - i bytes are enough for the run.
        if (i > 0 && i < last && isPlainInside(s[i])) {
            // Runs of plain ASCII (all of a Base64 text but its padding) are narrowed in one go.
            char *d = w.reserve(last - i);
            const int start = i;
            i = copyPlain(s, i, last, d);
            // Finishes what the blocks left over. At least s[i] is taken, so the outer loop moves
            // on.
            while (i < last && isPlainInside(s[i])) {
                d[i - start] = char(s[i]);
                ++i;
            }
            w.advance(i - start);
            continue;
        }
        escapeOne(w, s, size, i, kind);
        // After a surrogate pair i already stands on the second half, so this passes the whole
        // pair.
        ++i;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the escape whose backslash is p[i] of p[0, n): its length, or 0 when it is broken.
// unit is the UTF-16 code unit it stands for, or -1 for none.
int readEscape(const char *p, int i, int n, int *unit)
{
    if (i + 1 >= n) {
        return 0;
    }
    const char c = p[i + 1];
    switch (c) {
    case '\\':
    case ',':
    case '=':
    case '[':
    case ']':
        *unit = c;
        return 2;
    case 'n':
        *unit = '\n';
        return 2;
    case 'r':
        *unit = '\r';
        return 2;
    case 't':
        *unit = '\t';
        return 2;
    case 's':
        *unit = ' ';
        return 2;
    // Consumed without yielding text, so \e alone decodes to an empty string.
    case 'e':
        *unit = -1;
        return 2;
    case 'x':
    case 'u': {
        const int digits = c == 'x' ? 2 : 4;
        // The last digit sits at i + 1 + digits. For \x4 at the very end n is i + 3, so the escape
        // counts as broken before a byte outside is read.
        if (i + 1 + digits >= n) {
            return 0;
        }
        int value = 0;
        for (int k = 0; k < digits; ++k) {
            const int h = hexValue(p[i + 2 + k]);
            if (h < 0) {
                return 0;
            }
            value = value * 16 + h;
        }
        *unit = value;
        return 2 + digits;
    }
    default:
        return 0;
    }
}

int indexOf(const char *p, char c, int from, int to)
{
    if (from >= to) {
        return -1;
    }
    const void *hit = std::memchr(p + from, c, size_t(to - from));
    return hit ? int(static_cast<const char *>(hit) - p) : -1;
}

// Index of the first c in p[from, to) that no backslash escapes, or -1.
int findUnescaped(const char *p, char c, int from, int to)
{
    int i = from;
    // The nearest c found so far: -2 before the first search, -1 once none is left. It is looked
    // up again only after a skipped escape has passed it; otherwise a value full of escapes would
    // be scanned to its end for each one.
    int next = -2;
    while (i < to) {
        if (next != -1 && next < i) {
            next = indexOf(p, c, i, to);
        }
        // In a\,b,c the comma at 2 has a backslash at 1, so i moves to 3. The next comma is at 4
        // with no backslash between, and 4 is returned.
        const int backslash = indexOf(p, '\\', i, next < 0 ? to : next);
        if (backslash < 0) {
            return next;
        }
        i = backslash + 2;
    }
    return -1;
}

bool isAscii(const char *p, int n)
{
    int i = 0;
    std::uint64_t bits = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        bits |= word;
    }
    for (; i < n; ++i) {
        bits |= uchar(p[i]);
    }
    return (bits & 0x8080808080808080ULL) == 0;
}

bool startsWithByteOrderMark(const char *p, int n)
{
    return n >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF;
}

// QString::fromUtf8() drops a leading byte order mark; inside a file it is an ordinary character.
void appendText(QString &out, const char *p, int n)
{
    if (isAscii(p, n)) {
        out.append(QLatin1String(p, n));
        return;
    }
    if (startsWithByteOrderMark(p, n)) {
        out.append(QChar(0xFEFF));
        p += 3;
        n -= 3;
    }
    out.append(QString::fromUtf8(p, n));
}

// Reads the escapes of p[0, n); a broken one stays as written.
QString unescape(const char *p, int n, bool *ok)
{
    int backslash = indexOf(p, '\\', 0, n);
    if (backslash < 0 && !startsWithByteOrderMark(p, n)) {
        return QString::fromUtf8(p, n);
    }
    QString out;
    out.reserve(n);
    int i = 0;
    for (;;) {
        // Text between escapes is decoded run by run. Cutting at a backslash cannot split a
        // character, as the bytes of a multi-byte one are all 0x80 or more.
        const int runEnd = backslash < 0 ? n : backslash;
        if (runEnd > i) {
            appendText(out, p + i, runEnd - i);
        }
        if (backslash < 0) {
            break;
        }
        int unit = -1;
        const int length = readEscape(p, backslash, n, &unit);
        if (length == 0) {
            // Only the backslash is taken and the rest reads as plain text, so b\x4 keeps its four
            // characters. ok is cleared but never set, so a caller starts it at true and may share
            // it between calls.
            out.append(QLatin1Char('\\'));
            *ok = false;
            i = backslash + 1;
        } else {
            if (unit >= 0) {
                out.append(QChar(char16_t(unit)));
            }
            i = backslash + length;
        }
        backslash = indexOf(p, '\\', i, n);
    }
    return out;
}

// Whether every escape of an encoded value reads as written.
bool isWellFormed(const char *p, int n)
{
    for (int i = indexOf(p, '\\', 0, n); i >= 0;) {
        int unit;
        const int length = readEscape(p, i, n, &unit);
        if (length == 0) {
            return false;
        }
        i = indexOf(p, '\\', i + length, n);
    }
    return true;
}

bool isValidUtf8(const char *data, int n)
{
    const auto *s = reinterpret_cast<const uchar *>(data);
    int i = 0;
    while (i < n) {
        // Leaps over ASCII in blocks. One with a high bit is left to the code below, which takes a
        // single character and then comes back here.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ULL) {
                break;
            }
        }
        if (i >= n) {
            break;
        }
        const uchar c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        // C0 and C1 could only begin overlong forms; with them shut out, two-byte sequences need
        // no check of cp.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < length) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const uchar t = s[i + k];
            if ((t & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        // Rejects overlong forms, surrogates (ED A0 80 gives 0xD800) and values past the last code
        // point (F4 90 80 80 gives 0x110000).
        if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        i += length;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

QByteArray encodeList(const QStringList &list)
{
    // An empty list and a list of one empty item would both encode to no bytes. Two empty items
    // need no mark, as the comma between them tells.
    if (list.size() == 1 && list.constFirst().isEmpty()) {
        return QByteArrayLiteral("\\e");
    }
    qint64 expected = 0;
    for (const QString &item : list) {
        expected += item.size() + 1;
    }
    Writer w(expected);
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0) {
            w.put(',');
        }
        escape(w, list.at(i), Kind::Item);
    }
    return w.take();
}

QStringList decodeList(const QByteArray &encoded, bool *ok)
{
    bool fine = true;
    QStringList list;
    const char *p = encoded.constData();
    const int size = encoded.size();
    if (size > 0) {
        int start = 0;
        for (;;) {
            int end = findUnescaped(p, ',', start, size);
            if (end < 0) {
                end = size;
            }
            // The item is cut out first, so an escape broken at its end cannot reach into the next
            // one. The remaining items are still decoded.
            list.append(unescape(p + start, end - start, &fine));
            if (end == size) {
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

ParseResult parse(const QByteArray &input)
{
    ParseResult result;
    QByteArray data = input;
    int pos = startsWithByteOrderMark(data.constData(), data.size()) ? 3 : 0;
    if (!isValidUtf8(data.constData() + pos, data.size() - pos)) {
        // What cannot be read becomes replacement characters; the rest reads as usual.
        QTextCodec::ConverterState state;
        data = QTextCodec::codecForMib(106)->toUnicode(input.constData(), input.size(), &state).toUtf8();
        result.damaged = state.invalidChars > 0;
        pos = 0;
    }

    // Taken only now, since the conversion above may have replaced data.
    const char *p = data.constData();
    const int size = data.size();
    QString group;
    int count = 0;
    while (pos < size) {
        int lineEnd = indexOf(p, '\n', pos, size);
        if (lineEnd < 0) {
            lineEnd = size;
        }
        int from = pos;
        int to = lineEnd;
        pos = lineEnd + 1;
        while (from < to && isBlank(p[from])) {
            ++from;
        }
        while (to > from && isBlank(p[to - 1])) {
            --to;
        }
        // Comments are not kept in the result, so writing it out again leaves them out.
        if (from == to || p[from] == '#' || p[from] == ';') {
            continue;
        }
        // Malformed lines and headers count as well. What was read before the limit stays in the
        // result.
        if (++count > maximumEntries) {
            result.damaged = true;
            break;
        }

        bool ok = true;
        if (p[from] == '[') {
            // A header needs its first unescaped ']' as the last byte. [General has none and ends
            // as a line without '=', while [a]b=c is an entry with the key [a]b.
            const int close = findUnescaped(p, ']', from + 1, to);
            if (close == to - 1) {
                group = unescape(p + from + 1, close - from - 1, &ok);
                result.damaged = result.damaged || !ok;
                // Creates the group even if no entry follows; a repeated header goes on filling
                // the same one.
                result.groups[group];
                continue;
            }
        }

        const int eq = findUnescaped(p, '=', from, to);
        if (eq < 0) {
            result.damaged = true;
            continue;
        }
        int keyEnd = eq;
        while (keyEnd > from && isBlank(p[keyEnd - 1])) {
            --keyEnd;
        }
        int valueStart = eq + 1;
        while (valueStart < to && isBlank(p[valueStart])) {
            ++valueStart;
        }
        const QString key = unescape(p + from, keyEnd - from, &ok);
        QByteArray value(p + valueStart, to - valueStart);
        // serialize() copies values as they are, so a broken escape has to be settled here: a\q,b
        // decodes to a\q and b and is stored as a\\q,b.
        if (!isWellFormed(value.constData(), value.size())) {
            // Keep what was read, in a form that reads back the same.
            value = encodeList(decodeList(value));
            ok = false;
        }
        result.damaged = result.damaged || !ok;
        // Of two entries with the same key in a group, the later one wins.
        result.groups[group].insert(key, value);
    }
    return result;
}

QByteArray serialize(const Groups &groups)
{
    // An estimate: 4 bytes for brackets, line end and blank line of a group, 2 for '=' and line
    // end of an entry, and 3 per UTF-16 unit, the most one takes unescaped.
    qint64 expected = 0;
    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
        expected += 4 + 3 * g.key().size();
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
            expected += 2 + 3 * e.key().size() + e.value().size();
        }
    }
    Writer w(expected);
    bool first = true;
    // QMap runs in key order, so equal groups give equal bytes and the unnamed group, if present,
    // is met first.
    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
        if (g.value().isEmpty()) {
            continue;
        }
        if (!first) {
            w.put('\n');
        }
        // Entries of the unnamed group come first, before any header.
        if (!g.key().isEmpty() || !first) {
            w.put('[');
            escape(w, g.key(), Kind::Group);
            w.put("]\n", 2);
        }
        first = false;
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
            escape(w, e.key(), Kind::Key);
            w.put('=');
            w.put(e.value());
            w.put('\n');
        }
    }
    return w.take();
}

} // namespace OrvoConfigFormat
