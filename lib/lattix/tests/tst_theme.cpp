// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "iconfallback.h"
#include "lattix.h"
#include "settings.h"
#include "theme.h"
#include "units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks the derived colours, the font-based lengths, the mobile detection and the icon lookup.
// The helper palettes feed a table-driven test that sets the application palette and builds a
// Theme from it, because a Theme computes its colours on construction. The mobile cases pass a
// made-up environment, and the icon cases write small themes into temporary directories. Palette,
// font and icon search paths are shared by the whole process, so the tests put them back for those
// that follow.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    palette.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    return palette;
}

// Sets only the roles the light cases rely on; the others stay as in a default QPalette. The
// window is lighter than its text, so dark mode must be off.
QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xef, 0xf0, 0xf1));
    palette.setColor(QPalette::WindowText, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Base, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Text, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::Link, QColor(0x29, 0x80, 0xb9));
    return palette;
}

// A grey on which neither fixed dark nor fixed light state colours read well.
QPalette greyPalette()
{
    QPalette palette;
    // This grey has a luminance of about 0.216. White on it reaches only 1.05 / 0.266 = 3.9, black
    // 0.266 / 0.05 = 5.3, so 4.5:1 can be met by darkening alone.
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Base, QColor(0x90, 0x90, 0x90));
    // Equal to the window colour, so the focus colour starts at a contrast of 1 and has to be
    // moved to become visible.
    palette.setColor(QPalette::Highlight, QColor(0x80, 0x80, 0x80));
    return palette;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test. These tests load no QML, so there is no engine to pass.
    void initTestCase() { Lattix::initialize(nullptr); }
    // Runs after each test function and each data row, so a palette set by one does not leak into
    // the next.
    void cleanup() { QGuiApplication::setPalette(QPalette()); }

    // Supplies the rows for stateColoursAreReadable(); Qt Test pairs the two by the _data suffix.
    // The second column is the expected dark mode.
    void stateColoursAreReadable_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Light palette") << lightPalette() << false;
        QTest::newRow("Dark palette") << darkPalette() << true;
        // The text is black and so darker than the grey window, which makes this a light palette.
        QTest::newRow("Mid-grey palette") << greyPalette() << false;
        QTest::newRow("Qt's default palette") << QPalette() << false;
    }

    void stateColoursAreReadable()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        // Has to be set before the Theme is built, whose constructor reads it.
        QGuiApplication::setPalette(palette);
        Lattix::Theme theme;
        QCOMPARE(theme.darkMode(), dark);
        const QColor backgrounds[] = { theme.backgroundColor(), theme.viewBackgroundColor() };
        const std::pair<const char *, QColor> texts[] = {
            { "positive", theme.positiveTextColor() },
            { "neutral", theme.neutralTextColor() },
            { "negative", theme.negativeTextColor() },
            { "information", theme.informationTextColor() },
            { "link", theme.linkColor() },
        };
        // Checks each colour on both backgrounds, since one that reads well on the window could
        // still fail on the view.
        for (const QColor &background : backgrounds) {
            for (const auto &[name, color] : texts) {
                const double ratio = Lattix::Theme::contrastRatio(color, background);
                // The message names the colour, the background and the ratio reached, as the loop
                // would otherwise hide which pair failed.
                QVERIFY2(ratio >= 4.5,
                         qPrintable(QStringLiteral("%1 %2 on %3: %4")
                                        .arg(QLatin1String(name), color.name(), background.name())
                                        .arg(ratio)));
            }
            // The focus frame is no text, so the lower limit applies.
            QVERIFY(Lattix::Theme::contrastRatio(theme.focusColor(), background) >= 3.0);
        }
        // The three states stay apart from each other.
        QVERIFY(theme.positiveTextColor() != theme.neutralTextColor());
        // Strong darkening or lightening pulls colours towards black or white, where they could
        // become the same.
        QVERIFY(theme.neutralTextColor() != theme.negativeTextColor());
    }

    void contrastRatioEndPoints()
    {
        // White has luminance 1 and black 0, so the ratio is 1.05 / 0.05 = 21. The arguments come
        // darker first, which shows that their order does not matter.
        QCOMPARE(Lattix::Theme::contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(Lattix::Theme::contrastRatio(Qt::red, Qt::red), 1.0);
    }

    void followsPaletteChanges()
    {
        QGuiApplication::setPalette(lightPalette());
        Lattix::Theme theme;
        // Created after the Theme, so the signal sent during construction is not counted.
        QSignalSpy spy(&theme, &Lattix::Theme::colorsChanged);
        // A copy of the light value, to compare with after the switch.
        const QColor lightPositive = theme.positiveTextColor();
        QGuiApplication::setPalette(darkPalette());
        // One change of palette may be reported more than once, so only a lower bound is checked.
        QVERIFY(spy.count() >= 1);
        QVERIFY(theme.darkMode());
        // The palette getters must follow too, not just the derived colours.
        QCOMPARE(theme.textColor(), QColor(0xfc, 0xfc, 0xfc));
        QCOMPARE(theme.backgroundColor(), QColor(0x2a, 0x2e, 0x32));
        QVERIFY(theme.positiveTextColor() != lightPositive);
    }

    void gridUnitFollowsTheFont()
    {
        const QFont original = QGuiApplication::font();
        Lattix::Units units;
        // The grid unit is the font height rounded up, with a least value of 8, so it cannot be
        // below the whole-number height.
        QVERIFY(units.gridUnit() >= QFontMetrics(original).height());
        QVERIFY(units.smallSpacing() > 0);
        QCOMPARE(units.largeSpacing(), 2 * units.smallSpacing());

        QSignalSpy spy(&units, &Lattix::Units::unitsChanged);
        QFont bigger = original;
        // Doubling the size changes the grid unit, unless both heights lie below the least value
        // of 8.
        bigger.setPointSizeF(original.pointSizeF() * 2);
        QGuiApplication::setFont(bigger);
        // Grid unit and small spacing change together but are announced by a single signal.
        QCOMPARE(spy.count(), 1);
        QVERIFY(units.gridUnit() >= QFontMetrics(bigger).height());
        // cleanup() resets only the palette, so the font is put back here.
        QGuiApplication::setFont(original);
    }

    // Each row lists its variables as NAME=value text, which detectMobile() below turns into an
    // environment.
    void detectMobile_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("Nothing set is a desktop") << QStringList() << false;
        QTest::newRow("A desktop session") << QStringList { QStringLiteral("XDG_CURRENT_DESKTOP=GNOME") } << false;
        // One matching entry of the colon-separated list is enough, and case does not matter.
        QTest::newRow("Phosh") << QStringList { QStringLiteral("XDG_CURRENT_DESKTOP=Phosh:GNOME") } << true;
        QTest::newRow("Lomiri, any case") << QStringList { QStringLiteral("XDG_CURRENT_DESKTOP=LOMIRI") } << true;
        // Guards against a search for part of a name, which would find "phosh" here.
        QTest::newRow("A name containing a shell is no shell")
            << QStringList { QStringLiteral("XDG_CURRENT_DESKTOP=NotPhosh") } << false;
        QTest::newRow("Qt Quick Controls' mobile switch")
            << QStringList { QStringLiteral("QT_QUICK_CONTROLS_MOBILE=true") } << true;
        // The variable is set but not true, so the search goes on and finds no phone shell.
        QTest::newRow("Qt Quick Controls' switch off")
            << QStringList { QStringLiteral("QT_QUICK_CONTROLS_MOBILE=0") } << false;
        QTest::newRow("Forced on") << QStringList { QStringLiteral("SANIVO_FORCE_MOBILE=1") } << true;
        // The forced value is looked at first; a 0 must end the search before the desktop is read.
        QTest::newRow("Forced off beats a phone shell")
            << QStringList { QStringLiteral("SANIVO_FORCE_MOBILE=0"), QStringLiteral("XDG_CURRENT_DESKTOP=Phosh") }
            << false;
    }

    void detectMobile()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, mobile);
        // Starts empty, so variables of the machine running the test cannot change the result.
        QProcessEnvironment env;
        // Splits at the first equals sign only: the name is section 0 and the value is everything
        // after it.
        for (const QString &entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        QCOMPARE(Lattix::Settings::detectMobile(env), mobile);
    }

    // Found by exact name in the theme or what it inherits; icons kept for old programs do not count.
    void missingIconsOfATheme()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Creates the folders above the file first, because opening a file for writing does not
        // create them.
        const auto write = [&dir](const QString &path, const QByteArray &contents) {
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(path)).path()));
            QFile file(dir.filePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        };
        // Lists a normal folder, one marked as legacy and one that does not exist, so the lookup
        // has to cope with each.
        write(QStringLiteral("user/index.theme"),
              "[Icon Theme]\nInherits=parent\nDirectories=actions,legacy,absent\n\n[actions]\nSize=16\n\n"
              "[legacy]\nSize=16\nContext=Legacy\n");
        write(QStringLiteral("user/actions/edit-paste.svg"), "<svg/>");
        // Only the symbolic variant exists, so plain edit-delete must still be reported as
        // missing.
        write(QStringLiteral("user/actions/edit-delete-symbolic.png"), "");
        // Present, but in the legacy folder, so it must be reported as missing.
        write(QStringLiteral("user/legacy/folder-open.png"), "");
        // The parent inherits from the user theme in turn; the lookup must end in spite of this
        // circle.
        write(QStringLiteral("parent/index.theme"), "[Icon Theme]\nInherits=user\nDirectories=a\n\n[a]\nSize=16\n");
        write(QStringLiteral("parent/a/go-previous.xpm"), "");
        // Neither theme names hicolor as a parent, yet window-close is expected to be found here.
        write(QStringLiteral("hicolor/index.theme"), "[Icon Theme]\nDirectories=s\n\n[s]\nSize=16\n");
        write(QStringLiteral("hicolor/s/window-close.svg"), "<svg/>");

        const QStringList names { QStringLiteral("edit-paste"), QStringLiteral("edit-delete"),
                                  QStringLiteral("folder-open"), QStringLiteral("go-previous"),
                                  QStringLiteral("window-close") };
        // The missing names are expected in the order in which they were asked for.
        QCOMPARE(Lattix::missingIcons(QStringLiteral("user"), names, { dir.path() }),
                 QStringList({ QStringLiteral("edit-delete"), QStringLiteral("folder-open") }));
        // Without a theme name even window-close counts as missing, although hicolor has it.
        QCOMPARE(Lattix::missingIcons(QString(), names, { dir.path() }), names);
        // An unknown theme still reaches hicolor, so window-close is the one name not reported.
        QCOMPARE(Lattix::missingIcons(QStringLiteral("no-such-theme"), names, { dir.path() }),
                 QStringList({ QStringLiteral("edit-paste"), QStringLiteral("edit-delete"),
                               QStringLiteral("folder-open"), QStringLiteral("go-previous") }));
    }

    // A user theme that inherits hicolor but has none of our names still shows them, from the fallback theme.
    void iconsComeFromTheFallbackTheme()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("usertheme")));
        QFile index(dir.filePath(QStringLiteral("usertheme/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=User\nInherits=hicolor\nDirectories=\n");
        // Closing writes out the buffered text before the icon loader reads the file.
        index.close();

        // Kept so that the last line of the test can restore them.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        // Leaves out the usual system folders, so themes installed there cannot supply the icons
        // instead.
        QIcon::setThemeSearchPaths({ dir.path(), QStringLiteral(":/icons") });
        QIcon::setFallbackThemeName(QStringLiteral("sanivo"));
        QIcon::setThemeName(QStringLiteral("usertheme"));

        const QString names[] = {
            QStringLiteral("folder-open"),       QStringLiteral("edit-paste"),
            QStringLiteral("view-barcode-qr"),   QStringLiteral("edit-delete"),
            QStringLiteral("view-list-details"), QStringLiteral("dialog-ok"),
            QStringLiteral("question"),          QStringLiteral("dialog-error-symbolic"),
            QStringLiteral("flashlight-on"),     QStringLiteral("flashlight-off"),
            QStringLiteral("go-previous"),       QStringLiteral("application-menu"),
            QStringLiteral("open-menu"),         QStringLiteral("window-close"),
            QStringLiteral("security-high"),
        };
        for (const QString &name : names) {
            QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
            const QImage image = QIcon::fromTheme(name).pixmap(32, 32).toImage();
            QVERIFY2(!image.isNull(), qPrintable(name));
            QCOMPARE(image.size(), QSize(32, 32));
            // An image can have the right size and still be empty, so at least one pixel must not
            // be fully transparent.
            bool drawn = false;
            // Both loops also test the flag, so the scan stops at the first visible pixel.
            for (int y = 0; y < image.height() && !drawn; ++y) {
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            }
            QVERIFY2(drawn, qPrintable(name));
        }
        // The counter-check: a lookup that said yes to every name would pass the loop above.
        QVERIFY(!QIcon::hasThemeIcon(QStringLiteral("no-such-icon-anywhere")));

        QIcon::setThemeSearchPaths(searchPaths);
    }
};

// Creates the application object before the tests run; palettes, fonts and pixmaps depend on it.
QTEST_MAIN(TestTheme)

#include "tst_theme.moc"
