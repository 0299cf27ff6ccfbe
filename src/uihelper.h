// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

class QQuickItem;
class QWindow;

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

    /// The locale's short date format with two-digit years widened to four.
    Q_INVOKABLE static QString shortDateFormat();
    /// The same for the short date and time format.
    Q_INVOKABLE static QString shortDateTimeFormat();
    /// @p text between directional isolates, so nothing in it can reorder the text around it.
    Q_INVOKABLE static QString isolated(const QVariant &text);
    /// @p text with @p part isolated inside it, and the whole isolated as well.
    Q_INVOKABLE static QString isolatedWithin(const QVariant &text, const QVariant &part);
    /// A code list's display text (a disease, a vaccine type) in the user's language, in the
    /// context the code tables mark them with; an empty text stays empty.
    Q_INVOKABLE static QString valueSetText(const QVariant &text);
    /// The first key sequence of a standard key (QKeySequence::StandardKey), as menus show it.
    Q_INVOKABLE static QString shortcutText(int standardKey);
    /// Moves @p item before, or after, its sibling @p other in the order Tab follows (and drawing).
    Q_INVOKABLE static void stackBefore(QQuickItem *item, QQuickItem *other);
    Q_INVOKABLE static void stackAfter(QQuickItem *item, QQuickItem *other);
    /// Installs Qt's own translations (standard buttons, file dialogs) for the user's language.
    static void installQtTranslations();
    /// Hides the pop-ups a closed dialog's widgets left open (a file name's completion list).
    Q_INVOKABLE static void closeStrayPopups();
    /// Makes every dialog window shown no larger than @p window (a file dialog on a phone).
    Q_INVOKABLE static void fitDialogsInto(QWindow *window);
    /// Whether some font draws the regional-indicator letters of flags.
    Q_INVOKABLE static bool hasFlagFont();
    /// Whether a video capture device is attached, asked of the kernel so that Qt Multimedia
    /// is loaded only when the scan page is.
    Q_INVOKABLE static bool hasCamera();
};
