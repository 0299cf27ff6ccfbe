// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jsonreader.h"

#include <QVarLengthArray>

#include <algorithm>

#include <cstring>

namespace {
// Turns JSON text into a flat list of nodes and answers queries on it without building a string
// for each value. read() runs a strict recursive descent over the text, and each node stores
// offsets into that text plus the indices of its first child and next sibling. A Value is a reader
// pointer with a node index, so it depends on the reader and on the text of the last read().
// Escapes are checked while parsing but decoded only when a query asks for the string, which is
// why decode() can rely on what parseString() accepted.
bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHex() accepted; others give a meaningless number.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 folds upper case to lower: 'B' (0x42) becomes 'b' (0x62), which gives 11.
    return (c | 0x20) - 'a' + 10;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// Parses the whole text as one value. The state is reset first, so a reader can be used again, but
// Values from an earlier read() then index into the new nodes.
bool JsonReader::read(const QByteArray &text, int maxDepth, int maxNodes)
{
    // The member keeps the bytes alive for m_text and for the offsets in the nodes.
    m_data = text;
    m_text = m_data.constData();
    m_size = m_data.size();
    m_pos = 0;
    m_maxDepth = maxDepth;
    m_maxNodes = static_cast<std::size_t>(maxNodes);
    m_nodes.clear();
    // A guess of one node per eight bytes, capped by the limit: 800 bytes reserve 108 nodes unless
    // maxNodes is lower.
    m_nodes.reserve(std::min<std::size_t>(m_maxNodes, static_cast<std::size_t>(m_size / 8 + 8)));
    skipSpace();
    // Only white space may follow the value, so "1 2" fails.
    const bool ok = parseValue(0) && (skipSpace(), m_pos == m_size);
    if (!ok) {
        // A failed parse leaves half-linked nodes behind; none of them may stay reachable.
        m_nodes.clear();
    }
    return ok;
}

void JsonReader::skipSpace()
{
    while (m_pos < m_size) {
        const char c = m_text[m_pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return;
        }
        ++m_pos;
    }
}

// Appends the node for the value before its descendants, so a parent's index is lower than its
// children's. Keys take no node: {"a":[1,2]} uses four, for the object, the array and the two
// numbers.
bool JsonReader::parseValue(int depth)
{
    if (m_pos >= m_size || m_nodes.size() >= m_maxNodes) {
        return false;
    }
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    const char c = m_text[m_pos];
    if (c == '{' || c == '[') {
        // The outermost container has depth 0, so a maxDepth of 1 accepts [] and rejects [[]].
        // This also bounds the recursion; scalars are not counted.
        if (depth >= m_maxDepth) {
            return false;
        }
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        m_nodes[index].type = object ? Object : Array;
        ++m_pos;
        skipSpace();
        if (m_pos < m_size && m_text[m_pos] == close) {
            ++m_pos;
            return true;
        }
        int last = -1;
        for (;;) {
            // Stays -1 for array elements, which is how key() tells them from object members.
            int keyStart = -1;
            int keyLength = 0;
            bool keyEscaped = false;
            if (object) {
                if (m_pos >= m_size || m_text[m_pos] != '"') {
                    return false;
                }
                ++m_pos;
                if (!parseString(keyStart, keyLength, keyEscaped)) {
                    return false;
                }
                skipSpace();
                if (m_pos >= m_size || m_text[m_pos] != ':') {
                    return false;
                }
                ++m_pos;
                skipSpace();
            }
            // The nested call appends its own node first, so the child will get exactly this
            // index.
            const int child = static_cast<int>(m_nodes.size());
            if (!parseValue(depth + 1)) {
                return false;
            }
            // Taken only after the nested call, because appending nodes can move the storage and
            // leave an earlier reference dangling.
            Node &node = m_nodes[child];
            node.keyStart = keyStart;
            node.keyLength = keyLength;
            node.keyEscaped = keyEscaped;
            // Children are chained in document order; the first hangs off the parent, later ones
            // off their predecessor.
            if (last < 0) {
                m_nodes[index].firstChild = child;
            } else {
                m_nodes[last].nextSibling = child;
            }
            last = child;
            ++m_nodes[index].count;
            skipSpace();
            if (m_pos >= m_size) {
                return false;
            }
            if (m_text[m_pos] == ',') {
                ++m_pos;
                // No closing bracket is looked for after a comma, so a trailing comma fails: an
                // object needs a quote next, an array a value.
                skipSpace();
                continue;
            }
            if (m_text[m_pos] == close) {
                ++m_pos;
                return true;
            }
            return false;
        }
    }
    // No nodes are appended from here on, so the reference stays valid.
    Node &node = m_nodes[index];
    if (c == '"') {
        ++m_pos;
        node.type = String;
        return parseString(node.start, node.length, node.escaped);
    }
    static const struct
    {
        const char *text;
        Type type;
        double value;
    } literals[] = { { "true", Bool, 1 }, { "false", Bool, 0 }, { "null", Null, 0 } };
    // Only the prefix is compared. In "nullx" the null matches, and the caller then fails on the
    // x.
    for (const auto &literal : literals) {
        const int length = static_cast<int>(std::strlen(literal.text));
        if (m_size - m_pos >= length && std::memcmp(m_text + m_pos, literal.text, size_t(length)) == 0) {
            node.type = literal.type;
            node.number = literal.value;
            m_pos += length;
            return true;
        }
    }
    return parseNumber(node);
}

// Starts just after the opening quote and ends just after the closing one. The span excludes both
// quotes and keeps escapes as written.
bool JsonReader::parseString(int &start, int &length, bool &escaped)
{
    start = m_pos;
    escaped = false;
    while (m_pos < m_size) {
        const char c = m_text[m_pos];
        if (c == '"') {
            length = m_pos - start;
            ++m_pos;
            return true;
        }
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be rejected as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
        if (c == '\\') {
            escaped = true;
            if (++m_pos >= m_size) {
                return false;
            }
            const char e = m_text[m_pos];
            if (e == 'u') {
                // The position is on the 'u', so five bytes must remain: the 'u' and four digits.
                if (m_size - m_pos < 5 || !isHex(m_text[m_pos + 1]) || !isHex(m_text[m_pos + 2])
                    || !isHex(m_text[m_pos + 3]) || !isHex(m_text[m_pos + 4])) {
                    return false;
                }
                // Stops on the last digit; the increment at the end of the loop steps past it. The
                // check below needs its own test for '\0' because strchr also finds the
                // terminator.
                m_pos += 4;
            } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
                return false;
            }
        }
        ++m_pos;
    }
    return false;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool JsonReader::parseNumber(Node &node)
{
    const int start = m_pos;
    if (m_pos < m_size && m_text[m_pos] == '-') {
        ++m_pos;
    }
    if (m_pos >= m_size || !isDigit(m_text[m_pos])) {
        return false;
    }
    // A leading zero ends the integer part. In "01" the 1 is left over and the caller rejects it.
    if (m_text[m_pos] == '0') {
        ++m_pos;
    } else {
        while (m_pos < m_size && isDigit(m_text[m_pos])) {
            ++m_pos;
        }
    }
    bool integer = true;
    if (m_pos < m_size && m_text[m_pos] == '.') {
        integer = false;
        if (++m_pos >= m_size || !isDigit(m_text[m_pos])) {
            return false;
        }
        while (m_pos < m_size && isDigit(m_text[m_pos])) {
            ++m_pos;
        }
    }
    if (m_pos < m_size && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
        integer = false;
        ++m_pos;
        if (m_pos < m_size && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
            ++m_pos;
        }
        if (m_pos >= m_size || !isDigit(m_text[m_pos])) {
            return false;
        }
        while (m_pos < m_size && isDigit(m_text[m_pos])) {
            ++m_pos;
        }
    }
    node.type = Number;
    node.start = start;
    node.length = m_pos - start;
    // Fifteen characters, sign included, stay below 2^53, so the sum fits qint64 and converts to
    // double exactly.
    if (integer && node.length <= 15) {
        const bool negative = m_text[start] == '-';
        qint64 value = 0;
        for (int i = negative ? start + 1 : start; i < m_pos; ++i) {
            value = value * 10 + (m_text[i] - '0');
        }
        node.number = double(negative ? -value : value);
        return true;
    }
    // Qt's conversion ignores the C locale, which may want a decimal comma.
    bool ok = false;
    node.number = QByteArray::fromRawData(m_text + start, node.length).toDouble(&ok);
    return true;
}

QString JsonReader::decode(const char *text, int length, bool escaped)
{
    if (!escaped) {
        return QString::fromUtf8(text, length);
    }
    QString out;
    // Enough for the result, as no escape or UTF-8 sequence yields more UTF-16 units than it has
    // bytes.
    out.reserve(length);
    int run = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\\') {
            continue;
        }
        out += QString::fromUtf8(text + run, i - run);
        const char e = text[++i];
        switch (e) {
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'u': {
            // Surrogate halves arrive as two escapes; QString keeps UTF-16 as it is.
            const int unit = (hexValue(text[i + 1]) << 12) | (hexValue(text[i + 2]) << 8) | (hexValue(text[i + 3]) << 4)
                | hexValue(text[i + 4]);
            out += QChar(static_cast<ushort>(unit));
            i += 4;
            break;
        }
        default:
            // Only the quote, the backslash and the slash get here, and each stands for itself.
            out += QLatin1Char(e);
            break;
        }
        run = i + 1;
    }
    out += QString::fromUtf8(text + run, length - run);
    return out;
}

// A Value without a reader has no type, so every type test on it is false.
bool JsonReader::Value::is(Type type) const
{
    return m_reader && m_reader->m_nodes[static_cast<std::size_t>(m_node)].type == type;
}

// Scans the members in order, so the first of several equal keys wins. A missing key gives an
// empty Value, which lets lookups be chained.
JsonReader::Value JsonReader::Value::operator[](const char *key) const
{
    if (!isObject()) {
        return {};
    }
    const int length = static_cast<int>(std::strlen(key));
    const auto &nodes = m_reader->m_nodes;
    for (int child = nodes[static_cast<std::size_t>(m_node)].firstChild; child >= 0;
         child = nodes[static_cast<std::size_t>(child)].nextSibling) {
        const Node &node = nodes[static_cast<std::size_t>(child)];
        const char *text = m_reader->m_text + node.keyStart;
        // Keys without escapes are compared as raw bytes; only escaped ones pay for decoding. Pass
        // ASCII keys, for which both ways agree.
        const bool match = node.keyEscaped ? decode(text, node.keyLength, true) == QLatin1String(key, length)
                                           : node.keyLength == length && std::memcmp(text, key, size_t(length)) == 0;
        if (match) {
            return Value(m_reader, child);
        }
    }
    return {};
}

// Walks the sibling chain from the start, so looping over a long array is cheaper with first() and
// next().
JsonReader::Value JsonReader::Value::at(int index) const
{
    if (!isArray() || index < 0) {
        return {};
    }
    Value value = first();
    for (int i = 0; i < index && value.isValid(); ++i) {
        value = value.next();
    }
    return value;
}

int JsonReader::Value::size() const
{
    return isArray() || isObject() ? m_reader->m_nodes[static_cast<std::size_t>(m_node)].count : 0;
}

QString JsonReader::Value::toString() const
{
    if (!isString()) {
        return {};
    }
    const Node &node = m_reader->m_nodes[static_cast<std::size_t>(m_node)];
    return decode(m_reader->m_text + node.start, node.length, node.escaped);
}

// Without escapes the result is a view into the reader's text, not a copy, and must not outlive
// that text; with escapes it owns its data.
QByteArray JsonReader::Value::bytes() const
{
    if (!isString()) {
        return {};
    }
    const Node &node = m_reader->m_nodes[static_cast<std::size_t>(m_node)];
    if (node.escaped) {
        return toString().toUtf8();
    }
    return QByteArray::fromRawData(m_reader->m_text + node.start, node.length);
}

bool JsonReader::hasDuplicateKeys() const
{
    auto key = [this](const Node &node) {
        return node.keyEscaped ? decode(m_text + node.keyStart, node.keyLength, true).toUtf8()
                               : QByteArray::fromRawData(m_text + node.keyStart, node.keyLength);
    };
    for (const Node &object : m_nodes) {
        if (object.type != Object || object.count < 2) {
            continue;
        }
        QVarLengthArray<QByteArray, 16> keys;
        for (int child = object.firstChild; child >= 0; child = m_nodes[static_cast<std::size_t>(child)].nextSibling) {
            keys.append(key(m_nodes[static_cast<std::size_t>(child)]));
        }
        // Sorting puts equal keys side by side, which avoids comparing every pair.
        std::sort(keys.begin(), keys.end());
        if (std::adjacent_find(keys.cbegin(), keys.cend()) != keys.cend()) {
            return true;
        }
    }
    return false;
}

bool JsonReader::Value::equals(const char *text) const
{
    if (!isString()) {
        return false;
    }
    const Node &node = m_reader->m_nodes[static_cast<std::size_t>(m_node)];
    const int length = static_cast<int>(std::strlen(text));
    if (node.escaped) {
        return toString() == QLatin1String(text, length);
    }
    return node.length == length && std::memcmp(m_reader->m_text + node.start, text, size_t(length)) == 0;
}

// Empty for array elements, which carry no key.
QString JsonReader::Value::key() const
{
    if (!m_reader) {
        return {};
    }
    const Node &node = m_reader->m_nodes[static_cast<std::size_t>(m_node)];
    return node.keyStart < 0 ? QString() : decode(m_reader->m_text + node.keyStart, node.keyLength, node.keyEscaped);
}

// Strings are not converted: "5" in quotes gives the fallback.
double JsonReader::Value::toDouble(double fallback) const
{
    return isNumber() ? m_reader->m_nodes[static_cast<std::size_t>(m_node)].number : fallback;
}

// False also for values that are not booleans; use is() to tell them apart.
bool JsonReader::Value::toBool() const
{
    return isBool() && m_reader->m_nodes[static_cast<std::size_t>(m_node)].number != 0;
}

JsonReader::Value JsonReader::Value::first() const
{
    if (!isArray() && !isObject()) {
        return {};
    }
    const int child = m_reader->m_nodes[static_cast<std::size_t>(m_node)].firstChild;
    return child < 0 ? Value() : Value(m_reader, child);
}

// Together with first() this visits the children in document order; an empty Value marks the end.
JsonReader::Value JsonReader::Value::next() const
{
    if (!m_reader) {
        return {};
    }
    const int sibling = m_reader->m_nodes[static_cast<std::size_t>(m_node)].nextSibling;
    return sibling < 0 ? Value() : Value(m_reader, sibling);
}
