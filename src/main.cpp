// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatecopies.h"
#include "certificatepresentation.h"
#include "certificateselection.h"
#include "certificatesmodel.h"
#include "holdergroups.h"
#include "nodisplay.h"
#include "quitonsignal.h"
#include "sanivo-version.h"
#include "screenbrightness.h"
#include "singleinstance.h"
#include "trustlistmodel.h"
#include "uihelper.h"

#include <barcoderenderer.h>
#include <barquill.h>
#include <lattix.h>
#include <localedata.h>
#include <orvoaboutdata.h>
#include <orvohealthcertificateqml.h>
#include <orvolocalizedcontext.h>
#include <orvolocalizedstring.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Our own symbolic icons, compiled in, for every name the user's theme lacks.
    QIcon::setFallbackThemeName(QStringLiteral("sanivo"));

    const bool noDisplay = noDisplayUseMinimalPlatform(argc, argv);
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) {
        QQuickStyle::setStyle(Lattix::style());
    }

    OrvoLocalizedString::setApplicationDomain("sanivo");
    UiHelper::installQtTranslations();

    OrvoAboutData about(
        QStringLiteral("sanivo"), i18n("Sanivo"), QStringLiteral(SANIVO_VERSION_STRING),
        i18n("Sanivo manages your health certificates like vaccination, test, and recovery certificates."),
        OrvoAboutLicense::GPL, i18n("© 2026 The Sanivo developers"), QString(), QString());
    about.addAuthor(i18n("The Sanivo developers"), i18n("Maintainer"), QStringLiteral("developers@sanivo.org"));
    about.setTranslator(i18nc("NAME OF TRANSLATORS", "Your names"), i18nc("EMAIL OF TRANSLATORS", "Your emails"));
    about.setOrganizationDomain(QByteArrayLiteral("sanivo.org"));
    about.setDesktopFileName(QStringLiteral("org.sanivo.Sanivo"));
    OrvoAboutData::setApplicationData(about);

    QCommandLineParser parser;
    about.setupCommandLine(&parser);
    parser.addOption(QCommandLineOption(QStringLiteral("testmode"), i18n("Show with test data")));
    QCommandLineOption isTemporaryOpt(
        QStringLiteral("tempfile"),
        QStringLiteral("Input file is a temporary file and will be deleted after importing."));
    parser.addOption(isTemporaryOpt);
    parser.addPositionalArgument(QStringLiteral("file"), i18n("File to import."), QStringLiteral("[file...]"));
    parser.process(app);
    about.processCommandLine(&parser);
    if (noDisplay) {
        std::fprintf(
            stderr, "%s\n",
            qPrintable(i18n("Sanivo needs a graphical session, but neither DISPLAY nor WAYLAND_DISPLAY is set.")));
        return 1;
    }

    const bool testMode = parser.isSet(QStringLiteral("testmode"));

    // One window per store: a later start hands its files to the running one and
    // ends before it could write its own list. Test mode stores nothing, so it runs alone.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                            + QStringLiteral("/sanivorc"));
    if (!testMode) {
        switch (instance.start(parser.positionalArguments(), parser.isSet(isTemporaryOpt))) {
        case SingleInstance::First:
            break;
        case SingleInstance::HandedOver:
            return 0;
        case SingleInstance::PartlyHandedOver:
            // What it took is stored; the rest, temporary files too, stays where it is.
            std::fprintf(stderr, "%s\n",
                         qPrintable(i18n("Sanivo took %1 of %2 files, then stopped answering; the others were not "
                                         "imported.",
                                         instance.accepted(), instance.requested())));
            return 0;
        case SingleInstance::NoAnswer:
            std::fprintf(stderr, "%s\n", qPrintable(i18n("Sanivo is already running but does not answer.")));
            return 1;
        }
    }
    QuitOnSignal::install();

    // The fonts' configuration is read beside the rest of the start: the engine's loading thread
    // needs it once the controls' theme is made, the window's first text after that. Both calls
    // lock what they fill, so a thread that needs either meanwhile waits instead of reading it too.
    std::thread fontDatabase([] {
        QGuiApplication::font();
        QFontDatabase().families();
    });
    const auto joinFontDatabase = qScopeGuard([&fontDatabase] { fontDatabase.join(); });

    QQmlApplicationEngine engine;
    // Every document and picture comes in one variant: the engine's file selector would look for
    // "+selector" folders beside each of them.
    engine.setUrlInterceptor(nullptr);
    Lattix::initialize(&engine);
    Barquill::initialize(&engine);
    Barquill::addScannerImportPath(&engine);
    LocaleData::initialize(&engine);
    OrvoHealthCertificateQml::initialize(&engine);

    // Before the stored certificates are first checked.
    if (!testMode) {
        TrustListModel::applySavedSwitches();
    }
    // Their signatures are checked once the window has shown them.
    CertificatesModel model(testMode, CertificatesModel::SignatureChecks::Later);

    // Documents are read while the window runs; a temporary file goes once its import is stored.
    const auto importFiles = [&model](const QStringList &files, bool temporary) {
        for (const QString &file : files) {
            model.importFile(QUrl::fromLocalFile(file), temporary);
        }
    };
    importFiles(parser.positionalArguments(), parser.isSet(isTemporaryOpt));
    QObject::connect(&instance, &SingleInstance::handedOver, &model, [&](const QStringList &files, bool temporary) {
        importFiles(files, temporary);
        const auto roots = engine.rootObjects();
        SingleInstance::raise(roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first()));
    });

    // Test mode remembers nothing beyond the run.
    CertificateSelection selection(&model,
                                   testMode ? CertificateSelection::InMemory : CertificateSelection::InSettings);
    HolderGroups holderGroups(&model, testMode ? HolderGroups::InMemory : HolderGroups::InSettings);
    // The code of the certificate shown first is encoded while the window's documents load.
    Barquill::BarcodeRenderer::prepare(model.rawData(selection.currentIndex()), Barquill::BarcodeType::QRCode);
    ScreenBrightness brightness;

    qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "CertificatesModel", &model);
    qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "CertificateSelection", &selection);
    qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "HolderGroups", &holderGroups);
    qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "ScreenBrightness", &brightness);
    CertificateCopies copies(&model, testMode);
    qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "CertificateCopies", &copies);
    TrustListModel trustLists(&model);
    trustLists.setRemembersSwitches(!testMode);
    qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "TrustListModel", &trustLists);
    qmlRegisterSingletonType<UiHelper>("org.sanivo.app", 1, 0, "UiHelper",
                                       [](QQmlEngine *, QJSEngine *) -> QObject * { return new UiHelper; });
    qmlRegisterSingletonType<CertificatePresentation>(
        "org.sanivo.app", 1, 0, "CertificatePresentation",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new CertificatePresentation; });
    engine.rootContext()->setContextObject(new OrvoLocalizedContext(&engine));

    const QString windowWidthKey = QStringLiteral("Window/width");
    const QString windowHeightKey = QStringLiteral("Window/height");
    if (!testMode) {
        const QSettings settings;
        const int width = settings.value(windowWidthKey).toInt();
        const int height = settings.value(windowHeightKey).toInt();
        if (width > 0 && height > 0) {
            engine.setInitialProperties({ { QStringLiteral("width"), width }, { QStringLiteral("height"), height } });
        }
    }
    // The window's documents load first; those of its first page follow on the engine's loading
    // thread while this one makes the window.
    const QUrl windowUrl(QStringLiteral("qrc:/main.qml"));
    const QQmlComponent windowDocuments(&engine, windowUrl);
    QQmlComponent firstPageDocuments(&engine);
    firstPageDocuments.loadUrl(QUrl(QStringLiteral("qrc:/CertificatesPage.qml")), QQmlComponent::Asynchronous);
    engine.load(windowUrl);
    // The icon is drawn from SVG, which loads its own libraries, and the signatures are checked, reading
    // the trust lists: both wait until the window shows.
    const auto roots = engine.rootObjects();
    if (auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first())) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [once, &model] {
                QObject::disconnect(*once);
                model.checkSignatures();
                QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.sanivo.Sanivo"),
                                                             QIcon(QStringLiteral(":/icons/org.sanivo.Sanivo.svg"))));
            },
            Qt::QueuedConnection);
    }

    // A window that is never drawn (hidden at start, say) still has its certificates checked.
    QTimer::singleShot(std::chrono::seconds(1), &model, &CertificatesModel::checkSignatures);
    const int result = engine.rootObjects().isEmpty() ? -1 : QApplication::exec();
    const auto windows = engine.rootObjects();
    auto *window = windows.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(windows.first());
    // The size of a normal window only, not of one shown full screen.
    if (!testMode && window && window->windowStates() == Qt::WindowNoState) {
        QSettings settings;
        settings.setValue(windowWidthKey, window->width());
        settings.setValue(windowHeightKey, window->height());
    }
    brightness.restore();
    if (result == -1) {
        // Without a window the files named on the command line are still stored.
        model.waitForImports();
    }
    return result;
}
