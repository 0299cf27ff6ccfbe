// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "uihelper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>
#include <QWindow>

// The file dialog's widgets, as Qt Labs Platform shows them without a platform dialog.
class TestFileDialogWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Typing a path and Return closed the dialog and left its completion list above everything.
    void completionListGoesWithTheDialog()
    {
        QLineEdit edit;
        QStringListModel names(QStringList { QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b") });
        QCompleter completer(&names);
        edit.setCompleter(&completer);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        completer.complete();
        QTRY_VERIFY(completer.popup()->isVisible());
        edit.hide();
        QVERIFY(completer.popup()->isVisible());
        UiHelper::closeStrayPopups();
        QVERIFY(!completer.popup()->isVisible());
    }

    // On a phone the dialog is no wider than the window.
    void dialogFitsIntoThePhonesWindow()
    {
        QWindow window;
        window.resize(360, 640);
        QFileDialog dialog(nullptr, QStringLiteral("Import Certificate"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.resize(800, 500);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        UiHelper::fitDialogsInto(&window);
        QTRY_VERIFY2(dialog.width() <= 360, qPrintable(QString::number(dialog.width())));
        QVERIFY(dialog.height() <= 640);
        dialog.close();
    }
};

QTEST_MAIN(TestFileDialogWidgets)

#include "tst_filedialogwidgets.moc"
