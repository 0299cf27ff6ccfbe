// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatecopies.h"
#include "certificatepresentation.h"
#include "certificateselection.h"
#include "certificatesmodel.h"
#include "holdergroups.h"
#include "hostiledocuments.h"
#include "screenbrightness.h"
#include "trustlistmodel.h"
#include "uihelper.h"

#include <barquill.h>
#include <barquillscanner.h>
#include <certificatefixtures.h>
#include <lattix.h>
#include <localedata.h>
#include <orvohealthcertificateclock.h>
#include <orvohealthcertificateqml.h>
#include <orvolocalizedcontext.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>
#include <testsupport.h>
#include <trustlistfixtures.h>
#include <videoscanner.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>
#include <QVideoSurfaceFormat>
#include <QtQuickTest>

#include <memory>
#include <utility>

// What the documents' tests need beyond QML: fixtures, the clipboard, drags, scanner results, the clock.
class TestSupport : public QObject
{
    Q_OBJECT
public:
    explicit TestSupport(QObject *parent = nullptr)
        : QObject(parent)
    {
        // Whatever reaches the desktop is recorded instead of opened.
        for (const char *scheme : { "http", "https", "file", "javascript", "data" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "recordOpenedUrl");
    }

    /// The URLs handed to the desktop since the last call.
    Q_INVOKABLE QStringList takeOpenedUrls() { return std::exchange(m_openedUrls, {}); }

    /// A signed vaccination payload; the map overrides: familyName, dose, totalDoses, date, and
    /// givenName and dateOfBirth, which make another person (the standardised names follow), and
    /// expiresAt, which orders it among the others.
    Q_INVOKABLE QString vaccination(const QVariantMap &fields = {}) const
    {
        Fixtures::VaccinationSpec spec;
        spec.person.familyName = fields.value(QStringLiteral("familyName"), spec.person.familyName).toString();
        if (fields.contains(QStringLiteral("givenName"))) {
            spec.person.givenName = fields.value(QStringLiteral("givenName")).toString();
            spec.person.givenNameTransliterated = spec.person.givenName.toUpper();
        }
        spec.person.dateOfBirth = fields.value(QStringLiteral("dateOfBirth"), spec.person.dateOfBirth).toString();
        if (fields.contains(QStringLiteral("expiresAt"))) {
            spec.signing.expiresAt
                = QDateTime(fields.value(QStringLiteral("expiresAt")).toDate(), QTime(0, 0), Qt::UTC);
        }
        spec.dose = fields.value(QStringLiteral("dose"), spec.dose).toInt();
        spec.totalDoses = fields.value(QStringLiteral("totalDoses"), spec.totalDoses).toInt();
        spec.date = fields.value(QStringLiteral("date"), spec.date).toString();
        return QString::fromLatin1(Fixtures::vaccination(spec));
    }

    /// A signed test payload; the map overrides: familyName, testName.
    Q_INVOKABLE QString test(const QVariantMap &fields = {}) const
    {
        Fixtures::TestSpec spec;
        spec.person.familyName = fields.value(QStringLiteral("familyName"), spec.person.familyName).toString();
        spec.nucleicAcid = true;
        spec.testName = fields.value(QStringLiteral("testName"), spec.testName).toString();
        return QString::fromLatin1(Fixtures::test(spec));
    }

    Q_INVOKABLE QString recovery(const QVariantMap &fields = {}) const
    {
        Fixtures::RecoverySpec spec;
        spec.person.familyName = fields.value(QStringLiteral("familyName"), spec.person.familyName).toString();
        return QString::fromLatin1(Fixtures::recovery(spec));
    }

    Q_INVOKABLE void setClipboardText(const QString &text) const { QGuiApplication::clipboard()->setText(text); }

    /// A file of @p content in a folder that lives as long as the test run.
    Q_INVOKABLE QUrl file(const QString &name, const QString &content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content.toUtf8()) < 0)
            return {};
        return QUrl::fromLocalFile(path);
    }

    /// A WHO trust list holding the signer of the fixtures' certificates, in a file named @p name.
    Q_INVOKABLE QUrl trustListFile(const QString &name)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(
                   TrustListFixtures::whoDid({ TrustListFixtures::WhoEntry { Fixtures::signerCertificateDer() } }))
                < 0)
            return {};
        return QUrl::fromLocalFile(path);
    }

    /// Shipped trust files for the run: the fixtures' signer in "signers.pem" when @p withSigner, else none.
    Q_INVOKABLE void shipTrust(bool withSigner)
    {
        const QString folder = m_files.filePath(QStringLiteral("shipped-trust"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/signers.pem"));
        if (withSigner && file.open(QIODevice::WriteOnly)) {
            file.write("Sanivo trust snapshot: test\nSnapshot: 2024-01-08\n\n" + Fixtures::signerCertificatePem());
        }
        file.close();
        OrvoTrustLists::setSwitchedOff({});
        OrvoTrustLists::setShippedFolder(folder);
        if (m_model) {
            m_model->recheckSignatures();
        }
    }

    void setModel(CertificatesModel *model) { m_model = model; }

    /// Points the trust update at an address where nothing answers.
    Q_INVOKABLE void updateTrustFromNowhere()
    {
        QSettings settings;
        for (const char *key : { "vciUrl", "vciSignatureUrl", "whoUrl" }) {
            settings.setValue(QStringLiteral("TrustUpdate/") + QLatin1String(key),
                              QStringLiteral("https://127.0.0.1:9/"));
        }
    }

    /// A PDF document that keeps its reader busy until the reader's time limit.
    Q_INVOKABLE QUrl slowDocument()
    {
        const QString path = m_files.filePath(QStringLiteral("slow.pdf"));
        QFile file(path);
        const QByteArray content = HostileDocuments::pdfWithHugeImage(100000);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return {};
        return QUrl::fromLocalFile(path);
    }

    /// Drags @p urls (or, with none, @p text) onto the middle of @p item and drops them; returns whether
    /// the drag was accepted.
    Q_INVOKABLE bool drop(QQuickItem *item, const QList<QUrl> &urls, const QString &text = QString()) const
    {
        QQuickWindow *window = item ? item->window() : nullptr;
        if (!window)
            return false;
        const QPoint pos = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        else
            data.setText(text);
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        const bool accepted = move.isAccepted();
        QDropEvent dropEvent(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropEvent);
        // DropArea leaves the drop itself unaccepted unless a handler accepts it.
        return accepted;
    }

    /// Hands the scanner a result, as its worker does after decoding a frame.
    Q_INVOKABLE void scanText(QObject *scanner, const QString &text) const
    {
        if (auto *videoScanner = qobject_cast<Barquill::VideoScanner *>(scanner))
            videoScanner->setResult(
                Barquill::ScanResult::fromText(text, QRect(10, 10, 100, 100), Barquill::Format::QRCode));
    }

    /// Shows the scanner a camera frame with the QR code of @p text and waits for its decoding.
    Q_INVOKABLE void scanFrame(QObject *scanner, const QString &text) const
    {
        auto *videoScanner = qobject_cast<Barquill::VideoScanner *>(scanner);
        if (!videoScanner)
            return;
        QVideoFrame frame = BarquillTest::toFrame(
            BarquillTest::scene(QSize(800, 600), text.toUtf8(), 3, QPoint(220, 120)), QVideoFrame::Format_NV12);
        std::unique_ptr<QVideoFilterRunnable> runnable(videoScanner->createFilterRunnable());
        runnable->run(&frame, QVideoSurfaceFormat(frame.size(), frame.pixelFormat()), {});
        QThreadPool::globalInstance()->waitForDone();
    }

    Q_INVOKABLE void scanData(QObject *scanner, const QString &latin1) const
    {
        if (auto *videoScanner = qobject_cast<Barquill::VideoScanner *>(scanner))
            videoScanner->setResult(Barquill::ScanResult::fromBinaryData(latin1.toLatin1(), QRect(10, 10, 100, 100),
                                                                         Barquill::Format::QRCode));
    }

    /// Fixes the time certificates and sheets are judged against; an invalid one returns to the system clock.
    Q_INVOKABLE void setNow(const QDateTime &now) const { OrvoHealthCertificateClock::setCurrentDateTime(now); }

public Q_SLOTS:
    void recordOpenedUrl(const QUrl &url) { m_openedUrls.append(url.toString()); }

private:
    QTemporaryDir m_files;
    QStringList m_openedUrls;
    CertificatesModel *m_model = nullptr;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        QIcon::setFallbackThemeName(QStringLiteral("sanivo"));
        // Where the remembered selection goes; the test's private XDG folders keep it apart.
        QCoreApplication::setOrganizationDomain(QStringLiteral("sanivo.org"));
        QCoreApplication::setApplicationName(QStringLiteral("sanivo-uitest"));
        OrvoLocalizedString::setApplicationDomain("sanivo");
        UiHelper::installQtTranslations();
        m_model = std::make_unique<CertificatesModel>(true);
        m_selection = std::make_unique<CertificateSelection>(m_model.get(), CertificateSelection::InMemory);
        m_groups = std::make_unique<HolderGroups>(m_model.get(), HolderGroups::InMemory);
        m_brightness = std::make_unique<ScreenBrightness>();
        m_trustLists = std::make_unique<TrustListModel>(m_model.get());
        m_copies = std::make_unique<CertificateCopies>(m_model.get(), true);
        m_support.setModel(m_model.get());
        m_support.shipTrust(false);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Lattix::initialize(engine);
        Barquill::initialize(engine);
#ifndef SANIVO_TEST_WITHOUT_SCANNER
        // From the linked library rather than the plugin, so the test reaches the scanners it makes.
        Barquill::registerScannerTypes();
#endif
        LocaleData::initialize(engine);
        OrvoHealthCertificateQml::initialize(engine);
        qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "CertificatesModel", m_model.get());
        qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "TrustListModel", m_trustLists.get());
        qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "CertificateCopies", m_copies.get());
        qmlRegisterSingletonType<UiHelper>("org.sanivo.app", 1, 0, "UiHelper",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * { return new UiHelper; });
        qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "CertificateSelection", m_selection.get());
        qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "HolderGroups", m_groups.get());
        qmlRegisterSingletonInstance("org.sanivo.app", 1, 0, "ScreenBrightness", m_brightness.get());
        qmlRegisterSingletonType<CertificatePresentation>(
            "org.sanivo.app", 1, 0, "CertificatePresentation",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new CertificatePresentation; });
        qmlRegisterSingletonInstance("org.sanivo.test", 1, 0, "TestSupport", &m_support);
        engine->rootContext()->setContextObject(new OrvoLocalizedContext(engine));
    }

private:
    std::unique_ptr<CertificatesModel> m_model;
    std::unique_ptr<CertificateSelection> m_selection;
    std::unique_ptr<HolderGroups> m_groups;
    std::unique_ptr<ScreenBrightness> m_brightness;
    std::unique_ptr<TrustListModel> m_trustLists;
    std::unique_ptr<CertificateCopies> m_copies;
    TestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(sanivoui, Setup)

#include "main.moc"
