// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A strict, read-only JSON reader for card payloads: one pass into a flat
// node list over the text, strings decoded only when asked for. QJsonDocument
// costs as much as the rest of a card's decoding together; this is several
// times cheaper and bounds depth and size as it goes.
class JsonReader
{
public:
    enum Type : unsigned char
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };

    class Value
    {
    public:
        Value() = default;
        bool isValid() const { return m_reader; }
        bool isString() const { return is(String); }
        bool isNumber() const { return is(Number); }
        bool isArray() const { return is(Array); }
        bool isObject() const { return is(Object); }
        bool isBool() const { return is(Bool); }
        bool isNull() const { return is(Null); }
        /// The key of an object's member (as first() and next() reach it); empty for any other value.
        QString key() const;

        /// The member of an object, or an invalid value.
        Value operator[](const char *key) const;
        /// The element of an array, or an invalid value.
        Value at(int index) const;
        /// Elements of an array or members of an object.
        int size() const;

        /// The text of a string; empty for any other value.
        QString toString() const;
        /// The UTF-8 text of a string, without a copy where it holds no escapes; empty for any other value.
        QByteArray bytes() const;
        /// Whether this is a string equal to the Latin-1 text, without decoding it.
        bool equals(const char *text) const;
        double toDouble(double fallback = 0) const;
        bool toBool() const;

        /// Iterates an array's elements or an object's member values.
        Value first() const;
        Value next() const;

    private:
        friend class JsonReader;
        Value(const JsonReader *reader, int node)
            : m_reader(reader)
            , m_node(node)
        { }
        bool is(Type type) const;
        const JsonReader *m_reader = nullptr;
        int m_node = -1;
    };

    /// Reads the whole text; false when it is not one JSON value, nests deeper
    /// than maxDepth or holds more than maxNodes values.
    bool read(const QByteArray &text, int maxDepth, int maxNodes);
    Value root() const { return m_nodes.empty() ? Value() : Value(this, 0); }
    /// Whether any object read holds a key twice.
    bool hasDuplicateKeys() const;

private:
    struct Node
    {
        Type type = Null;
        bool escaped = false; // the string holds escapes
        int start = 0; // string: after the opening quote; number and bool: the first character
        int length = 0;
        int keyStart = -1; // object members: the key's text, after its quote
        int keyLength = 0;
        bool keyEscaped = false;
        int count = 0;
        int firstChild = -1;
        int nextSibling = -1;
        double number = 0;
    };

    bool parseValue(int depth);
    bool parseString(int &start, int &length, bool &escaped);
    bool parseNumber(Node &node);
    void skipSpace();
    static QString decode(const char *text, int length, bool escaped);

    const char *m_text = nullptr;
    int m_size = 0;
    int m_pos = 0;
    int m_maxDepth = 0;
    std::size_t m_maxNodes = 0;
    std::vector<Node> m_nodes;
    QByteArray m_data;
};
