// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The trust files that ship with the program, their refreshed copies and the user's choice to switch some off.
namespace BuiltInTrust {
/// The folders the trust store reads, in order: the user's, the refreshed copies, the system's, the shipped one.
/// Empty when the default folders are off.
QStringList defaultFolders(const QString &userFolder);
/// Whether files of this (canonical) folder ship with the program or are its refreshed copies.
bool isBuiltInFolder(const QString &canonicalFolder);
/// Where refreshed copies of the shipped files go: a folder of its own in the user's trust folder.
QString updateFolder(const QString &userFolder);
/// A file of a built-in folder that is not read: a shipped file whose refreshed copy exists, or one switched off
/// (@p switchedOff then says so and it is still listed).
bool skipped(const QString &canonicalFolder, const QString &name, bool *switchedOff);
/// Whether the user switched this built-in file off (for schemes that look up their own files by name).
bool isSwitchedOff(const QString &canonicalFolder, const QString &name);
/// The "Snapshot:" date written at the top of a shipped file that has no time stamp of its own.
QDateTime snapshotDate(const QByteArray &content);
/// The publishers' signers that ship with the library (DER): of the EU national lists and of the SMART issuer
/// directory.
const QVector<QByteArray> &euListAnchors();
const QVector<QByteArray> &vciDirectoryAnchors();
} // namespace BuiltInTrust
