// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "singleinstance.h"

#include <orvoconfig.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtEndian>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "sanivo.instance", QtInfoMsg)

namespace {
const QByteArray magic = QByteArrayLiteral("SNVI");
constexpr int headerSize = 4 + 1 + 4;
constexpr int bodyHeaderSize = 1 + 2;
constexpr quint32 maxBodySize = bodyHeaderSize + HandOverProtocol::maxFiles * (2 + HandOverProtocol::maxPathBytes);
constexpr quint8 temporaryFlag = 0x01;
constexpr char acceptedAnswer = 0;
// A peer that stops halfway through must not keep its connection for ever; one that goes on
// sending (a long list, request by request) keeps it.
constexpr int idleLimitMs = 10000;

// Room for the "-XXXXXX/s" that the server binds to before it renames the socket into place.
constexpr int maxSocketPathBytes = int(sizeof(sockaddr_un::sun_path)) - 16;

bool isPrivateFolder(const QString &path, bool followLinks)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString socketPathIn(const QString &folder, const QString &scope)
{
    const QByteArray hash = QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return folder + QStringLiteral("/sanivo-") + QString::fromLatin1(hash) + QStringLiteral(".socket");
}

// Our own folder inside base, made for us alone; empty when base is not ours or the
// folder is someone else's (or a link).
QString privateFolderIn(const QString &base)
{
    struct stat info = {};
    if (base.isEmpty() || ::stat(QFile::encodeName(base).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid()) {
        return QString();
    }
    // Not "sanivo": the cache folder of that name is Qt's, made open to others.
    const QString folder = base + QStringLiteral("/sanivo-instance");
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder, false) ? folder : QString();
}

bool fits(const QString &socketPath)
{
    return QFile::encodeName(socketPath).size() <= maxSocketPathBytes;
}

bool peerIsUs(const QLocalSocket &socket)
{
#ifdef SO_PEERCRED
    ucred peer = {};
    socklen_t size = sizeof(peer);
    const int fd = int(socket.socketDescriptor());
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer)
        && peer.uid == ::getuid();
#else
    Q_UNUSED(socket)
    return true; // the folder's permissions alone keep others out
#endif
}

// Whether the peer has closed its end: nothing more to read and the end of the stream.
bool peerHasLeft(const QLocalSocket &socket)
{
    if (socket.state() != QLocalSocket::ConnectedState) {
        return true;
    }
    char byte = 0;
    return ::recv(int(socket.socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

HandOverProtocol::Status malformed(QString *why, const QString &text)
{
    if (why) {
        *why = text;
    }
    return HandOverProtocol::Status::Malformed;
}
} // namespace

QByteArray HandOverProtocol::greeting()
{
    return magic + char(version);
}

QByteArray HandOverProtocol::encode(const HandOver &request)
{
    QByteArray body;
    body.append(char(request.temporary ? temporaryFlag : 0));
    char number[4];
    qToBigEndian<quint16>(quint16(request.files.size()), number);
    body.append(number, 2);
    for (const QString &file : request.files) {
        const QByteArray path = file.toUtf8();
        qToBigEndian<quint16>(quint16(path.size()), number);
        body.append(number, 2);
        body.append(path);
    }
    QByteArray frame = magic + char(version);
    qToBigEndian<quint32>(quint32(body.size()), number);
    frame.append(number, 4);
    return frame + body;
}

HandOverProtocol::Status HandOverProtocol::take(QByteArray &buffer, HandOver *request, QString *why)
{
    // Garbage is refused at its first bytes rather than buffered up to the size limit.
    if (!buffer.startsWith(magic.left(qMin(buffer.size(), magic.size())))) {
        return malformed(why, QStringLiteral("not a hand-over message"));
    }
    if (buffer.size() < headerSize) {
        return Status::Incomplete;
    }
    if (quint8(buffer.at(4)) != version) {
        return malformed(why, QStringLiteral("unknown version %1").arg(quint8(buffer.at(4))));
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + 5);
    if (length > maxBodySize) {
        return malformed(why, QStringLiteral("%1 bytes are too long").arg(length));
    }
    if (quint32(buffer.size() - headerSize) < length) {
        return Status::Incomplete;
    }
    const QByteArray body = buffer.mid(headerSize, int(length));
    buffer.remove(0, headerSize + int(length));

    if (body.size() < bodyHeaderSize) {
        return malformed(why, QStringLiteral("truncated"));
    }
    const quint8 flags = quint8(body.at(0));
    if (flags & ~temporaryFlag) {
        return malformed(why, QStringLiteral("unknown flags"));
    }
    const int count = qFromBigEndian<quint16>(body.constData() + 1);
    if (count > maxFiles) {
        return malformed(why, QStringLiteral("%1 paths are too many").arg(count));
    }
    HandOver result;
    result.temporary = flags & temporaryFlag;
    int pos = bodyHeaderSize;
    for (int i = 0; i < count; ++i) {
        if (body.size() - pos < 2) {
            return malformed(why, QStringLiteral("truncated"));
        }
        const int size = qFromBigEndian<quint16>(body.constData() + pos);
        pos += 2;
        if (size == 0 || size > maxPathBytes) {
            return malformed(why, QStringLiteral("a path of %1 bytes").arg(size));
        }
        if (body.size() - pos < size) {
            return malformed(why, QStringLiteral("truncated"));
        }
        const QByteArray bytes = body.mid(pos, size);
        pos += size;
        const QString path = QString::fromUtf8(bytes);
        if (path.toUtf8() != bytes) {
            return malformed(why, QStringLiteral("a path that is not UTF-8"));
        }
        if (bytes.contains('\0') || !QDir::isAbsolutePath(path)) {
            return malformed(why, QStringLiteral("a path that is not an absolute local path"));
        }
        result.files.append(path);
    }
    if (pos != body.size()) {
        return malformed(why, QStringLiteral("trailing bytes"));
    }
    if (request) {
        *request = result;
    }
    return Status::Complete;
}

SingleInstance::SingleInstance(const QString &scope, QObject *parent)
    : QObject(parent)
    , m_scope(scope)
{ }

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so it never removes the socket of an instance that follows.
    m_connections.clear();
    delete m_server;
    m_lock.reset();
}

QString SingleInstance::socketPath(const QString &scope)
{
    // Never a shared temporary folder, where another user could be first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime, true)) {
        const QString folder = privateFolderIn(runtime);
        if (!folder.isEmpty() && fits(socketPathIn(folder, scope))) {
            return socketPathIn(folder, scope);
        }
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        QDir().mkpath(cache);
    }
    const QString folder = privateFolderIn(cache);
    if (!folder.isEmpty() && fits(socketPathIn(folder, scope))) {
        return socketPathIn(folder, scope);
    }
    return QString();
}

SingleInstance::Outcome SingleInstance::start(const QStringList &files, bool temporary, int timeoutMs)
{
    const QString path = socketPath(m_scope);
    if (path.isEmpty()) {
        qCWarning(lcInstance) << "No private folder for the instance socket; later starts cannot reach this one";
    }

    HandOver request;
    request.temporary = temporary;
    for (const QString &file : files) {
        const QString absolute = QFileInfo(file).absoluteFilePath();
        const int size = absolute.toUtf8().size();
        if (size == 0 || size > HandOverProtocol::maxPathBytes) {
            qCWarning(lcInstance) << "Not handed over, not a usable path:" << file;
            continue;
        }
        request.files.append(absolute);
    }
    m_requested = request.files.size();
    m_accepted = 0;

    // The store's own lock, held for as long as this process runs (the kernel lets go of it
    // when the process ends, however it ends): whoever holds it runs the window on the store.
    m_lock = std::make_unique<OrvoConfigLock>(m_scope);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (!path.isEmpty()) {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
                return handOver(socket, request, timeoutMs);
            }
        }
        if (m_lock->lock()) {
            if (!path.isEmpty()) {
                listen(path);
            }
            return First;
        }
        if (!m_lock->heldElsewhere()) {
            // Nothing can be stored; its writes fail and say so. It still listens, so that later
            // starts come to this window instead of opening their own.
            qCWarning(lcInstance).noquote()
                << "Cannot take the store's lock, nothing can be stored:" << m_lock->errorString();
            if (!path.isEmpty()) {
                listen(path);
            }
            return First;
        }
        // Held by a start not listening yet, or by one this start cannot reach: it never
        // runs a second window on the same store.
        if (deadline.hasExpired()) {
            return NoAnswer;
        }
        QThread::msleep(50);
    }
}

SingleInstance::Outcome SingleInstance::handOver(QLocalSocket &socket, const HandOver &request, int timeoutMs)
{
    // A window storing a long list answers late but answers: each step has its own deadline.
    QDeadlineTimer timer(timeoutMs);
    const auto waitFor = [&](qint64 bytes) {
        while (socket.bytesAvailable() < bytes) {
            if (timer.hasExpired() || !socket.waitForReadyRead(int(timer.remainingTime()))) {
                return false;
            }
        }
        return true;
    };
    const auto outcome = [this] {
        if (m_accepted == m_requested) {
            return HandedOver;
        }
        qCWarning(lcInstance) << "The running instance took" << m_accepted << "of" << m_requested << "files";
        return m_accepted > 0 ? PartlyHandedOver : NoAnswer;
    };

    const QByteArray greeting = HandOverProtocol::greeting();
    if (!waitFor(greeting.size())) {
        return NoAnswer;
    }
    if (!peerIsUs(socket) || socket.read(greeting.size()) != greeting) {
        qCWarning(lcInstance) << "The running instance speaks another hand-over protocol";
        return NoAnswer;
    }

    int sent = 0;
    do {
        HandOver part;
        part.files = request.files.mid(sent, HandOverProtocol::maxFiles);
        part.temporary = request.temporary;
        timer.setRemainingTime(timeoutMs);
        socket.write(HandOverProtocol::encode(part));
        while (socket.bytesToWrite() > 0) {
            if (timer.hasExpired() || !socket.waitForBytesWritten(int(timer.remainingTime()))) {
                // Closing tells the running instance not to take a request it has not answered.
                socket.abort();
                return outcome();
            }
        }
        if (!waitFor(1)) {
            socket.abort();
            return outcome();
        }
        if (socket.read(1) != QByteArray(1, acceptedAnswer)) {
            qCWarning(lcInstance) << "The running instance refused the files";
            return outcome();
        }
        sent += part.files.size();
        m_accepted = sent;
    } while (sent < request.files.size());
    qCDebug(lcInstance) << "Handed over" << request.files.size() << "files";
    return HandedOver;
}

void SingleInstance::listen(const QString &path)
{
    // No instance answered on it just now, so a socket left here is one of an instance that was killed.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Without a socket the lock is still kept: later starts then fail openly instead of
    // running a second window on the same store.
    if (!m_server->listen(path)) {
        qCWarning(lcInstance) << "Cannot listen for later starts:" << m_server->errorString();
    }
}

struct SingleInstance::Connection
{
    QLocalSocket *socket = nullptr;
    QTimer *idle = nullptr;
    QByteArray buffer;

    ~Connection()
    {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
};

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsUs(*socket)) {
            qCWarning(lcInstance) << "Refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Only so much at once: many starts, or one that sends without end, wait their turn.
        if (int(m_connections.size()) >= HandOverProtocol::maxConnections
            || m_buffered >= HandOverProtocol::maxBufferedBytes) {
            qCWarning(lcInstance) << "Refused a connection: busy with" << m_connections.size() << "others";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        // What is not read yet stays with the sender, not in this process.
        socket->setReadBufferSize(64 * 1024);
        m_connections.push_back(connection);
        const std::weak_ptr<Connection> weak = connection;
        connect(socket, &QLocalSocket::disconnected, this, [this, weak] {
            if (const auto c = weak.lock()) {
                drop(c);
            }
        });
        connection->idle = new QTimer(socket);
        connection->idle->setSingleShot(true);
        connect(connection->idle, &QTimer::timeout, this, [this, weak] {
            if (const auto c = weak.lock()) {
                drop(c);
            }
        });
        connection->idle->start(idleLimitMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, weak] {
            if (const auto c = weak.lock()) {
                receive(c);
            }
        });
        socket->write(HandOverProtocol::greeting());
    }
}

void SingleInstance::receive(const std::shared_ptr<Connection> &connection)
{
    QLocalSocket *socket = connection->socket;
    connection->idle->start(idleLimitMs);
    while (socket->bytesAvailable() > 0 && m_buffered < HandOverProtocol::maxBufferedBytes) {
        const QByteArray data
            = socket->read(qMin(socket->bytesAvailable(), HandOverProtocol::maxBufferedBytes - m_buffered));
        connection->buffer.append(data);
        m_buffered += data.size();
        if (!takeRequests(connection)) {
            return;
        }
    }
}

bool SingleInstance::takeRequests(const std::shared_ptr<Connection> &connection)
{
    QLocalSocket *socket = connection->socket;
    for (;;) {
        HandOver request;
        QString why;
        const int before = connection->buffer.size();
        const HandOverProtocol::Status status = HandOverProtocol::take(connection->buffer, &request, &why);
        m_buffered -= before - connection->buffer.size();
        switch (status) {
        case HandOverProtocol::Status::Incomplete:
            return true;
        case HandOverProtocol::Status::Malformed:
            qCWarning(lcInstance).noquote() << "Dropped a malformed message from another start:" << why;
            drop(connection);
            return false;
        case HandOverProtocol::Status::Complete:
            // A start that gave up waiting has closed its end and keeps its files: they are not
            // ours to import (or, if temporary, to delete).
            if (peerHasLeft(*socket)) {
                qCWarning(lcInstance) << "Left" << request.files.size()
                                      << "files to a later start that stopped waiting for the answer";
                drop(connection);
                return false;
            }
            socket->write(QByteArray(1, acceptedAnswer));
            socket->flush();
            qCDebug(lcInstance) << "Took" << request.files.size() << "files from a later start";
            // The answer leaves before the imports, which may take a while.
            QTimer::singleShot(0, this, [this, request] { Q_EMIT handedOver(request.files, request.temporary); });
            break;
        }
    }
}

void SingleInstance::drop(const std::shared_ptr<Connection> &connection)
{
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it == m_connections.end()) {
        return;
    }
    m_buffered -= connection->buffer.size();
    m_connections.erase(it);
    // Room again for whoever waits with bytes not read.
    const auto waiting = m_connections;
    for (const auto &other : waiting) {
        if (other->socket->bytesAvailable() > 0) {
            receive(other);
        }
    }
}

void SingleInstance::raise(QWindow *window)
{
    if (!window) {
        return;
    }
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
    qCDebug(lcInstance) << "Raised the window";
}
