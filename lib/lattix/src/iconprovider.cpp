// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "iconprovider.h"

#include <QIcon>
#include <QPainter>

namespace Lattix {

// Draws theme icons for Qt Quick by name: url() turns the name go-home into a URL with scheme
// image, host lattix-icon and path /go-home, and requestImage() paints that icon. The id serves as
// the URL's host, which QUrl lowercases, so it must stay lower case.
const QString IconProvider::id = QStringLiteral("lattix-icon");

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QImage IconProvider::requestImage(const QString &name, QSize *size, const QSize &requestedSize)
{
    const QIcon icon = QIcon::fromTheme(name);
    QSize wanted = requestedSize;
    // A size with one side unset counts as no size: 48 x 0 gives the icon's first listed size, or
    // 32 x 32 if it lists none.
    if (wanted.width() <= 0 || wanted.height() <= 0) {
        const QList<QSize> sizes = icon.availableSizes();
        wanted = sizes.isEmpty() ? QSize(32, 32) : sizes.constFirst();
    }
    QImage image(wanted, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; a null icon thus gives a transparent picture.
    image.fill(Qt::transparent);
    if (!icon.isNull()) {
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    if (size)
        *size = image.size();
    return image;
}

QUrl IconSource::url(const QString &name, const QUrl &source) const
{
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return source;
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(IconProvider::id);
    url.setPath(QLatin1Char('/') + name);
    return url;
}

} // namespace Lattix
