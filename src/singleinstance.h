// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class OrvoConfigLock;
class QLocalServer;
class QLocalSocket;
class QWindow;

/// What a later start hands to the running instance: absolute paths, and whether they are temporary copies.
struct HandOver
{
    QStringList files;
    bool temporary = false;
};

// A connection opens with the server's greeting (magic and version). The client
// then sends requests: magic, version, the body's length (32 bits, big-endian)
// and the body: flags (bit 0: temporary), the number of paths (16 bits) and
// each path as its UTF-8 length (16 bits) and bytes. The server answers each
// request with one byte, 0 when it is taken.
namespace HandOverProtocol {
constexpr quint8 version = 1;
constexpr int maxFiles = 1000;
constexpr int maxPathBytes = 4096;
/// What the running instance takes at once; a start beyond it is refused.
constexpr int maxConnections = 8;
constexpr qint64 maxBufferedBytes = 8 * 1024 * 1024;

QByteArray greeting();
/// The request frame; files must be absolute and within the limits.
QByteArray encode(const HandOver &request);

enum class Status
{
    Incomplete,
    Malformed,
    Complete
};

/// Takes one request off the front of buffer; on Malformed, why says what is wrong.
Status take(QByteArray &buffer, HandOver *request, QString *why);
} // namespace HandOverProtocol

/// Keeps one running instance per store: the first start listens, later ones hand their files over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum Outcome
    {
        /// This process runs the window (also when no private socket could be made).
        First,
        /// The running instance took the files; this process ends.
        HandedOver,
        /// The running instance took the first accepted() files, then stopped answering; the others
        /// stay with this process.
        PartlyHandedOver,
        /// An instance runs but did not answer in time; nothing was handed over.
        NoAnswer,
    };

    /// scope is the store's file; one instance runs per store, holding the store's lock
    /// (OrvoConfigLock) for as long as it runs.
    explicit SingleInstance(const QString &scope, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the running instance or hands the files (taken as local paths) to it. timeoutMs is
    /// how long it waits for the running instance to answer each step, not for all of them.
    Outcome start(const QStringList &files, bool temporary, int timeoutMs = 3000);

    /// How many of the files the running instance took, and how many there were to hand over.
    int accepted() const { return m_accepted; }
    int requested() const { return m_requested; }

    /// Where the instance for scope listens: a private folder of ours in the runtime folder, or
    /// else in the cache folder; empty when there is none.
    static QString socketPath(const QString &scope);

    /// Shows, raises and activates a window the user may have minimised or covered.
    static void raise(QWindow *window);

Q_SIGNALS:
    /// Emitted in the running instance for each request, in the order they came.
    void handedOver(const QStringList &files, bool temporary);

private:
    struct Connection;

    Outcome handOver(QLocalSocket &socket, const HandOver &request, int timeoutMs);
    void listen(const QString &path);
    void accept();
    void receive(const std::shared_ptr<Connection> &connection);
    bool takeRequests(const std::shared_ptr<Connection> &connection);
    void drop(const std::shared_ptr<Connection> &connection);

    QString m_scope;
    std::unique_ptr<OrvoConfigLock> m_lock;
    QLocalServer *m_server = nullptr;
    std::vector<std::shared_ptr<Connection>> m_connections;
    qint64 m_buffered = 0;
    int m_accepted = 0;
    int m_requested = 0;
};
