// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barcodeitem.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <cmath>

namespace Barquill {

// Encodes content as soon as it changes but turns it into pixels only when painting. Changes to
// content or type run through updateSymbol(), which replaces m_symbol; a new size, pixel ratio or
// scene keeps the symbol and only sets m_imageDirty. Each path ends in update(), after which
// updatePaintNode() redraws the texture if the flag is set.
BarcodeItem::BarcodeItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

BarcodeItem::~BarcodeItem() = default;

void BarcodeItem::setContent(const QVariant &content)
{
    // QVariant's == can convert between types, so a number and its string may compare equal; the
    // type check still lets such a change through.
    if (content == m_content && content.userType() == m_content.userType()) {
        return;
    }
    m_content = content;
    updateSymbol();
    Q_EMIT contentChanged();
}

void BarcodeItem::setBarcodeType(BarcodeType type)
{
    if (type == m_type) {
        return;
    }
    m_type = type;
    updateSymbol();
    Q_EMIT barcodeTypeChanged();
}

void BarcodeItem::updateSymbol()
{
    m_imageDirty = true;
    const QSize before = m_symbol.size();
    m_symbol = BarcodeRenderer::encode(BarcodeRenderer::payload(m_content), static_cast<Barquill::BarcodeType>(m_type));
    if (m_symbol.size() != before) {
        Q_EMIT symbolSizeChanged();
    }
    update();
}

void BarcodeItem::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // A mere move keeps the texture, as the pixel count stays the same.
    if (newGeometry.size() != oldGeometry.size()) {
        m_imageDirty = true;
        update();
    }
}

void BarcodeItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        m_imageDirty = true;
        update();
    }
    QQuickItem::itemChange(change, value);
}

QSGNode *BarcodeItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Runs on the render thread while the GUI thread is blocked, so the members are safe to use.
    auto *node = static_cast<QSGSimpleTextureNode *>(oldNode);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounds down to whole device pixels: a width of 100.5 at ratio 1.5 gives 150 pixels, and the
    // node's rect below becomes 100 wide, so texture and screen pixels match one to one.
    const QSize pixels(static_cast<int>(std::floor(width() * dpr)), static_cast<int>(std::floor(height() * dpr)));
    if (m_symbol.isNull() || pixels.isEmpty()) {
        delete node;
        return nullptr;
    }

    if (!node || m_imageDirty) {
        const QImage image = BarcodeRenderer::draw(m_symbol, pixels);
        if (image.isNull()) {
            delete node;
            return nullptr;
        }
        QSGTexture *texture = window()->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel);
        if (!node) {
            node = new QSGSimpleTextureNode;
            // With ownership set, the node deletes the old texture when setTexture() replaces it.
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Nearest);
        }
        node->setTexture(texture);
        m_imageDirty = false;
    }
    node->setRect(QRectF(0, 0, pixels.width() / dpr, pixels.height() / dpr));
    return node;
}

} // namespace Barquill
