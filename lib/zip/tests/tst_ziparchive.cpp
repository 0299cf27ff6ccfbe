// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ziparchive.h"

#include <QDateTime>

#include <cstdio>

// No application object on purpose: a benchmark or a program of a library's user has none, and the
// module is found beside it all the same.
int main()
{
    QString error;
    const Zip::Module *module = Zip::module(&error);
    if (!module) {
        std::fprintf(stderr, "FAIL: no zip module: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray zip = module->write({ { QStringLiteral("a.txt"), QByteArray("hello") } },
                                         QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    const std::unique_ptr<Zip::Reader> reader = module->open(zip);
    QByteArray content;
    if (!reader || reader->entryCount() != 1 || !reader->read(QStringLiteral("a.txt"), 5, &content)
        || content != "hello") {
        std::fprintf(stderr, "FAIL: the entry written is not read back\n");
        return 1;
    }
    if (reader->read(QStringLiteral("a.txt"), 4, &content) || reader->read(QStringLiteral("b.txt"), 5, &content)) {
        std::fprintf(stderr, "FAIL: an entry over its limit, or a missing one, is read\n");
        return 1;
    }
    std::printf("PASS: the module found without an application object\n");
    return 0;
}
