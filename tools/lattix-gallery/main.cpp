// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "lattix.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

namespace {

// The style draws with the application palette, so dark mode is a dark palette.
QPalette darkPalette()
{
    // setColor without a colour group sets the role for the active, inactive and disabled groups
    // alike.
    QPalette palette;
    const QColor window(0x2a, 0x2e, 0x32);
    const QColor base(0x1b, 0x1e, 0x20);
    const QColor text(0xfc, 0xfc, 0xfc);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    // The shades around Button keep their order from bright to dark: Light, Midlight, Button, Mid,
    // Dark, Shadow. Frames and bevels drawn from these roles depend on it.
    palette.setColor(QPalette::Light, QColor(0x40, 0x46, 0x4c));
    palette.setColor(QPalette::Midlight, QColor(0x36, 0x3b, 0x40));
    palette.setColor(QPalette::Mid, QColor(0x1e, 0x21, 0x24));
    palette.setColor(QPalette::Dark, QColor(0x14, 0x16, 0x18));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    palette.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    // Has to follow the calls above, which also write the disabled group and would overwrite this
    // grey.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, QColor(0x6e, 0x71, 0x75));
    return palette;
}

} // namespace

// Returns -1 if the QML does not load or its root is not a window. With --screenshot the exit code
// tells whether the picture was saved.
int main(int argc, char **argv)
{
    // Set before the application object exists, as Qt asks, so that the icon theme is initialised
    // with it.
    QIcon::setFallbackThemeName(QStringLiteral("sanivo"));
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lattix-gallery"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption darkOption(QStringLiteral("dark"), QStringLiteral("Use a dark palette."));
    const QCommandLineOption dialogOption(QStringLiteral("dialog"), QStringLiteral("Open the prompt dialog."));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("Save the window to <file> and quit."), QStringLiteral("file"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size, as <width>x<height>."),
                                        QStringLiteral("size"));
    parser.addOptions({ darkOption, dialogOption, screenshotOption, sizeOption });
    // Ends the process itself for --help and for unknown options, so nothing below runs in those
    // cases.
    parser.process(app);

    // A style set in code takes precedence over the environment variable, so it is set only when
    // the variable is empty. The choice must be made before any QML that imports Qt Quick Controls
    // is loaded.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(Lattix::style());
    if (parser.isSet(darkOption))
        QGuiApplication::setPalette(darkPalette());

    QQmlApplicationEngine engine;
    Lattix::initialize(&engine);
    // Has to be in the context before load(), which evaluates the bindings that may use it.
    engine.rootContext()->setContextProperty(QStringLiteral("galleryOpenDialog"), parser.isSet(dialogOption));
    engine.load(QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
    // load() returns nothing; a failure shows as an empty list of root objects.
    if (engine.rootObjects().isEmpty())
        return -1;

    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return -1;
    // "800x600" splits into two parts. Without the option the value is empty and splits into one
    // part, so the window keeps the size from its QML.
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    if (size.size() == 2)
        window->resize(size.at(0).toInt(), size.at(1).toInt());

    const QString screenshot = parser.value(screenshotOption);
    // The window is the timer's context object, so the callback is dropped if the window is
    // destroyed first. Without the option the gallery runs until it is closed.
    if (!screenshot.isEmpty()) {
        // Long enough for the dialog's and the page's enter transitions.
        QTimer::singleShot(1500, window, [window, screenshot] {
            // save() chooses the image format from the file's suffix and returns false if it
            // cannot write, which becomes exit code 1.
            const bool saved = window->grabWindow().save(screenshot);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
