// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "testsupport.h"

#include <barcodeitem.h>

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using Barquill::BarcodeItem;
using Barquill::BarcodeType;

// Grabs what the scene graph really shows, in a window of a dark theme.
class BarcodeItemTest : public QObject
{
    Q_OBJECT

    QQuickWindow m_window;
    // Parented to the window's content item and shared by all tests, so a test that changes its
    // type or size sets it back at the end.
    BarcodeItem *m_item = nullptr;

    QImage grab()
    {
        // update() only schedules a repaint; the wait runs the event loop so that changes reach
        // the scene graph before the grab.
        m_window.update();
        QTest::qWait(50);
        return m_window.grabWindow();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_window.setColor(QColor(0x23, 0x26, 0x29));
        m_window.resize(700, 700);
        m_item = new BarcodeItem(m_window.contentItem());
        m_item->setSize(QSizeF(600, 600));
        m_window.show();
        // A failure here stops the whole run, since no test could grab a window that never
        // appears.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void showsContentAndFollowsIt()
    {
        QSignalSpy symbolSizeChanged(m_item, &BarcodeItem::symbolSizeChanged);
        const QByteArray first = BarquillTest::hc1Payload(550, 1);
        m_item->setContent(QString::fromLatin1(first));
        // 550 characters need 89 modules, plus a quiet zone of 4 on each side.
        QCOMPARE(m_item->symbolSize(), QSize(97, 97));
        QCOMPARE(symbolSizeChanged.count(), 1);
        QImage image = grab();
        QVERIFY(!image.isNull());
        QCOMPARE(BarquillTest::readBack(image, BarcodeType::QRCode), first);

        const QByteArray second = BarquillTest::hc1Payload(900, 2);
        // Bytes this time, where the first content was a string.
        m_item->setContent(second);
        QCOMPARE(BarquillTest::readBack(grab(), BarcodeType::QRCode), second);

        m_item->setBarcodeType(BarcodeItem::Aztec);
        QCOMPARE(BarquillTest::readBack(grab(), BarcodeType::Aztec), second);
        m_item->setBarcodeType(BarcodeItem::QRCode);
    }

    void redrawsOnResize()
    {
        const QByteArray payload = BarquillTest::hc1Payload(550, 3);
        m_item->setContent(payload);
        m_item->setSize(QSizeF(250, 300));
        // Scaling to the window size makes pixel positions match item coordinates on screens with
        // another pixel ratio, and the fast mode blends no colours.
        const QImage image = grab().scaled(m_window.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QCOMPARE(BarquillTest::readBack(image, BarcodeType::QRCode), payload);
        // Two pixels per module, centred in the item and nothing beyond it.
        const QColor outside = image.pixelColor(260, 150);
        QCOMPARE(outside, m_window.color());
        // At 2 pixels per module the code is 194 wide, leaving (250 - 194) / 2 = 28 on the left
        // and (300 - 194) / 2 = 53 above. So (28, 53) is its first pixel and (27, 52) lies just
        // outside.
        QCOMPARE(image.pixelColor(27, 52), m_window.color());
        QCOMPARE(image.pixelColor(28, 53), QColor(Qt::white));
        m_item->setSize(QSizeF(600, 600));
    }

    void showsNothingForAnUnencodablePayload_data()
    {
        QTest::addColumn<QVariant>("content");
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("too long") << QVariant(QByteArray(5000, '\xee'));
    }

    void showsNothingForAnUnencodablePayload()
    {
        QFETCH(QVariant, content);
        // A valid code is shown first, so a picture left over from it would be noticed below.
        m_item->setContent(QStringLiteral("HC1:X"));
        grab();
        m_item->setContent(content);
        QCOMPARE(m_item->symbolSize(), QSize(0, 0));
        const QImage image = grab();
        QCOMPARE(image.pixelColor(300, 300), m_window.color());
        QCOMPARE(image.pixelColor(40, 40), m_window.color());
    }
};

// Creates the application before the test object, which its QQuickWindow member relies on.
QTEST_MAIN(BarcodeItemTest)
#include "tst_barcodeitem.moc"
