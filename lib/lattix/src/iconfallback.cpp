// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "iconfallback.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

namespace Lattix {

namespace {

const QString builtInTheme = QStringLiteral(":/icons/sanivo");

// Every icon name the theme and the themes it inherits hold, each folder read once: a desktop
// theme lists hundreds of folders, and asking for each name in each of them would take tens of
// thousands of calls at every start.
void collectNames(const QString &theme, const QStringList &searchPaths, QSet<QString> &visited, QSet<QString> &found)
{
    if (visited.contains(theme)) {
        return;
    }
    visited.insert(theme);
    QStringList parents;
    for (const QString &base : searchPaths) {
        const QString folder = base + QLatin1Char('/') + theme;
        const QString index = folder + QStringLiteral("/index.theme");
        if (!QFileInfo::exists(index)) {
            continue;
        }
        const QSettings settings(index, QSettings::IniFormat);
        const QStringList directories = settings.value(QStringLiteral("Icon Theme/Directories")).toStringList()
            + settings.value(QStringLiteral("Icon Theme/ScaledDirectories")).toStringList();
        for (const QString &directory : directories) {
            // Full-colour icons kept for old programs: tinted, as the documents draw icons, they
            // turn into blots.
            if (settings.value(directory + QStringLiteral("/Context")).toString() == QLatin1String("Legacy")) {
                continue;
            }
            QDirIterator files(folder + QLatin1Char('/') + directory, QDir::Files);
            while (files.hasNext()) {
                files.next();
                const QString file = files.fileName();
                for (const char *suffix : { ".svg", ".png", ".xpm" }) {
                    if (file.endsWith(QLatin1String(suffix))) {
                        found.insert(file.chopped(4));
                    }
                }
            }
        }
        parents += settings.value(QStringLiteral("Icon Theme/Inherits")).toStringList();
    }
    for (const QString &parent : qAsConst(parents)) {
        collectNames(parent.trimmed(), searchPaths, visited, found);
    }
}

} // namespace

QStringList missingIcons(const QString &theme, const QStringList &names, const QStringList &searchPaths)
{
    if (theme.isEmpty()) {
        return names;
    }
    QSet<QString> visited;
    QSet<QString> found;
    collectNames(theme, searchPaths, visited, found);
    collectNames(QStringLiteral("hicolor"), searchPaths, visited, found);
    QStringList missing;
    for (const QString &name : names) {
        if (!found.contains(name)) {
            missing.append(name);
        }
    }
    return missing;
}

void installIconFallback()
{
    const QDir icons(builtInTheme + QStringLiteral("/symbolic"));
    QStringList names = icons.entryList({ QStringLiteral("*.svg") }, QDir::Files);
    for (QString &name : names) {
        name.chop(4);
    }
    QStringList searchPaths = QIcon::themeSearchPaths();
    if (!searchPaths.contains(QStringLiteral(":/icons"))) {
        searchPaths.append(QStringLiteral(":/icons"));
        QIcon::setThemeSearchPaths(searchPaths);
    }
    const QString theme = QIcon::themeName();
    const QStringList missing = missingIcons(theme, names, searchPaths);
    if (missing.isEmpty()) {
        return;
    }
    if (theme.isEmpty() || missing.size() == names.size()) {
        QIcon::setThemeName(QStringLiteral("sanivo"));
        return;
    }

    // A theme of only the missing icons, inheriting the desktop's: Qt looks in it first and
    // finds there nothing the desktop's theme has.
    static QTemporaryDir overlay;
    if (!overlay.isValid()) {
        return;
    }
    const QString folder = overlay.filePath(QStringLiteral("sanivo-overlay"));
    QDir().mkpath(folder + QStringLiteral("/symbolic"));
    QFile index(folder + QStringLiteral("/index.theme"));
    if (!index.open(QIODevice::WriteOnly)) {
        return;
    }
    index.write("[Icon Theme]\nName=Sanivo overlay\nInherits=" + theme.toUtf8()
                + ",sanivo\nDirectories=symbolic\n\n[symbolic]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    index.close();
    for (const QString &name : missing) {
        QFile::copy(icons.filePath(name + QStringLiteral(".svg")),
                    folder + QStringLiteral("/symbolic/") + name + QStringLiteral(".svg"));
    }
    QIcon::setThemeSearchPaths(QStringList { overlay.path() } + searchPaths);
    QIcon::setThemeName(QStringLiteral("sanivo-overlay"));
}

} // namespace Lattix
