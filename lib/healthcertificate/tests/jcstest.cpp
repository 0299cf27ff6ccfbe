// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jcs.h"

#include <QTest>

#include <cstring>

// The canonical JSON form the ICAO codes sign, checked against the examples of RFC 8785.
class JcsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // RFC 8785, Appendix B: IEEE 754 doubles and their serialised form.
    void numbers_data()
    {
        // The bits are the double's pattern in hexadecimal, which states the input exactly where a
        // decimal literal would depend on the compiler's rounding. An empty expected text means
        // that the number must be refused.
        QTest::addColumn<QByteArray>("bits");
        QTest::addColumn<QByteArray>("expected");
        // Several rows are direct neighbours around a change of notation: ...ef4f still prints as
        // 999999999999999900000 and ...ef50 as 1e+21, while ...ed8c prints as 9.999999999999997e-7
        // and ...ed8d as 0.000001. Negative zero loses its sign.
        const char *const rows[][2] = {
            { "0000000000000000", "0" },
            { "8000000000000000", "0" },
            { "0000000000000001", "5e-324" },
            { "8000000000000001", "-5e-324" },
            { "7fefffffffffffff", "1.7976931348623157e+308" },
            { "ffefffffffffffff", "-1.7976931348623157e+308" },
            { "4340000000000000", "9007199254740992" },
            { "c340000000000000", "-9007199254740992" },
            { "4430000000000000", "295147905179352830000" },
            { "44b52d02c7e14af5", "9.999999999999997e+22" },
            { "44b52d02c7e14af6", "1e+23" },
            { "44b52d02c7e14af7", "1.0000000000000001e+23" },
            { "444b1ae4d6e2ef4e", "999999999999999700000" },
            { "444b1ae4d6e2ef4f", "999999999999999900000" },
            { "444b1ae4d6e2ef50", "1e+21" },
            { "3eb0c6f7a0b5ed8c", "9.999999999999997e-7" },
            { "3eb0c6f7a0b5ed8d", "0.000001" },
            { "41b3de4355555553", "333333333.3333332" },
            { "41b3de4355555554", "333333333.33333325" },
            { "41b3de4355555555", "333333333.3333333" },
            { "41b3de4355555556", "333333333.3333334" },
            { "41b3de4355555557", "333333333.33333343" },
            { "becbf647612f3696", "-0.0000033333333333333333" },
            { "43143ff3c1cb0959", "1424953923781206.2" },
        };
        for (const auto &row : rows) {
            QTest::newRow(row[1]) << QByteArray(row[0]) << QByteArray(row[1]);
        }
        // JSON has no way to write NaN or Infinity, so there is nothing to serialise.
        QTest::newRow("NaN is refused") << QByteArray("7fffffffffffffff") << QByteArray();
        QTest::newRow("Infinity is refused") << QByteArray("7ff0000000000000") << QByteArray();
    }

    void numbers()
    {
        QFETCH(QByteArray, bits);
        QFETCH(QByteArray, expected);
        const quint64 raw = bits.toULongLong(nullptr, 16);
        double value = 0;
        // Copies the bits unchanged. A cast would convert the integer's value instead, turning
        // 4340000000000000 into a number near 4.8e18 rather than 9007199254740992.
        std::memcpy(&value, &raw, sizeof(value));
        QByteArray out;
        QCOMPARE(Jcs::number(value, out), !expected.isEmpty());
        // Also runs for refused numbers, so number() has to leave the output empty when it returns
        // false.
        QCOMPARE(out, expected);
    }

    void canonicalForm_data()
    {
        // As in numbers_data(), an empty expected text marks input that must be refused.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");
        // RFC 8785, 3.2.2
        QTest::newRow("Numbers, strings and literals")
            << QByteArray("{\n  \"numbers\": [333333333.33333329, 1E30, 4.50, 2e-3, 0.000000000000000000000000001],\n"
                          "  \"string\": \"\\u20ac$\\u000F\\u000aA'\\u0042\\u0022\\u005c\\\\\\\"\\/\",\n"
                          "  \"literals\": [null, true, false]\n}")
            << QByteArray("{\"literals\":[null,true,false],\"numbers\":[333333333.3333333,1e+30,4.5,0.002,1e-27],"
                          "\"string\":\"\xe2\x82\xac$\\u000f\\nA'B\\\"\\\\\\\\\\\"/\"}");
        // RFC 8785, 3.2.3: by UTF-16 code units, so the emoji's surrogates sort before U+FB33.
        QTest::newRow("Keys sorted by UTF-16 code units")
            << QByteArray(
                   "{\"\\u20ac\": \"Euro Sign\", \"\\r\": \"Carriage Return\", \"\\ufb33\": \"Hebrew Letter Dalet "
                   "With Dagesh\", \"1\": \"One\", \"\\ud83d\\ude00\": \"Emoji: Grinning Face\", \"\\u0080\": "
                   "\"Control\", \"\\u00f6\": \"Latin Small Letter O With Diaeresis\"}")
            << QByteArray(
                   "{\"\\r\":\"Carriage Return\",\"1\":\"One\",\"\xc2\x80\":\"Control\",\"\xc3\xb6\":\"Latin "
                   "Small Letter O With Diaeresis\",\"\xe2\x82\xac\":\"Euro Sign\",\"\xf0\x9f\x98\x80\":\"Emoji: "
                   "Grinning Face\",\"\xef\xac\xb3\":\"Hebrew Letter Dalet With Dagesh\"}");
        QTest::newRow("Nested objects sorted, arrays kept in order")
            << QByteArray(" { \"b\" : [ 3 , { \"z\":1, \"a\":-0.0 } ], \"a\" : {} } ")
            << QByteArray("{\"a\":{},\"b\":[3,{\"a\":0,\"z\":1}]}");
        // Parsers differ on which of the two values counts, so a single canonical form cannot
        // stand for both readings.
        QTest::newRow("Duplicate keys are refused") << QByteArray("{\"a\":1,\"a\":2}") << QByteArray();
        // Half a surrogate pair is no character and has no UTF-8 form. The next row has both
        // halves, but the low one first, which makes no pair either.
        QTest::newRow("A lone surrogate is refused") << QByteArray("[\"\\ud800\"]") << QByteArray();
        QTest::newRow("A swapped surrogate pair is refused") << QByteArray("[\"\\ude00\\ud83d\"]") << QByteArray();
        // C3 opens a sequence of two bytes, but 28 is no continuation byte.
        QTest::newRow("Invalid UTF-8 is refused") << QByteArray("[\"\xc3\x28\"]") << QByteArray();
        // C0 AF spells "/" in two bytes where one is enough. Accepting it would let different
        // bytes stand for the same text.
        QTest::newRow("An overlong UTF-8 form is refused") << QByteArray("[\"\xc0\xaf\"]") << QByteArray();
        // The largest double is about 1.8e308, so this would become infinity.
        QTest::newRow("A number out of range is refused") << QByteArray("[1e400]") << QByteArray();
        QTest::newRow("Trailing text is refused") << QByteArray("{} x") << QByteArray();
        // The 40 brackets balance, so the nesting depth is the only reason to refuse them.
        QTest::newRow("Too deep is refused") << QByteArray(40, '[') + QByteArray(40, ']') << QByteArray();
    }

    void canonicalForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        QByteArray out;
        QCOMPARE(Jcs::canonicalize(json, out), !expected.isEmpty());
        // Unlike numbers(), this does not look at the output after a refusal, so callers should go
        // by the return value and not by what is left in it.
        if (!expected.isEmpty()) {
            QCOMPARE(out, expected);
        }
    }
};

// No window system is needed for these tests; the include of the moc output belongs to the class
// defined above.
QTEST_GUILESS_MAIN(JcsTest)

#include "jcstest.moc"
