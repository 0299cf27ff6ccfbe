#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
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
constexpr char accepted = 0;
// A peer that stops halfway through must not keep its connection for ever.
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
    delete m_server;
    m_lock.reset();
}

QString SingleInstance::socketPath(const QString &scope)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime, true) && fits(socketPathIn(runtime, scope))) {
        return socketPathIn(runtime, scope);
    }
    const QString own = QDir::tempPath() + QStringLiteral("/sanivo-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    // Someone else's folder, or a link to one, is never used.
    if (isPrivateFolder(own, false) && fits(socketPathIn(own, scope))) {
        return socketPathIn(own, scope);
    }
    return QString();
}

SingleInstance::Outcome SingleInstance::start(const QStringList &files, bool temporary, int timeoutMs)
{
    const QString path = socketPath(m_scope);
    if (path.isEmpty()) {
        qCWarning(lcInstance) << "No private folder for the instance socket; this start runs on its own";
        return First;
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

    m_lock = std::make_unique<QLockFile>(path.chopped(int(qstrlen(".socket"))) + QStringLiteral(".lock"));
    // Stale only when its process is gone, however long the running instance has been up.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            return handOver(socket, request, deadline) ? HandedOver : NoAnswer;
        }
        if (m_lock->tryLock(0)) {
            listen(path);
            return First;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            qCWarning(lcInstance) << "Cannot take the instance lock; this start runs on its own";
            return First;
        }
        // Locked by a start that is not listening yet.
        if (deadline.hasExpired()) {
            return NoAnswer;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::handOver(QLocalSocket &socket, const HandOver &request, QDeadlineTimer timer)
{
    const auto waitFor = [&](qint64 bytes) {
        while (socket.bytesAvailable() < bytes) {
            if (timer.hasExpired() || !socket.waitForReadyRead(int(timer.remainingTime()))) {
                return false;
            }
        }
        return true;
    };

    const QByteArray greeting = HandOverProtocol::greeting();
    if (!waitFor(greeting.size())) {
        return false;
    }
    if (!peerIsUs(socket) || socket.read(greeting.size()) != greeting) {
        qCWarning(lcInstance) << "The running instance speaks another hand-over protocol";
        return false;
    }

    int sent = 0;
    do {
        HandOver part;
        part.files = request.files.mid(sent, HandOverProtocol::maxFiles);
        part.temporary = request.temporary;
        socket.write(HandOverProtocol::encode(part));
        while (socket.bytesToWrite() > 0) {
            if (timer.hasExpired() || !socket.waitForBytesWritten(int(timer.remainingTime()))) {
                return false;
            }
        }
        if (!waitFor(1)) {
            return false;
        }
        if (socket.read(1) != QByteArray(1, accepted)) {
            qCWarning(lcInstance) << "The running instance refused the files";
            return false;
        }
        sent += part.files.size();
    } while (sent < request.files.size());
    qCDebug(lcInstance) << "Handed over" << request.files.size() << "files";
    return true;
}

void SingleInstance::listen(const QString &path)
{
    // We hold the lock, so a socket left here is one of an instance that was killed.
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

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsUs(*socket)) {
            qCWarning(lcInstance) << "Refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(idleLimitMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            for (;;) {
                HandOver request;
                QString why;
                switch (HandOverProtocol::take(*buffer, &request, &why)) {
                case HandOverProtocol::Status::Incomplete:
                    return;
                case HandOverProtocol::Status::Malformed:
                    qCWarning(lcInstance).noquote() << "Dropped a malformed message from another start:" << why;
                    socket->abort();
                    socket->deleteLater();
                    return;
                case HandOverProtocol::Status::Complete:
                    socket->write(QByteArray(1, accepted));
                    socket->flush();
                    qCDebug(lcInstance) << "Took" << request.files.size() << "files from a later start";
                    // The answer leaves before the imports, which may take a while.
                    QTimer::singleShot(0, this,
                                       [this, request] { Q_EMIT handedOver(request.files, request.temporary); });
                    break;
                }
            }
        });
        socket->write(HandOverProtocol::greeting());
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
