// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The text form of a configuration file:
//
//   [Group name]
//   key=item one,item two
//
// Values are kept encoded (as the UTF-8 bytes of the file) in memory and
// decoded on reading, so a file costs little more than its own size and a
// write copies them as they are. Escapes: \\ \, \= \[ \] \n \r \t, \s for a
// blank at either edge, \xHH and \uHHHH for other characters that would not
// survive a text line, and \e for the one empty item of a list.
namespace OrvoConfigFormat {

using Entries = QMap<QString, QByteArray>;
using Groups = QMap<QString, Entries>;

struct ParseResult
{
    Groups groups;
    /// Some of the text could not be read as written; what could is in groups.
    bool damaged = false;
};

ParseResult parse(const QByteArray &data);
QByteArray serialize(const Groups &groups);

QByteArray encodeList(const QStringList &list);
/// Lenient: a broken escape is kept as it stands and clears ok. Expects valid UTF-8, as parse() and
/// encodeList() give.
QStringList decodeList(const QByteArray &encoded, bool *ok = nullptr);

/// Groups and entries a file may hold before the rest is ignored as damage.
constexpr int maximumEntries = 100000;

} // namespace OrvoConfigFormat
