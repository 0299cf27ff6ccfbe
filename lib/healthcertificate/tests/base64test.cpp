// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/base64.h"

#include <QTest>

// The two readings of Base64: trust lists' lenient one and JOSE's strict base64url.
class Base64Test : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lenient_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // The digits 62, 63 and 60 make the bits 111110 111111 111100: two whole bytes, fb ff, and
        // two spare zero bits that yield nothing.
        QTest::newRow("Standard alphabet, padded") << QByteArray("+/8=") << QByteArray("\xfb\xff", 2);
        QTest::newRow("URL-safe alphabet, unpadded") << QByteArray("-_8") << QByteArray("\xfb\xff", 2);
        QTest::newRow("Both alphabets in one text") << QByteArray("-/+_") << QByteArray("\xfb\xff\xbf", 3);
        QTest::newRow("Line breaks and blanks inside a group are skipped")
            << QByteArray("SG\r\nVs bG8=\n") << QByteArray("Hello");
        // Nine characters: the first eight carry the six bytes of the result, the ninth adds only
        // six bits, too few for another byte. The strict reading below refuses this same text.
        QTest::newRow("A dangling character is dropped") << QByteArray("SGVsbG8hA") << QByteArray("Hello!");
        QTest::newRow("Empty") << QByteArray() << QByteArray();
    }
    void lenient()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(Base64::decodeAny(text), expected);
    }

    void strict_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Unpadded base64url") << QByteArray("-_8") << true << QByteArray("\xfb\xff", 2);
        QTest::newRow("Empty") << QByteArray() << true << QByteArray();
        QTest::newRow("Padding is refused") << QByteArray("-_8=") << false << QByteArray();
        QTest::newRow("The standard alphabet's plus is refused") << QByteArray("+_8") << false << QByteArray();
        QTest::newRow("The standard alphabet's slash is refused") << QByteArray("-/8") << false << QByteArray();
        QTest::newRow("A line break is refused") << QByteArray("SGVs\nbG8") << false << QByteArray();
        QTest::newRow("A dangling sixth of a byte is refused") << QByteArray("SGVsbG8hA") << false << QByteArray();
    }
    void strict()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, expected);
        // Filled beforehand so that the row with empty text shows that decodeUrl() replaces the
        // old content instead of leaving or extending it. After a refusal the content is not
        // compared.
        QByteArray out = "left over";
        QCOMPARE(Base64::decodeUrl(text, out), valid);
        if (valid) {
            QCOMPARE(out, expected);
            // Encoding has to give back the text character by character. This holds because the
            // valid rows are unpadded and use the URL-safe alphabet; a padded row could not pass
            // here.
            QCOMPARE(Base64::encodeUrl(out), text);
        }
    }
};

QTEST_GUILESS_MAIN(Base64Test)
#include "base64test.moc"
