// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <country.h>

#include <QTest>

using LocaleData::Country;

// Checks the lookup of countries by two-letter code: the name in the current language, the flag
// and the validity. The rows of looksUpCodes_data() feed looksUpCodes(), which sets LANGUAGE
// before it asks for the name. A second test keeps one Country across a change of language.
// LANGUAGE belongs to the whole process, so every change goes through setLanguage() and is undone
// after each test.
class CountryTest : public QObject
{
    Q_OBJECT

    static void setLanguage(const QByteArray &language)
    {
        qputenv("LANGUAGE", language);
        // gettext caches its answers per locale; changing LANGUAGE alone needs this to be seen.
        setlocale(LC_MESSAGES, "");
    }

private Q_SLOTS:
    // Qt Test calls this after each data row too, so the French of one row cannot leak into the
    // next.
    void cleanup() { setLanguage(QByteArray()); }

    void looksUpCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        const QString de = QStringLiteral("🇩🇪");
        QTest::newRow("Germany in the C locale")
            << QStringLiteral("DE") << QString() << QStringLiteral("Germany") << de;
        QTest::newRow("Germany in German")
            << QStringLiteral("DE") << QStringLiteral("de") << QStringLiteral("Deutschland") << de;
        QTest::newRow("a lower-case code") << QStringLiteral("de") << QString() << QStringLiteral("Germany") << de;
        QTest::newRow("mixed case") << QStringLiteral("aT") << QString() << QStringLiteral("Austria")
                                    << QStringLiteral("🇦🇹");
        QTest::newRow("Austria in French")
            << QStringLiteral("AT") << QStringLiteral("fr") << QStringLiteral("Autriche") << QStringLiteral("🇦🇹");
        QTest::newRow("Kosovo, missing from ISO 3166")
            << QStringLiteral("XK") << QString() << QStringLiteral("Kosovo") << QStringLiteral("🇽🇰");
        // Two letters are not enough: a well-formed code that no country has must give neither
        // name nor flag.
        QTest::newRow("an unassigned code") << QStringLiteral("ZZ") << QString() << QString() << QString();
        QTest::newRow("an alpha-3 code") << QStringLiteral("DEU") << QString() << QString() << QString();
        QTest::newRow("one letter") << QStringLiteral("D") << QString() << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString() << QString();
        QTest::newRow("digits") << QStringLiteral("12") << QString() << QString() << QString();
        // Two letters, but outside A to Z, so they must be rejected rather than turned into a
        // flag.
        QTest::newRow("non-ASCII letters") << QStringLiteral("ÄÖ") << QString() << QString() << QString();
        // Codes are not trimmed; with its space this one has three characters.
        QTest::newRow("surrounding space") << QStringLiteral(" DE") << QString() << QString() << QString();
    }

    void looksUpCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, flag);
        setLanguage(language.toUtf8());
        const Country country = Country::fromAlpha2(code);
        QCOMPARE(country.name(), name);
        QCOMPARE(country.emojiFlag(), flag);
        // Validity has no column of its own: a row that expects no name expects an invalid
        // country.
        QCOMPARE(country.isValid(), !name.isEmpty());
    }

    void followsTheLanguageOfTheMoment()
    {
        // Created while LANGUAGE is empty and kept on purpose: name() has to translate at each
        // call, since a name stored at creation would still be "Germany" below.
        const Country country = Country::fromAlpha2(u"DE");
        QCOMPARE(country.name(), QStringLiteral("Germany"));
        setLanguage("de");
        QCOMPARE(country.name(), QStringLiteral("Deutschland"));
    }
};

QTEST_GUILESS_MAIN(CountryTest)
#include "tst_country.moc"
