#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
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
        /// An instance runs but did not answer in time; nothing was handed over.
        NoAnswer,
    };

    /// scope names the store; one instance runs per scope and user.
    explicit SingleInstance(const QString &scope, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the running instance or hands the files (taken as local paths) to it.
    Outcome start(const QStringList &files, bool temporary, int timeoutMs = 3000);

    /// Where the instance for scope listens; empty when there is no private folder for it.
    static QString socketPath(const QString &scope);

    /// Shows, raises and activates a window the user may have minimised or covered.
    static void raise(QWindow *window);

Q_SIGNALS:
    /// Emitted in the running instance for each request, in the order they came.
    void handedOver(const QStringList &files, bool temporary);

private:
    bool handOver(QLocalSocket &socket, const HandOver &request, QDeadlineTimer deadline);
    void listen(const QString &path);
    void accept();

    QString m_scope;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
