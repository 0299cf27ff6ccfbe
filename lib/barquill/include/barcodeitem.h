// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "barcoderenderer.h"

#include <QImage>
#include <QQuickItem>
#include <QVariant>

namespace Barquill {

// The Qt Quick type Barcode: draws content as a barcode that fills the item
// as far as whole pixels per module allow.
class BarcodeItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QVariant content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(BarcodeType barcodeType READ barcodeType WRITE setBarcodeType NOTIFY barcodeTypeChanged)
    /// Width and height of the symbol in modules, quiet zone included (0 while there is none).
    Q_PROPERTY(QSize symbolSize READ symbolSize NOTIFY symbolSizeChanged)

public:
    enum BarcodeType
    {
        QRCode = static_cast<int>(Barquill::BarcodeType::QRCode),
        Aztec = static_cast<int>(Barquill::BarcodeType::Aztec),
        DataMatrix = static_cast<int>(Barquill::BarcodeType::DataMatrix),
        PDF417 = static_cast<int>(Barquill::BarcodeType::PDF417),
    };
    Q_ENUM(BarcodeType)

    explicit BarcodeItem(QQuickItem *parent = nullptr);
    ~BarcodeItem() override;

    QVariant content() const { return m_content; }
    void setContent(const QVariant &content);
    BarcodeType barcodeType() const { return m_type; }
    void setBarcodeType(BarcodeType type);
    QSize symbolSize() const { return m_symbol.size(); }

Q_SIGNALS:
    void contentChanged();
    void barcodeTypeChanged();
    void symbolSizeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void updateSymbol();

    QVariant m_content;
    BarcodeType m_type = QRCode;
    QImage m_symbol;
    bool m_imageDirty = true;
};

} // namespace Barquill
