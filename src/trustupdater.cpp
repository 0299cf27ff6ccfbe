// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trustupdater.h"
#include "trustlistmodel.h"

#include <orvolocalizedstring.h>
#include <orvotrustlists.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <sys/stat.h>

using namespace OrvoTrustLists;

namespace {
// Downloads trust lists over HTTPS one source at a time and replaces the stored copies only with
// lists that pass the checks. update() starts a run and next() takes the source at m_current:
// fetch() delivers the list and, where a signature address is set, its signature, then
// sourceDone() checks and stores them. Success, nothing newer and failure alike advance m_current
// and return to next(), so one bad source does not stop the rest; finish() then reloads the
// library and reports. Whether a source has a signature address also decides which kind of list is
// expected from it.
Kind kindOf(const TrustUpdater::Source &source)
{
    return source.signatureUrl.isEmpty() ? WhoDidList : VciDirectory;
}

// What the store makes of the copy there is now: the refreshed one, else the shipped one.
QDateTime currentDate(const QString &fileName)
{
    // Only built-in entries count: a file of the same name that a user added has no say in whether
    // a download is newer. The result is an invalid date when nothing matches.
    const auto entries = list();
    for (const Entry &entry : entries) {
        if (entry.builtIn && QFileInfo(entry.path).fileName() == fileName) {
            return entry.date;
        }
    }
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The size is tested before anything is read. A missing, unreadable or oversized file gives
    // the same empty result as an empty one, so callers that must tell them apart check
    // separately.
    return file.size() <= TrustUpdater::maximumSize && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns an empty text on success, else the reason. QSaveFile writes to a temporary file and
// renames it on commit(), so a failure on the way leaves the previous file untouched.
QString writeAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return file.errorString();
    }
    // Set before commit(), so the file already has owner-only access when it appears under its
    // final name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}
} // namespace

QVector<TrustUpdater::Source> TrustUpdater::defaultSources()
{
    // Sources are fetched in this order. The second has no signature address, so it is handled as
    // a WHO list and no signature is fetched for it.
    return {
        { QStringLiteral("vci"), QStringLiteral("vci_snapshot.json"),
          QUrl(QStringLiteral(
              "https://raw.githubusercontent.com/the-commons-project/vci-directory/main/logs/vci_snapshot.json")),
          QUrl(QStringLiteral(
              "https://raw.githubusercontent.com/the-commons-project/vci-directory/main/logs/vci_snapshot.sig")) },
        { QStringLiteral("who"),
          QStringLiteral("who-did.json"),
          QUrl(QStringLiteral("https://tng-cdn.who.int/v2/trustlist/did.json")),
          {} },
    };
}

TrustUpdater::TrustUpdater(QObject *parent)
    : QObject(parent)
    , m_sources(defaultSources())
{ }

TrustUpdater::~TrustUpdater() = default;

void TrustUpdater::readSettings(const QSettings &settings)
{
    for (Source &source : m_sources) {
        const QString prefix = QStringLiteral("TrustUpdate/") + source.key;
        // The key is built from the source's own, for example "TrustUpdate/vciUrl". Without such a
        // setting the present address stays.
        source.url = QUrl(settings.value(prefix + QStringLiteral("Url"), source.url.toString()).toString());
        if (!source.signatureUrl.isEmpty()) {
            source.signatureUrl = QUrl(
                settings.value(prefix + QStringLiteral("SignatureUrl"), source.signatureUrl.toString()).toString());
        }
    }
    const int timeout = settings.value(QStringLiteral("TrustUpdate/timeoutMs"), m_timeoutMs).toInt();
    // Text that is not a number reads as 0 and is ignored like zero or a negative value, so the
    // earlier timeout stays.
    if (timeout > 0) {
        m_timeoutMs = timeout;
    }
}

void TrustUpdater::setSources(const QVector<Source> &sources)
{
    m_sources = sources;
}

QVector<TrustUpdater::Source> TrustUpdater::sources() const
{
    return m_sources;
}

void TrustUpdater::setTimeout(int milliseconds)
{
    m_timeoutMs = milliseconds;
}

bool TrustUpdater::running() const
{
    // m_current is both the index of the source in work and the running flag; finish() sets it to
    // -1.
    return m_current >= 0;
}

QString TrustUpdater::message() const
{
    return m_message;
}

void TrustUpdater::setMessage(const QString &message)
{
    if (m_message != message) {
        m_message = message;
        Q_EMIT messageChanged();
    }
}

void TrustUpdater::update()
{
    // A call during a run is ignored, since the counters and m_current belong to that run.
    if (running()) {
        return;
    }
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
    }
    // The state is reset before runningChanged is emitted, so that listeners already find
    // running() true.
    m_current = 0;
    m_signers = 0;
    m_replaced = 0;
    m_failures.clear();
    Q_EMIT runningChanged();
    next();
}

void TrustUpdater::next()
{
    // Also ends a run that has no sources at all.
    if (m_current >= m_sources.size()) {
        finish();
        return;
    }
    // A copy, because the callbacks below capture it and run long after this function has
    // returned.
    const Source source = m_sources.at(m_current);
    const QString name = trustKindText(kindOf(source));
    setMessage(i18nc("a trust list is being fetched", "Fetching %1…", name));
    fetch(source.url, [this, source](const QByteArray &content, const QString &error) {
        if (!error.isEmpty()) {
            fail(source, error);
            return;
        }
        if (source.signatureUrl.isEmpty()) {
            sourceDone(source, content, {});
            return;
        }
        // The signature is requested only once the list has arrived; the list's bytes wait in the
        // capture until both can be checked together.
        fetch(source.signatureUrl, [this, source, content](const QByteArray &signature, const QString &error) {
            if (!error.isEmpty()) {
                fail(source, error);
            } else {
                sourceDone(source, content, signature);
            }
        });
    });
}

// Calls done once with either the content or an error text. Needs m_network, which update()
// creates before the first source is taken.
void TrustUpdater::fetch(const QUrl &url, std::function<void(const QByteArray &, const QString &)> done)
{
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Deferred to the event loop, so that done does not run inside fetch() and a refused
        // address behaves like any other failed download.
        QTimer::singleShot(0, this, [done] { done({}, i18n("not a secure (HTTPS) address")); });
        return;
    }
    QNetworkRequest request(url);
    // Redirects are followed only on the publisher's own host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The bytes as published: what the signature covers and what the bounds count, never inflated here.
    request.setRawHeader("Accept-Encoding", "identity");
    // Cookies are neither sent nor stored.
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_network->get(request);
    // Shared between the handlers below, which outlive this call.
    auto reason = std::make_shared<QString>();
    auto body = std::make_shared<QByteArray>();
    auto abort = [reply, reason](const QString &why) {
        // The first reason wins. It must be stored before abort(), because abort() emits finished,
        // whose handler reads it.
        if (reason->isEmpty()) {
            *reason = why;
        }
        reply->abort();
    };
    // A child of the reply, so it ends with it. It is not restarted when data arrives and thus
    // limits the whole download of one address, redirects included.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [abort, this] {
        // Whole seconds, at least one: 2500 ms is reported as 2 and 500 ms as 1.
        abort(i18np("no answer within %1 second", "no answer within %1 seconds", qMax(1, m_timeoutMs / 1000)));
    });
    timer->start(m_timeoutMs);
    // Under the policy set above, Qt waits at each redirect until redirectAllowed() is emitted.
    // The target is compared with the address first asked for, not with the previous hop.
    connect(reply, &QNetworkReply::redirected, reply, [reply, url, abort](const QUrl &target) {
        if (target.scheme() == QLatin1String("https") && target.host() == url.host() && target.port() == url.port()) {
            Q_EMIT reply->redirectAllowed();
        } else {
            abort(i18n("redirected to another host (%1)", target.host()));
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, abort] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Refuses a list announced as too large before its body is read. Without a length header,
        // the count in the readyRead handler applies.
        if (known && length > maximumSize) {
            abort(i18n("larger than %1 MiB", int(maximumSize / (1024 * 1024))));
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, abort] {
        // Counts what is kept plus what is waiting before appending it, so a server that announces
        // no length, or a wrong one, is stopped here too.
        if (body->size() + reply->bytesAvailable() > maximumSize) {
            abort(i18n("larger than %1 MiB", int(maximumSize / (1024 * 1024))));
            return;
        }
        body->append(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [reply, body, reason, done] {
        // Deleted later, because the reply is still emitting its signal.
        reply->deleteLater();
        QString error = *reason;
        if (error.isEmpty() && reply->error() == QNetworkReply::NoError) {
            // Picks up bytes that came after the last readyRead.
            body->append(reply->readAll());
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            // With 5000 bytes announced and 4200 received, the list is rejected instead of being
            // passed on incomplete. The comparison works because no compressed transfer was asked
            // for.
            if (known && length != body->size()) {
                error = i18n("the download was cut short");
            }
        } else if (error.isEmpty()) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            switch (reply->error()) {
            case QNetworkReply::SslHandshakeFailedError:
                error = i18n("the secure connection failed: %1", reply->errorString());
                break;
            case QNetworkReply::RemoteHostClosedError:
                error = i18n("the download was cut short");
                break;
            case QNetworkReply::ConnectionRefusedError:
            case QNetworkReply::HostNotFoundError:
            case QNetworkReply::TemporaryNetworkFailureError:
            case QNetworkReply::NetworkSessionFailedError:
            case QNetworkReply::UnknownNetworkError:
                error = i18n("the server cannot be reached (no network?)");
                break;
            case QNetworkReply::TooManyRedirectsError:
                error = i18n("too many redirects");
                break;
            default:
                // The status is 0 when no HTTP answer came; otherwise an answer such as 404 is
                // named by its number.
                error = status > 0 ? i18n("the server answered %1", status) : reply->errorString();
            }
        }
        done(error.isEmpty() ? *body : QByteArray(), error);
    });
}

void TrustUpdater::sourceDone(const Source &source, const QByteArray &content, const QByteArray &signature)
{
    // The signature is checked over the bytes as received, before they are parsed or written.
    if (!source.signatureUrl.isEmpty() && !verifiesVciSnapshot(content, signature)) {
        fail(source, i18n("its signature does not verify"));
        return;
    }
    const Entry inspected = inspect(content);
    // A readable file is not enough: it must be of the source's kind, usable by the library's
    // rules and hold at least one signer, or it could replace a working list with an empty one.
    if (inspected.kind != kindOf(source) || !inspected.used() || inspected.signers == 0) {
        fail(source, i18n("not a trust list of the expected kind"));
        return;
    }
    const QString folder = updateFolder();
    const QDir dir(folder);
    // Without a valid date here, the download counts as newer at once. Between two dates only a
    // later one does: 1 March against 1 March is no update, 2 March is.
    const QDateTime current = currentDate(source.fileName);
    // A list without a time stamp of its own is newer when it differs from the copy fetched before.
    const bool newer = !current.isValid()
        || (inspected.date.isValid() ? inspected.date > current : readAll(dir.filePath(source.fileName)) != content);
    if (!newer) {
        // Not newer than what is there: nothing to replace.
        ++m_current;
        // Neither a failure nor a replacement is counted, which lets finish() report that the
        // lists are up to date.
        next();
        return;
    }
    if (!QDir().mkpath(folder)) {
        fail(source, i18n("the folder %1 cannot be made", folder));
        return;
    }
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    QString error;
    // For "vci_snapshot.json" this gives "vci_snapshot.sig" in the same folder.
    const QString signaturePath = dir.filePath(QFileInfo(source.fileName).completeBaseName() + QStringLiteral(".sig"));
    // Kept apart from the old bytes, because readAll() also returns nothing for a file that exists
    // but cannot be read.
    const bool hadSignature = QFileInfo::exists(signaturePath);
    const QByteArray oldSignature = readAll(signaturePath);
    if (!source.signatureUrl.isEmpty()) {
        // Written before the list; if this fails, the list is not touched and the old pair stays.
        error = writeAtomically(signaturePath, signature);
    }
    if (error.isEmpty()) {
        error = writeAtomically(dir.filePath(source.fileName), content);
        // The copy there keeps the signature that covers it.
        if (!error.isEmpty() && !source.signatureUrl.isEmpty()) {
            if (hadSignature) {
                writeAtomically(signaturePath, oldSignature);
            } else {
                QFile::remove(signaturePath);
            }
        }
    }
    if (!error.isEmpty()) {
        fail(source, i18n("cannot be written: %1", error));
        return;
    }
    // Only lists replaced in this run add to the signer count shown at the end.
    m_signers += inspected.signers;
    ++m_replaced;
    ++m_current;
    next();
}

void TrustUpdater::fail(const Source &source, const QString &reason)
{
    m_failures.append(i18nc("trust list, why it was not updated", "%1: %2", trustKindText(kindOf(source)), reason));
    // The failure is noted and the run goes on with the next source.
    ++m_current;
    next();
}

void TrustUpdater::finish()
{
    // Cleared first, so that running() is already false when the signals below are emitted.
    m_current = -1;
    // The library must read the new files before finished is emitted, since listeners list the
    // entries again in response.
    if (m_replaced > 0) {
        reload();
    }
    QStringList lines;
    if (m_replaced > 0) {
        lines.append(i18np("Trust lists updated: %1 signer", "Trust lists updated: %1 signers", m_signers));
    }
    if (!m_failures.isEmpty()) {
        // The wording depends on whether another list was replaced. With one list of 120 signers
        // updated and one failed, the message has two lines, the count and then "Not updated:"
        // with the reason.
        lines.append(m_replaced > 0 ? i18n("Not updated: %1", m_failures.join(QStringLiteral("; ")))
                                    : i18n("Trust lists not updated: %1", m_failures.join(QStringLiteral("; "))));
    }
    if (lines.isEmpty()) {
        lines.append(i18n("Trust lists are up to date."));
    }
    setMessage(lines.join(QLatin1Char('\n')));
    Q_EMIT runningChanged();
    // The two values are independent: one list replaced and another failed gives false and true.
    Q_EMIT finished(m_failures.isEmpty(), m_replaced > 0);
}
