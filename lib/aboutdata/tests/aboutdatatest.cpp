// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <orvoaboutdata.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

// Tests the about data in two ways. What can be checked in place, the values passed to Qt, the
// splitting of translator lists and the help text, runs inside the test process. --author,
// --license and --version end the process that handles them, so run() starts a small helper
// program for those and hands back its output and exit code. The helper reads its translators from
// environment variables and exits with 3 if it gets past processCommandLine().
class AboutDataTest : public QObject
{
    Q_OBJECT

private:
    // Returns the helper's standard output. A crash sets exitCode to -1; if the helper cannot be
    // started or takes more than 30 seconds, exitCode is left untouched, so the caller must
    // initialise it with a value of its own.
    static QString run(const QStringList &arguments, int *exitCode,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ABOUTDATA_HELPER), arguments);
        if (!process.waitForFinished(30000)) {
            return QStringLiteral("<did not finish>");
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

private Q_SLOTS:
    // Changes process-wide state that stays set for the tests after it. The display name and
    // desktop file name only arrive because QTEST_MAIN creates a GUI application here; with a
    // plain QCoreApplication, setApplicationData() would skip them.
    void applicationData()
    {
        OrvoAboutData about(QStringLiteral("sanivo"), QStringLiteral("Sanivo"), QStringLiteral("23.03.70"),
                            QStringLiteral("Keeps certificates."), OrvoAboutLicense::GPL);
        about.setOrganizationDomain(QByteArrayLiteral("sanivo.org"));
        about.setDesktopFileName(QStringLiteral("org.sanivo.Sanivo"));
        OrvoAboutData::setApplicationData(about);

        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("sanivo"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("23.03.70"));
        QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("sanivo.org"));
        // Qt's default settings refuse to work without an organisation.
        QVERIFY(!QCoreApplication::organizationName().isEmpty());
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Sanivo"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.sanivo.Sanivo"));
        QCOMPARE(OrvoAboutData::applicationData().displayName(), QStringLiteral("Sanivo"));
        // GPL was passed in and is the same enum value as GPL_V2. The constructor takes no
        // restriction, so the identifier below ends in the default "-or-later".
        QCOMPARE(OrvoAboutData::applicationData().license().key(), OrvoAboutLicense::GPL_V2);
        QCOMPARE(OrvoAboutData::applicationData().license().spdx(), QStringLiteral("GPL-2.0-or-later"));
    }

    void translators_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("emails");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QStringList>("expectedEmails");
        QTest::newRow("Untranslated placeholders show nobody")
            << QStringLiteral("Your names") << QStringLiteral("Your emails") << QStringList() << QStringList();
        // The names have a space after the comma and the addresses have none, so this row fails if
        // the parts are not trimmed.
        QTest::newRow("Two translators with their addresses")
            << QStringLiteral("Erika Muster, Max Muster") << QStringLiteral("erika@example.org,max@example.org")
            << QStringList { QStringLiteral("Erika Muster"), QStringLiteral("Max Muster") }
            << QStringList { QStringLiteral("erika@example.org"), QStringLiteral("max@example.org") };
        // Expects one empty address for the one name: a translator without an address is still
        // listed.
        QTest::newRow("Names without addresses")
            << QStringLiteral("Erika Muster") << QStringLiteral("Your emails")
            << QStringList { QStringLiteral("Erika Muster") } << QStringList { QString() };
    }
    // Collects names and addresses side by side in one pass, so an address given to the wrong
    // person shows up as a difference in order.
    void translators()
    {
        QFETCH(QString, names);
        QFETCH(QString, emails);
        QFETCH(QStringList, expectedNames);
        QFETCH(QStringList, expectedEmails);
        OrvoAboutData about(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("1"));
        about.setTranslator(names, emails);
        QStringList gotNames;
        QStringList gotEmails;
        for (const OrvoAboutPerson &p : about.translators()) {
            gotNames.append(p.name());
            gotEmails.append(p.emailAddress());
        }
        QCOMPARE(gotNames, expectedNames);
        QCOMPARE(gotEmails, expectedEmails);
        // The heading must appear exactly when there is somebody to list, so the placeholder row
        // also checks that it is missing.
        QCOMPARE(about.authorsText().contains(QLatin1String("Translated by:")), !expectedNames.isEmpty());
    }

    void standardOptions()
    {
        OrvoAboutData about(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("Does X."));
        QCommandLineParser parser;
        QVERIFY(about.setupCommandLine(&parser));
        const QString help = parser.helpText();
        // The loop looks for each option and its description separately, so the test does not
        // depend on how the help text is aligned or wrapped. The text itself is the failure
        // message and tells which one is missing.
        for (const char *text : { "-h, --help", "-v, --version", "--author", "Show author information.", "--license",
                                  "Show license information.", "Does X." }) {
            QVERIFY2(help.contains(QLatin1String(text)), text);
        }
        // Nothing given: processCommandLine returns.
        QVERIFY(parser.parse({ QStringLiteral("x") }));
        about.processCommandLine(&parser);
    }

    // An empty translators column means the variable is not set and the helper falls back to "Your
    // names". Exit code 0 means the option was handled, and "continued" must then be absent, since
    // the helper prints it only after processCommandLine() has returned.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("translators");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("--author lists name, e-mail and task")
            << QStringList { QStringLiteral("--author") } << QString() << 0
            << QStringList { QStringLiteral("Helper was written by:"), QStringLiteral("Ada Author <ada@example.org>"),
                             QStringLiteral("Maintainer"), QStringLiteral("bugs@example.org") }
            << QStringList { QStringLiteral("Translated by:"), QStringLiteral("Your names"),
                             QStringLiteral("continued") };
        // Only the names are set, so the address list is still the placeholder, and the translator
        // must appear all the same.
        QTest::newRow("--author names translators once translated")
            << QStringList { QStringLiteral("--author") } << QStringLiteral("Erika Muster") << 0
            << QStringList { QStringLiteral("Translated by:"), QStringLiteral("Erika Muster") }
            << QStringList { QStringLiteral("continued") };
        QTest::newRow("--license names the license and sums it up")
            << QStringList { QStringLiteral("--license") } << QString() << 0
            << QStringList { QStringLiteral("GNU General Public License Version 2"),
                             QStringLiteral("any later version"), QStringLiteral("free software") }
            << QStringList { QStringLiteral("continued") };
        // Handled by the parser's own process(), before processCommandLine() is reached.
        QTest::newRow("--version prints the version")
            << QStringList { QStringLiteral("--version") } << QString() << 0 << QStringList { QStringLiteral("1.2.3") }
            << QStringList { QStringLiteral("continued") };
        // The counterpart to the rows above: an option that is neither author nor license must let
        // the program go on, so 3 is the success here.
        QTest::newRow("other options go on")
            << QStringList { QStringLiteral("--testmode") } << QString() << 3
            << QStringList { QStringLiteral("continued") } << QStringList { QStringLiteral("written by") };
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, translators);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);

        // Starts from the full environment, so the helper finds its libraries the way this test
        // does.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!translators.isEmpty()) {
            env.insert(QStringLiteral("HELPER_TRANSLATORS"), translators);
        }
        // Neither the helper's own codes, 0 and 3, nor the -1 of a crash, so a -2 in the failure
        // message means that the helper did not start or finish.
        int code = -2;
        const QString output = run(arguments, &code, env);
        // Compared before the texts, as a wrong exit code explains most missing output.
        QCOMPARE(code, exitCode);
        for (const QString &text : expected) {
            QVERIFY2(output.contains(text), qPrintable(output));
        }
        for (const QString &text : absent) {
            QVERIFY2(!output.contains(text), qPrintable(output));
        }
    }
};

// Runs every private slot as a test, feeding each from the slot with the same name plus "_data"
// where there is one. The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(AboutDataTest)
#include "aboutdatatest.moc"
