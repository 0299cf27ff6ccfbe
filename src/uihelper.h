#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

// What the documents need beyond bindings: safe rich text from certificate
// fields, and the time rows are judged against. Published as the Qt Quick
// singleton UiHelper.
class UiHelper : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// True for http and https URLs with a host and no quote, bracket or space: the only ones shown as links.
    Q_INVOKABLE static bool isWebUrl(const QUrl &url);
    /// Rich text: an anchor around the escaped @p name for a web URL, else the escaped name alone.
    Q_INVOKABLE static QString linkText(const QString &name, const QUrl &url);
    /// @p text with &, <, > and " as entities, for labels that render markup.
    Q_INVOKABLE static QString escaped(const QString &text) { return text.toHtmlEscaped(); }
    /// Now, from the certificate library's clock, so tests can fix it.
    Q_INVOKABLE static QDateTime now();
};
