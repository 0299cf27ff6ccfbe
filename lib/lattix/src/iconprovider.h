// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>

namespace Lattix {

// Draws icons of the icon theme through QIcon. A picture read from a file makes Qt Quick load
// every image format plugin there is, with their libraries, at the first icon shown; the icon
// engine reads only the icon's own format.
class IconProvider : public QQuickImageProvider
{
public:
    static const QString id;

    IconProvider();
    QImage requestImage(const QString &name, QSize *size, const QSize &requestedSize) override;
};

// Where a control's icon is drawn from: its theme name through the provider, else its source.
class IconSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE QUrl url(const QString &name, const QUrl &source) const;
};

} // namespace Lattix
