// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

// Fetches fresh copies of the shipped trust lists over HTTPS, only when asked. Each copy is bounded in size and
// time, checked (the SMART directory snapshot against its pinned certificate, the WHO list for coming from its
// publisher's host), and written atomically into the user's trust folder when it is newer than what is there.
// Nothing is sent but the requests for the lists.
class TrustUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    struct Source
    {
        /// Its name in sanivo.conf ("TrustUpdate/<key>Url", "TrustUpdate/<key>SignatureUrl").
        QString key;
        /// The file it replaces, shipped and in the user's trust folder.
        QString fileName;
        QUrl url;
        /// A detached signature that must verify against the pinned certificate; empty for none.
        QUrl signatureUrl;
    };

    static constexpr qint64 maximumSize = 32 * 1024 * 1024;
    static constexpr int defaultTimeoutMs = 60 * 1000;

    static QVector<Source> defaultSources();

    explicit TrustUpdater(QObject *parent = nullptr);
    ~TrustUpdater() override;

    /// The sources and the time bound as sanivo.conf gives them (each falls back to the table).
    void readSettings(const QSettings &settings);
    void setSources(const QVector<Source> &sources);
    QVector<Source> sources() const;
    void setTimeout(int milliseconds);

    bool running() const;
    QString message() const;

    /// Fetches every source in turn; finished() follows, with the message set.
    Q_INVOKABLE void update();

Q_SIGNALS:
    void runningChanged();
    void messageChanged();
    /// @p ok when no source failed; @p changed when a file was replaced.
    void finished(bool ok, bool changed);

private:
    struct Download;
    void next();
    void fetch(const QUrl &url, std::function<void(const QByteArray &, const QString &)> done);
    void sourceDone(const Source &source, const QByteArray &content, const QByteArray &signature);
    void fail(const Source &source, const QString &reason);
    void finish();
    void setMessage(const QString &message);

    QVector<Source> m_sources;
    int m_timeoutMs = defaultTimeoutMs;
    std::unique_ptr<QNetworkAccessManager> m_network;
    int m_current = -1;
    int m_signers = 0;
    int m_replaced = 0;
    QStringList m_failures;
    QString m_message;
};
