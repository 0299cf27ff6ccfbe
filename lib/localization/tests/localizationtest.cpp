// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <orvolocalizedcontext.h>
#include <orvolocalizedstring.h>

#include <QFileInfo>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QScopeGuard>
#include <QTest>

// Runs twice: with LANGUAGE=de against the test catalogue, and untranslated.
class LocalizationTest : public QObject
{
    Q_OBJECT

private:
    // Compares the whole value, so the German run needs exactly "de"; anything else expects the
    // English texts.
    static bool german() { return qgetenv("LANGUAGE") == "de"; }
    // Lets one table serve both runs: the expected text is chosen when the row is built.
    static QString pick(const char *english, const char *german)
    {
        return QString::fromUtf8(LocalizationTest::german() ? german : english);
    }

    // The catalogue directory the test program was started with, kept because realCatalogue()
    // overwrites the variable.
    QByteArray m_testLocaleDir;

private Q_SLOTS:
    void initTestCase() { m_testLocaleDir = qgetenv("SANIVO_LOCALEDIR"); }
    // Runs before each test function and data row, and so undoes the domain and directory set by
    // realCatalogue(). The variable has to be set first, as setApplicationDomain() reads it to
    // find the catalogues.
    void init()
    {
        qputenv("SANIVO_LOCALEDIR", m_testLocaleDir);
        OrvoLocalizedString::setApplicationDomain("sanivotest");
    }

    void translate_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("A translated text")
            << QByteArray() << QByteArray("Your Certificates") << pick("Your Certificates", "Ihre Zertifikate");
        QTest::newRow("Contexts tell equal texts apart (test result)")
            << QByteArray("test result") << QByteArray("Negative") << pick("Negative", "Negativ");
        QTest::newRow("Contexts tell equal texts apart (vote)")
            << QByteArray("vote") << QByteArray("Negative") << pick("Negative", "Ablehnend");
        // The lookup misses, and the context and separator put in front of the key must not show
        // up in the result.
        QTest::newRow("A context without a translation gives the text")
            << QByteArray("other") << QByteArray("Negative") << QStringLiteral("Negative");
        // A text with a context is a different key from the bare text, so the two translations of
        // "Negative" above do not apply here.
        QTest::newRow("Without its context a text is not found")
            << QByteArray() << QByteArray("Negative") << QStringLiteral("Negative");
        // The ü shows that an untranslated text is read as UTF-8 too.
        QTest::newRow("An unknown text stays as it is")
            << QByteArray() << QByteArray("Not in the catalogue: ü") << QStringLiteral("Not in the catalogue: ü");
        QTest::newRow("An empty text is not the catalogue header") << QByteArray() << QByteArray() << QString();
    }
    void translate()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        // A null array would pass a pointer to an empty string through constData(); the explicit
        // nullptr covers the case of no context at all.
        QCOMPARE(OrvoLocalizedString::translate(context.isNull() ? nullptr : context.constData(), text.constData()),
                 expected);
    }

    void plural_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero is plural") << 0 << pick("1.2. (0 days ago)", "1.2. (vor 0 Tagen)");
        QTest::newRow("one is singular") << 1 << pick("1.2. (1 day ago)", "1.2. (vor 1 Tag)");
        QTest::newRow("ten is plural") << 10 << pick("1.2. (10 days ago)", "1.2. (vor 10 Tagen)");
        // The form is selected by the magnitude 1, while %1 still shows the sign.
        QTest::newRow("minus one is singular") << -1 << pick("1.2. (-1 day ago)", "1.2. (vor -1 Tag)");
    }
    void plural()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        // The count is %1 and "1.2." is %2, although %2 comes first in the text.
        QCOMPARE(i18np("%2 (%1 day ago)", "%2 (%1 days ago)", count, "1.2."), expected);
    }

    void placeholders()
    {
        // Numbers and strings take different toArgument() overloads in the same call.
        QCOMPARE(i18n("Vaccination %1/%2 (%3)", 2, 3, QStringLiteral("Erika")),
                 pick("Vaccination 2/3 (Erika)", "Impfung 2/3 (Erika)"));
        // Translations may reorder the arguments.
        QCOMPARE(i18n("From %1 to %2", "A", "B"), pick("From A to B", "Bis B, ab A"));
        // An argument is never read as a placeholder itself.
        QCOMPARE(i18n("From %1 to %2", "%2", "100%"), pick("From %2 to 100%", "Bis 100%, ab %2"));
        QCOMPARE(i18nc("test result", "Negative"), pick("Negative", "Negativ"));
    }

    void substitute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // Nine arguments are the most that single-digit placeholders can reach.
        QTest::newRow("Placeholders are filled in order")
            << QStringLiteral("%1-%2-%3-%4-%5-%6-%7-%8-%9")
            << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                             QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i") }
            << QStringLiteral("a-b-c-d-e-f-g-h-i");
        QTest::newRow("A placeholder may repeat")
            << QStringLiteral("%1 and %1") << QStringList { QStringLiteral("x") } << QStringLiteral("x and x");
        QTest::newRow("A percent sign in an argument stays literal")
            << QStringLiteral("%1 %2") << QStringList { QStringLiteral("%2"), QStringLiteral("50%") }
            << QStringLiteral("%2 50%");
        // %3 would need a third argument; it stays whole, with its digit.
        QTest::newRow("A placeholder without argument stays")
            << QStringLiteral("%1 %3") << QStringList { QStringLiteral("x") } << QStringLiteral("x %3");
        // %0 is outside %1 to %9, and %% is not an escape, so both signs of it remain.
        QTest::newRow("Other percent signs stay")
            << QStringLiteral("100% %a %% %0") << QStringList { QStringLiteral("x") }
            << QStringLiteral("100% %a %% %0");
        // The last % has no character after it, which checks that the scan does not read past the
        // end.
        QTest::newRow("A trailing percent sign stays")
            << QStringLiteral("%1%") << QStringList { QStringLiteral("5") } << QStringLiteral("5%");
    }
    void substitute()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(OrvoLocalizedString::substitute(text, args), expected);
    }

    void numbers()
    {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: an integer passed through
        // double would come out ending in 2. The 2u takes the unsigned overload.
        QCOMPARE(i18n("%1 %2 %3 %4", 0, -42, Q_INT64_C(9007199254740993), 2u),
                 QStringLiteral("0 -42 9007199254740993 2"));
        QCOMPARE(i18n("%1 %2", 2.0, 2.5), QStringLiteral("2 2.5"));
        // Seven digits before the point would show any group separators, and the whole number must
        // come out without an exponent.
        QCOMPARE(i18n("%1 %2 %3", 1234567.0, 1234567.5, -0.125), QStringLiteral("1234567 1234567.5 -0.125"));

        // Counts in the locale's digits, from C++ and from Qt Quick alike.
        QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
        // A failing QCOMPARE returns from the function at once; the guard still resets the locale,
        // so later tests do not get Arabic digits.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        // "1/12345" in Arabic-Indic digits.
        const QString arabic = QStringLiteral("\u0661/\u0661\u0662\u0663\u0664\u0665");
        QCOMPARE(i18n("%1/%2", 1, 12345), arabic);
        OrvoLocalizedContext context;
        // 1.0 takes the path for doubles and 12345 the one for integers; both must end in the same
        // digits.
        QCOMPARE(context.i18n(QStringLiteral("%1/%2"), 1.0, 12345), arabic);
        // The double 2.0 serves both as count and as %1. The words are expected in English in both
        // runs.
        QCOMPARE(context.i18np(QStringLiteral("%1 day"), QStringLiteral("%1 days"), 2.0),
                 QStringLiteral("\u0662 days"));
    }

    void qmlContext_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // 4 / 2 is a whole number to JavaScript and must show as 2, not as 2.0.
        QTest::newRow("i18n with JavaScript numbers")
            << QStringLiteral("i18n('Vaccination %1/%2 (%3)', 2, 4 / 2, 'Erika')")
            << pick("Vaccination 2/2 (Erika)", "Impfung 2/2 (Erika)");
        // The German text names %2 first, so the fractions change places there.
        QTest::newRow("i18n with a fraction")
            << QStringLiteral("i18n('From %1 to %2', 1.5, -0.25)") << pick("From 1.5 to -0.25", "Bis -0.25, ab 1.5");
        // Written as 1e6 in the expression, but shown without exponent or separators.
        QTest::newRow("i18n with large whole numbers") << QStringLiteral("i18n('From %1 to %2', 1e6, 2 * 1234567)")
                                                       << pick("From 1000000 to 2469134", "Bis 2469134, ab 1000000");
        QTest::newRow("i18n without arguments")
            << QStringLiteral("i18n('Your Certificates')") << pick("Your Certificates", "Ihre Zertifikate");
        // "Ablehnend" belongs to the context "vote" alone; "test result" would give "Negativ".
        QTest::newRow("i18nc picks the context")
            << QStringLiteral("i18nc('vote', 'Negative')") << pick("Negative", "Ablehnend");
        QTest::newRow("i18np singular from a double count")
            << QStringLiteral("i18np('%2 (%1 day ago)', '%2 (%1 days ago)', 1.0, '1.2.')")
            << pick("1.2. (1 day ago)", "1.2. (vor 1 Tag)");
        QTest::newRow("i18np plural") << QStringLiteral("i18np('%2 (%1 day ago)', '%2 (%1 days ago)', 2, '1.2.')")
                                      << pick("1.2. (2 days ago)", "1.2. (vor 2 Tagen)");
        // The first argument looks like a placeholder and must not be replaced by the second.
        QTest::newRow("a percent sign from JavaScript stays")
            << QStringLiteral("i18n('From %1 to %2', '%2', 'b')") << pick("From %2 to b", "Bis b, ab %2");
    }
    void qmlContext()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QQmlEngine engine;
        // As context object its invokable methods can be called by bare name in the expression.
        // The engine is its parent and deletes it.
        engine.rootContext()->setContextObject(new OrvoLocalizedContext(&engine));
        QQmlExpression expr(engine.rootContext(), nullptr, expression);
        const QVariant result = expr.evaluate();
        // Checked before the value, so that a JavaScript error is reported with its message and
        // not as a mismatch with an empty text.
        QVERIFY2(!expr.hasError(), qPrintable(expr.error().toString()));
        QCOMPARE(result.toString(), expected);
    }

    void realCatalogue()
    {
        const QByteArray dir = SANIVO_BINARY_DIR "/share/locale";
        // The German catalogue is a product of the build, so its absence skips the test instead of
        // failing it.
        if (!QFileInfo::exists(QString::fromUtf8(dir + "/de/LC_MESSAGES/sanivo.mo"))) {
            QSKIP("The German catalogue is not built");
        }
        // Has to come before setApplicationDomain(), which looks at this variable first and binds
        // the directory it names.
        qputenv("SANIVO_LOCALEDIR", dir);
        OrvoLocalizedString::setApplicationDomain("sanivo");
        QCOMPARE(i18n("Your Certificates"), pick("Your Certificates", "Ihre Zertifikate"));
        QCOMPARE(i18nc("NAME OF TRANSLATORS", "Your names"), pick("Your names", "Die Sanivo-Entwickler"));
    }
};

QTEST_GUILESS_MAIN(LocalizationTest)
#include "localizationtest.moc"
