// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <orvoaboutdata.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Runs the standard options the way the program does; an exit code of 3 says
// that processCommandLine() returned.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    OrvoAboutData about(QStringLiteral("helper"), QStringLiteral("Helper"), QStringLiteral("1.2.3"),
                        QStringLiteral("A helper."), OrvoAboutLicense::GPL, QStringLiteral("© The helpers"), QString(),
                        QString(), QStringLiteral("bugs@example.org"));
    about.addAuthor(QStringLiteral("Ada Author"), QStringLiteral("Maintainer"), QStringLiteral("ada@example.org"));
    about.setTranslator(qEnvironmentVariable("HELPER_TRANSLATORS", QStringLiteral("Your names")),
                        qEnvironmentVariable("HELPER_TRANSLATOR_EMAILS", QStringLiteral("Your emails")));
    OrvoAboutData::setApplicationData(about);

    QCommandLineParser parser;
    about.setupCommandLine(&parser);
    parser.addOption(QCommandLineOption(QStringLiteral("testmode"), QStringLiteral("Show with test data")));
    parser.process(app);
    about.processCommandLine(&parser);
    std::puts("continued");
    return 3;
}
