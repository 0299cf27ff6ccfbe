// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "iconfallback.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSet>
#include <QTemporaryDir>

#include <dirent.h>

namespace Lattix {

namespace {

const QString builtInTheme = QStringLiteral(":/icons/sanivo");

// What the fallback needs of an index.theme: its folders, its parents and the folders of
// full-colour icons kept for old programs (tinted, as the documents draw icons, they turn into
// blots). Read in one pass: the index of a desktop theme lists hundreds of folders, and asking
// QSettings for each folder's context took several milliseconds at every start.
struct ThemeIndex
{
    QStringList directories;
    QStringList parents;
    QSet<QString> legacy;
};

QStringList listValue(const QString &value)
{
    QStringList items;
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString item = part.trimmed();
        if (!item.isEmpty()) {
            items.append(item);
        }
    }
    return items;
}

bool readIndex(const QString &path, ThemeIndex &index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Theme indexes have a few dozen KiB; more is not read.
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    QString group;
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (group == QLatin1String("Icon Theme")) {
            if (key == QLatin1String("Directories") || key == QLatin1String("ScaledDirectories")) {
                index.directories += listValue(value);
            } else if (key == QLatin1String("Inherits")) {
                index.parents += listValue(value);
            }
        } else if (key == QLatin1String("Context") && value == QLatin1String("Legacy")) {
            index.legacy.insert(group);
        }
    }
    return true;
}

// The names of the icon files in a folder; a folder that is not there costs one failed call.
void addIconNames(const QString &folder, QSet<QString> &found)
{
    const auto add = [&found](const QString &file) {
        for (const char *suffix : { ".svg", ".png", ".xpm" }) {
            if (file.endsWith(QLatin1String(suffix))) {
                found.insert(file.chopped(4));
            }
        }
    };
    if (folder.startsWith(QLatin1Char(':'))) {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString &file : files) {
            add(file);
        }
        return;
    }
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return;
    }
    while (const dirent *entry = readdir(dir)) {
        add(QFile::decodeName(entry->d_name));
    }
    closedir(dir);
}

// Every icon name the theme and the themes it inherits hold, each folder read once: asking for
// each name in each folder would take tens of thousands of calls at every start.
void collectNames(const QString &theme, const QStringList &searchPaths, QSet<QString> &visited, QSet<QString> &found)
{
    if (visited.contains(theme)) {
        return;
    }
    visited.insert(theme);
    QStringList parents;
    for (const QString &base : searchPaths) {
        const QString folder = base + QLatin1Char('/') + theme;
        ThemeIndex index;
        if (!readIndex(folder + QStringLiteral("/index.theme"), index)) {
            continue;
        }
        for (const QString &directory : qAsConst(index.directories)) {
            if (!index.legacy.contains(directory)) {
                addIconNames(folder + QLatin1Char('/') + directory, found);
            }
        }
        parents += index.parents;
    }
    for (const QString &parent : qAsConst(parents)) {
        collectNames(parent, searchPaths, visited, found);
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
