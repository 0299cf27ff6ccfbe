#include "settings.h"
#include "theme.h"

#include <QGuiApplication>
#include <QtTest>

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placeholder() { }
};

QTEST_MAIN(TestTheme)

#include "tst_theme.moc"
