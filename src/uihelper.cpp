// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "uihelper.h"

#include <orvohealthcertificateclock.h>
#include <orvolocalizedstring.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLocale>
#include <QQuickItem>
#include <QRawFont>
#include <QRegularExpression>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Turns certificate fields into text that is fit to display, and answers questions about the
// platform that the user interface cannot settle by itself. Links are built only for addresses
// that pass the web check, which looks at the percent-decoded form, so an encoded quote (%22) or
// space (%20) is refused like a plain one. Text of unknown direction is wrapped in balanced
// Unicode isolates, and wrapping a part first and then the whole relies on that balance. The
// widget functions act on the application's current top-level windows, and the font search keeps
// its answer in a static.
bool UiHelper::isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return false;
    }
    // A quote or bracket in a certificate's URL is no honest link.
    const QString text = QUrl::fromPercentEncoding(url.toEncoded());
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c.isSpace();
    });
}

QString UiHelper::linkText(const QString &name, const QUrl &url)
{
    const QString escapedName = name.toHtmlEscaped();
    if (!isWebUrl(url)) {
        return escapedName;
    }
    // Fully encoded, so the attribute holds no quote or angle bracket; escaped once more for the &.
    const QString href = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)).toHtmlEscaped();
    return QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + escapedName + QStringLiteral("</a>");
}

QDateTime UiHelper::now()
{
    return OrvoHealthCertificateClock::currentDateTimeUtc();
}

namespace {
QString widenYears(QString format)
{
    // The lookarounds match exactly two y's: "dd.MM.yy" becomes "dd.MM.yyyy", while a format that
    // already has "yyyy" stays as it is.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}
} // namespace

QString UiHelper::shortDateFormat()
{
    return widenYears(QLocale().dateFormat(QLocale::ShortFormat));
}

QString UiHelper::shortDateTimeFormat()
{
    return widenYears(QLocale().dateTimeFormat(QLocale::ShortFormat));
}

QString UiHelper::isolated(const QVariant &value)
{
    // Fields a record lacks arrive as undefined.
    const QString text = value.toString();
    constexpr QChar firstStrongIsolate(0x2068);
    constexpr QChar popDirectionalIsolate(0x2069);
    if (text.isEmpty()) {
        return text;
    }
    QString result;
    result.reserve(text.size() + 2);
    result += firstStrongIsolate;
    // A pop without its own opener would end our isolate early; an opener left open would
    // outlive it. Embeddings and overrides end with the isolate by themselves.
    int open = 0;
    // For example, "a", U+2067, "b" leaves one opener open, so one pop closes it and a second
    // closes our own isolate. A leading U+2069 is dropped, because it would match our opener.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x2066 && u <= 0x2068) {
            ++open;
        } else if (u == 0x2069) {
            if (open == 0) {
                continue;
            }
            --open;
        }
        result += c;
    }
    result += QString(open, popDirectionalIsolate);
    result += popDirectionalIsolate;
    return result;
}

QString UiHelper::isolatedWithin(const QVariant &value, const QVariant &partValue)
{
    const QString text = value.toString();
    const QString part = partValue.toString();
    // An empty part would be found at position 0 and add a pointless pair of isolates, so it
    // counts as not found. Only the first occurrence is isolated.
    const int at = part.isEmpty() ? -1 : text.indexOf(part);
    if (at < 0) {
        return isolated(text);
    }
    // The inner isolate is balanced, so the outer call counts its opener up and its pop down again
    // and keeps both.
    return isolated(QString(text.left(at) + isolated(part) + text.mid(at + part.size())));
}

QString UiHelper::valueSetText(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? text : OrvoLocalizedString::translate("value set", text.toUtf8().constData());
}

QString UiHelper::shortcutText(int standardKey)
{
    return QKeySequence(QKeySequence::StandardKey(standardKey)).toString(QKeySequence::NativeText);
}

void UiHelper::stackBefore(QQuickItem *item, QQuickItem *other)
{
    // Qt Quick orders items only among siblings; with a null item or different parents the order
    // stays as it was.
    if (item && other && item->parentItem() == other->parentItem()) {
        item->stackBefore(other);
    }
}

void UiHelper::stackAfter(QQuickItem *item, QQuickItem *other)
{
    if (item && other && item->parentItem() == other->parentItem()) {
        item->stackAfter(other);
    }
}

void UiHelper::installQtTranslations()
{
    // The application object must exist by now: it owns the translator, which has to outlive this
    // call because installing it does not transfer ownership.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

void UiHelper::closeStrayPopups()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->isVisible() && widget->windowType() == Qt::Popup) {
            widget->hide();
        }
    }
}

void UiHelper::fitDialogsInto(QWindow *window)
{
    if (!window) {
        return;
    }
    // With a window of 360x720, a 600x400 dialog whose minimum is 500x300 gets the minimum 360x300
    // and ends up 360x400. The minimum has to shrink too, since it would otherwise win over the
    // smaller maximum.
    const QSize most = window->size();
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->isVisible() && widget->windowType() == Qt::Dialog) {
            widget->setMinimumSize(widget->minimumSize().boundedTo(most));
            widget->setMaximumSize(most);
            widget->resize(widget->size().boundedTo(most));
        }
    }
}

bool UiHelper::hasFlagFont()
{
    // Looked for once: the fonts do not change while the program runs.
    static const bool found = [] {
        const QStringList families = QFontDatabase().families();
        return std::any_of(families.cbegin(), families.cend(), [](const QString &family) {
            // One font must have both letters, as a flag is drawn from a pair; these two are the
            // regional indicators D and E.
            const QRawFont font = QRawFont::fromFont(QFont(family));
            return font.supportsCharacter(0x1F1E9U) && font.supportsCharacter(0x1F1EAU);
        });
    }();
    return found;
}

bool UiHelper::hasCamera()
{
    // Device nodes are listed only with QDir::System; a filter for plain files would miss them.
    const QStringList devices = QDir(QStringLiteral("/dev")).entryList({ QStringLiteral("video*") }, QDir::System);
    for (const QString &device : devices) {
        const QByteArray path = QFile::encodeName(QStringLiteral("/dev/") + device);
        // Opened without blocking, and closed on exec so that no child process inherits the
        // device. A node that cannot be opened, for lack of permission for instance, counts as no
        // camera.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        v4l2_capability capability = {};
        // One piece of hardware can have several nodes. When the driver sets V4L2_CAP_DEVICE_CAPS,
        // device_caps describes this node alone, while capabilities covers the whole device, so a
        // metadata node beside a camera is not taken for one. The structure is read only after the
        // query succeeded.
        const bool capture = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0
            && ((capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities)
                & V4L2_CAP_VIDEO_CAPTURE;
        ::close(fd);
        if (capture) {
            return true;
        }
    }
    return false;
}
