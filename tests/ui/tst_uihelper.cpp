// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "uihelper.h"

#include <QTest>

// Certificate fields are outside input: links are made from them only in a safe form.
class TestUiHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a name, a URL as text and the exact HTML expected. When a URL is refused, the
    // name must still appear, only without an anchor.
    void linkText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");

        QTest::newRow("A web page gives an anchor around the name")
            << QStringLiteral("Comirnaty") << QStringLiteral("https://example.org/h1528.htm")
            << QStringLiteral("<a href=\"https://example.org/h1528.htm\">Comirnaty</a>");
        QTest::newRow("Plain http is a link too") << QStringLiteral("Test") << QStringLiteral("http://example.org/")
                                                  << QStringLiteral("<a href=\"http://example.org/\">Test</a>");
        // An empty string makes an empty QUrl, the case of a name that has no page.
        QTest::newRow("No URL gives the name alone")
            << QStringLiteral("Comirnaty") << QString() << QStringLiteral("Comirnaty");
        // Escaping applies without a link too, since the result is markup either way. The lone
        // ampersand has to become &amp; as well.
        QTest::newRow("Markup in the name shows literally")
            << QStringLiteral("<img src=x onerror=y><b>x</b> & co") << QString()
            << QStringLiteral("&lt;img src=x onerror=y&gt;&lt;b&gt;x&lt;/b&gt; &amp; co");
        QTest::newRow("Markup in the name of a link shows literally")
            << QStringLiteral("<b>x</b>") << QStringLiteral("https://example.org/")
            << QStringLiteral("<a href=\"https://example.org/\">&lt;b&gt;x&lt;/b&gt;</a>");
        QTest::newRow("A script URL gives no anchor")
            << QStringLiteral("Vaccine") << QStringLiteral("javascript:alert(1)") << QStringLiteral("Vaccine");
        QTest::newRow("A file URL gives no anchor")
            << QStringLiteral("Vaccine") << QStringLiteral("file:///etc/passwd") << QStringLiteral("Vaccine");
        // A raw quote would end the href attribute early and turn the rest into an attribute of
        // its own.
        QTest::newRow("A URL with a quote gives no anchor")
            << QStringLiteral("Vaccine") << QStringLiteral("https://example.org/\" onclick=\"x")
            << QStringLiteral("Vaccine");
        // The encoded part stands for "><b>, which would close both the attribute and the tag if
        // it were decoded on the way into the HTML.
        QTest::newRow("An encoded quote gives no anchor")
            << QStringLiteral("Vaccine") << QStringLiteral("https://example.org/%22%3E%3Cb%3E")
            << QStringLiteral("Vaccine");
        // With a single slash the URL parses as scheme https and path /path with an empty host, so
        // checking the scheme alone would let it through.
        QTest::newRow("A web URL without a host gives no anchor")
            << QStringLiteral("Vaccine") << QStringLiteral("https:/path") << QStringLiteral("Vaccine");
        // The URL itself is accepted; only its HTML form changes. A reader of the attribute turns
        // &amp; back into & and gets the original query.
        QTest::newRow("An ampersand in the query is escaped in the attribute")
            << QStringLiteral("Vaccine") << QStringLiteral("https://example.org/?a=1&b=2")
            << QStringLiteral("<a href=\"https://example.org/?a=1&amp;b=2\">Vaccine</a>");
    }

    void linkText()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(UiHelper::linkText(name, QUrl(url)), expected);
        // The expected text also decides the answer for isWebUrl, so the two functions have to
        // agree on every row. A name cannot imitate the anchor, because its own < is escaped to
        // &lt;.
        QCOMPARE(UiHelper::isWebUrl(QUrl(url)), expected.startsWith(QLatin1String("<a ")));
    }

    // Whatever a certificate's text holds, it cannot reach beyond its isolate.
    void isolated_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // U+2068 opens an isolate whose direction follows its first strong character, and U+2069
        // closes the most recent isolate still open.
        const QString fsi(QChar(0x2068));
        const QString pdi(QChar(0x2069));
        QTest::newRow("plain text") << QStringLiteral("Erika") << fsi + QStringLiteral("Erika") + pdi;
        // Empty text gets no pair of invisible characters, so the result is still empty.
        QTest::newRow("nothing stays nothing") << QString() << QString();
        // The closing U+2069 also ends an override opened inside the isolate, so U+202E may stay
        // in the text.
        QTest::newRow("an override ends with the isolate")
            << QStringLiteral("\u202Eevil") << fsi + QStringLiteral("\u202Eevil") + pdi;
        // This U+2069 has no opener in the text and would close the outer isolate, leaving the "b"
        // outside it.
        QTest::newRow("a pop of its own is dropped") << QStringLiteral("a\u2069b") << fsi + QStringLiteral("ab") + pdi;
        // U+2067 opens a second isolate, so two closers are needed: the first ends the inner one,
        // the second the wrapper.
        QTest::newRow("an isolate left open is closed")
            << QStringLiteral("\u2067a") << fsi + QStringLiteral("\u2067a") + pdi + pdi;
        // The text closes what it opened, so its own U+2069 is kept and just the wrapper's is
        // added.
        QTest::newRow("balanced isolates stay")
            << QStringLiteral("\u2066a\u2069") << fsi + QStringLiteral("\u2066a\u2069") + pdi;
    }

    void isolated()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UiHelper::isolated(text), expected);
    }

    void isolatedWithin()
    {
        const QString fsi(QChar(0x2068));
        const QString pdi(QChar(0x2069));
        // The part gets an isolate of its own inside that of the whole text. Its override
        // therefore ends before the closing parenthesis, which would otherwise be reordered with
        // it.
        QCOMPARE(UiHelper::isolatedWithin(QStringLiteral("Vaccination (\u202Eevil)"), QStringLiteral("\u202Eevil")),
                 fsi + QStringLiteral("Vaccination (") + fsi + QStringLiteral("\u202Eevil") + pdi + QStringLiteral(")")
                     + pdi);
        // The part does not occur in the text, so only the outer isolate is added.
        QCOMPARE(UiHelper::isolatedWithin(QStringLiteral("Recovery"), QStringLiteral("Max")),
                 fsi + QStringLiteral("Recovery") + pdi);
    }
};

QTEST_GUILESS_MAIN(TestUiHelper)

#include "tst_uihelper.moc"
