// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Drives the real program from inside, for the end-to-end tests and the screenshots. Linked
// into a build of the program's own main() and resources; steps come from the environment, so
// the program itself stays untouched.
//
//   SANIVO_PROBE_DARK=1          a dark palette
//   SANIVO_PROBE_SIZE=WxH        the window's size
//   SANIVO_PROBE_OUT=<folder>    where grab and report steps write
//   SANIVO_PROBE_NOW=<ISO time>  the time certificates are judged against
//   SANIVO_PROBE_STEPS=a;b;...   run in turn, one every few hundred milliseconds, then quit:
//       grab:<name>     the window into <name>.png
//       report:<name>   <name>.json: the selected payload (Base64) and every visible text
//       key:<sequence>  a key sequence sent to the window, e.g. key:Ctrl+2
//       latency:<sequence>  the same, printing "latency <ms>" on stdout at the next frame after it
//       click:<object>  a click on the middle of the named item (doubleClick:<object> two), as
//                       the mouse or a finger gives it; it needs no keyboard focus
//       select:<row>    that row of the store chosen in the certificate selector
//       selectType:<n>  the first row of that kind (0 vaccination, 1 test, 2 recovery)
//       selectName:<t>  the first row whose holder's name contains t
//       wait:<ms>       the event loop runs on for that long
//       until:<object>.<property>=<value>  held until the named item's property reads so (30 s at most)
//       clear           every row of the store removed
//       remove:<row>    that row of the store removed
//       clipboard:<t>   the clipboard's text
//       drawer:<n>      the drawer's n-th action (from 0) triggered (SANIVO_PROBE_TIMES=1: printing
//                       "drawer-latency <ms>" on stdout at the next frame after it)

#include <orvohealthcertificateclock.h>
#include <orvorecoverycertificate.h>
#include <orvotestcertificate.h>
#include <orvovaccinationcertificate.h>

#include <QAbstractItemModel>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Gives the first visible Qt Quick window among the top-level ones, or null. tick() asks anew each
// time, so no pointer is kept to a window that has gone, and null reads as "not loaded yet": the
// steps stay queued.
QQuickWindow *mainWindow()
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
            if (quickWindow->isVisible())
                return quickWindow;
        }
    }
    return nullptr;
}

// Through the item tree: pages made by the page stack have no QObject parent.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // Depth first, the item before its children, so of two items sharing a name the one met first
    // wins. Where a name occurs twice, as "codeView" and "barcode" may, report() starts the search
    // beneath the item it means.
    if (item->objectName() == name)
        return item;
    // Hidden children are searched too: a hit says that the item exists, not that it shows.
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Starts at the content item, so properties of the window itself, such as "globalDrawer", are read
// from the window directly.
QQuickItem *findNamed(QQuickWindow *window, const QString &name)
{
    return findItem(window->contentItem(), name);
}

// Visible, and inside the window rather than on a page swiped aside.
bool shownOnScreen(const QQuickItem *item)
{
    // A page swiped aside still counts as visible to Qt Quick; its place in the scene gives it
    // away. In a window 400 wide, a page from x = 400 to 800 only touches the edge, which is no
    // intersection. An item without width or height intersects nothing either and counts as not
    // shown.
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->window() && !inScene.intersects(QRectF(QPointF(0, 0), item->window()->size())))
        return false;
    // Opacity is read item by item: one with opacity 1 inside a parent with 0 draws nothing, hence
    // the walk up to the root.
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() == 0)
            return false;
    }
    return true;
}

// Where each shown text lies, and how wide it draws, for checks that nothing runs off the window.
void collectTextGeometry(const QQuickItem *item, QJsonArray &texts)
{
    // What is hidden hides its children as well, so the walk can stop here. An item merely outside
    // the window does not stop it, as a child may reach back in.
    if (!item->isVisible())
        return;
    // property() gives an invalid variant for a property the item lacks. Asking for "paintedWidth"
    // too keeps to the items that draw the text themselves; a control that merely has a "text" is
    // left to its label.
    const QVariant text = item->property("text");
    const QVariant painted = item->property("paintedWidth");
    if (text.isValid() && painted.isValid() && !text.toString().isEmpty() && shownOnScreen(item)) {
        const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // "left" and "right" are in window coordinates, comparable with "windowWidth" in the
        // report. "paintedWidth" catches what they miss: a text painted 260 wide in an item 200
        // wide spills over, though the item's own edges lie inside.
        texts.append(QJsonObject { { QStringLiteral("text"), text.toString() },
                                   { QStringLiteral("left"), inScene.left() },
                                   { QStringLiteral("right"), inScene.right() },
                                   { QStringLiteral("width"), item->width() },
                                   { QStringLiteral("paintedWidth"), painted.toDouble() } });
    }
    const auto children = item->childItems();
    for (const QQuickItem *child : children)
        collectTextGeometry(child, texts);
}

// Takes every shown item with a non-empty "text", without asking for a painted width. A button and
// the label inside it can therefore both add the same words; duplicates stay in the list, so look
// for a text in it rather than count.
void collectTexts(const QQuickItem *item, QJsonArray &texts)
{
    if (!item->isVisible())
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() && shownOnScreen(item))
        texts.append(text.toString());
    const auto children = item->childItems();
    for (const QQuickItem *child : children)
        collectTexts(child, texts);
}

// Asks for the three certificate types in turn. Anything else, such as the invalid variant of a
// selector without a selection, gives no bytes, and the report's "selected" is then empty. A
// further kind of certificate needs a branch here, in certificateType() and in holderName().
QByteArray rawData(const QVariant &certificate)
{
    if (certificate.canConvert<OrvoVaccinationCertificate>())
        return certificate.value<OrvoVaccinationCertificate>().rawData();
    if (certificate.canConvert<OrvoTestCertificate>())
        return certificate.value<OrvoTestCertificate>().rawData();
    if (certificate.canConvert<OrvoRecoveryCertificate>())
        return certificate.value<OrvoRecoveryCertificate>().rawData();
    return {};
}

// The numbers that selectType: compares its argument with. -1 keeps a value that is no certificate
// from passing for kind 0.
int certificateType(const QVariant &certificate)
{
    if (certificate.canConvert<OrvoVaccinationCertificate>())
        return OrvoHealthCertificate::Vaccination;
    if (certificate.canConvert<OrvoTestCertificate>())
        return OrvoHealthCertificate::Test;
    if (certificate.canConvert<OrvoRecoveryCertificate>())
        return OrvoHealthCertificate::Recovery;
    return -1;
}

QString holderName(const QVariant &certificate)
{
    if (certificate.canConvert<OrvoVaccinationCertificate>())
        return certificate.value<OrvoVaccinationCertificate>().name();
    if (certificate.canConvert<OrvoTestCertificate>())
        return certificate.value<OrvoTestCertificate>().name();
    if (certificate.canConvert<OrvoRecoveryCertificate>())
        return certificate.value<OrvoRecoveryCertificate>().name();
    return {};
}

// setColor() without a group sets the colour for the active, inactive and disabled groups alike.
QPalette darkPalette()
{
    QPalette palette;
    const QColor text(0xfc, 0xfc, 0xfc);
    palette.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(0x40, 0x45, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x36, 0x3a, 0x3f));
    palette.setColor(QPalette::Mid, QColor(0x25, 0x28, 0x2b));
    palette.setColor(QPalette::Dark, QColor(0x14, 0x16, 0x18));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    // Has to come after the calls above, which would otherwise overwrite the disabled colours
    // again.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, QColor(0x6e, 0x71, 0x75));
    return palette;
}

// A queue of steps worked off by a timer, at most one a tick, so that the event loop runs between
// them and the window can react and draw. A step that has to wait goes back to the head of the
// queue; one that fails is remembered in m_failed and the rest still run.
class Probe : public QObject
{
public:
    Probe()
        : m_out(qEnvironmentVariable("SANIVO_PROBE_OUT"))
        , m_steps(qEnvironmentVariable("SANIVO_PROBE_STEPS").split(QLatin1Char(';'), Qt::SkipEmptyParts))
    {
        // Ticks start with the event loop, quickly at first to catch the window soon; tick() slows
        // them down. The steps were split at ';', so no argument can contain one, while an empty
        // piece, as after a trailing ';', is dropped.
        connect(&m_timer, &QTimer::timeout, this, &Probe::tick);
        m_timer.start(50);
    }

private:
    void tick()
    {
        QQuickWindow *window = mainWindow();
        if (!window)
            return;
        // Preparing takes a tick of its own: the first step comes 600 ms later, when the new size
        // has had time to be laid out and drawn.
        if (!m_prepared) {
            m_prepared = true;
            prepare(window);
            m_timer.setInterval(600);
            return;
        }
        // Set by wait:. Ticks go on meanwhile but take no step: after wait:1000 the tick at about
        // 600 ms returns here and the one at about 1200 ms goes on. A default-made deadline has
        // already expired, so without a wait nothing is held.
        if (!m_resumeAt.hasExpired())
            return;
        if (m_steps.isEmpty()) {
            // Reached a tick after the last step, which leaves that step time to take effect, and
            // after a closing wait: has passed. One failed step is enough for exit code 3.
            QCoreApplication::exit(m_failed ? 3 : 0);
            return;
        }
        // The step leaves the queue before it runs, so that waitFor() can put it back at the head.
        if (!run(window, m_steps.takeFirst()))
            m_failed = true;
    }

    // "800x600" gives two parts and resizes the window; an unset variable gives a single empty
    // part and leaves the size alone.
    void prepare(QQuickWindow *window)
    {
        const QStringList size = qEnvironmentVariable("SANIVO_PROBE_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2)
            window->resize(size.at(0).toInt(), size.at(1).toInt());
        window->requestActivate();
    }

    // Runs one step; false marks the whole run as failed. True may also mean "not yet", when
    // waitFor() has queued the step again.
    bool run(QQuickWindow *window, const QString &step)
    {
        // Cut at the first colon, so the argument may hold more of them. Without a colon, as in
        // "clear", left(-1) gives the whole step as the verb.
        const int colon = step.indexOf(QLatin1Char(':'));
        const QString verb = step.left(colon);
        const QString arg = colon < 0 ? QString() : step.mid(colon + 1);
        // A page switch still sliding shows two pages half each: look once it has come to rest.
        if (verb == QLatin1String("grab") || verb == QLatin1String("report")) {
            if (swiping(window))
                return waitFor(step);
            // The wait is over, so the next step that has to wait starts with a full 30 seconds.
            m_waiting = false;
        }
        if (verb == QLatin1String("grab")) {
            return window->grabWindow().save(QDir(m_out).filePath(arg + QStringLiteral(".png")));
        }
        if (verb == QLatin1String("wait")) {
            // Sets a deadline instead of sleeping, which would stop the very event loop the step
            // is to let run.
            m_resumeAt.setRemainingTime(arg.toInt());
            return true;
        }
        if (verb == QLatin1String("until")) {
            return until(window, step, arg);
        }
        if (verb == QLatin1String("report")) {
            return report(window, arg);
        }
        if (verb == QLatin1String("key")) {
            QTest::keySequence(window, QKeySequence(arg));
            return true;
        }
        if (verb == QLatin1String("latency")) {
            // Before the key is sent: handling it takes part of the time measured, and a frame it
            // brings must not slip by unseen.
            printAtNextFrame(window, "latency");
            QTest::keySequence(window, QKeySequence(arg));
            return true;
        }
        if (verb == QLatin1String("click") || verb == QLatin1String("doubleClick")) {
            QQuickItem *item = findNamed(window, arg);
            if (!item)
                return false;
            // Scene coordinates are the window's own: an item of 60x20 at (100, 40) is clicked at
            // (130, 50). The click goes to the window, which hands it to whatever lies on top
            // there.
            const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            if (verb == QLatin1String("click"))
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middle);
            else
                QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, middle);
            return true;
        }
        if (verb == QLatin1String("select")) {
            // The argument counts rows in the store, "currentIndex" counts them as shown, so the
            // row is translated first.
            QObject *selector = findNamed(window, QStringLiteral("certSelector"));
            return selector && selector->setProperty("currentIndex", shownRow(selector, arg.toInt()));
        }
        if (verb == QLatin1String("selectType")) {
            return selectFirst(window, [&arg](const QVariant &value) { return certificateType(value) == arg.toInt(); });
        }
        if (verb == QLatin1String("selectName")) {
            return selectFirst(window, [&arg](const QVariant &value) { return holderName(value).contains(arg); });
        }
        if (verb == QLatin1String("clear")) {
            QObject *selector = findNamed(window, QStringLiteral("certSelector"));
            // Rows are counted and removed in the store itself, not in the model the selector
            // shows. Without a store the step fails before the call.
            auto *model = store(selector);
            const int rows = model ? model->rowCount() : 0;
            return model
                && QMetaObject::invokeMethod(model, "removeRows", Q_ARG(int, 0), Q_ARG(int, rows),
                                             Q_ARG(QModelIndex, QModelIndex()));
        }
        if (verb == QLatin1String("remove")) {
            QObject *selector = findNamed(window, QStringLiteral("certSelector"));
            auto *model = store(selector);
            // As the store counts: remove:2 takes its third row, wherever the selector shows it.
            return model
                && QMetaObject::invokeMethod(model, "removeRows", Q_ARG(int, arg.toInt()), Q_ARG(int, 1),
                                             Q_ARG(QModelIndex, QModelIndex()));
        }
        if (verb == QLatin1String("clipboard")) {
            QGuiApplication::clipboard()->setText(arg);
            return true;
        }
        if (verb == QLatin1String("drawer")) {
            // A window without a drawer gives null here, then an invalid list and no action, and
            // the step fails.
            auto *drawer = QQmlProperty::read(window, QStringLiteral("globalDrawer")).value<QObject *>();
            QQmlListReference actions(drawer, "actions");
            QObject *action = actions.isValid() ? actions.at(arg.toInt()) : nullptr;
            // Connected before the trigger, so that the action's own work counts in the time.
            if (qEnvironmentVariableIntValue("SANIVO_PROBE_TIMES") == 1)
                printAtNextFrame(window, "drawer-latency");
            return action && QMetaObject::invokeMethod(action, "trigger");
        }
        // A mistyped step fails the run but does not end it.
        std::fprintf(stderr, "probe: unknown step %s\n", qPrintable(step));
        return false;
    }

    // Prints "<label> <ms>" on stdout at the window's next frame: the time from now until it shows.
    void printAtNextFrame(QQuickWindow *window, const char *label)
    {
        QElapsedTimer sent;
        sent.start();
        // The handler needs the connection to cut it, yet the connection exists only once
        // connect() has returned. Both share this holder, which is filled then and read at the
        // frame. The handler runs in the probe's thread, even where the frame is signalled from a
        // render thread.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(window, &QQuickWindow::frameSwapped, this, [sent, once, label] {
            // Nanoseconds to milliseconds: 16,700,000 prints as 16.7.
            std::fprintf(stdout, "%s %.1f\n", label, double(sent.nsecsElapsed()) / 1e6);
            // Into a pipe, stdout is buffered in blocks; flushing gives the reader the line at
            // once.
            std::fflush(stdout);
            disconnect(*once);
        });
    }

    // The store behind the selector, which shows its rows by person.
    static QAbstractItemModel *store(QObject *selector)
    {
        // Two steps back: the selector's "model" is the one shown, and its "sourceModel" the
        // store. A missing link gives null.
        auto *shown = selector ? selector->property("model").value<QObject *>() : nullptr;
        return shown ? shown->property("sourceModel").value<QAbstractItemModel *>() : nullptr;
    }

    // From a row of the store to its row in the selector, -1 when the shown model is missing or
    // has no such method. The selector must not be null; select: checks it first.
    static int shownRow(QObject *selector, int storeRow)
    {
        auto *shown = selector->property("model").value<QObject *>();
        int row = -1;
        return shown && QMetaObject::invokeMethod(shown, "rowForSource", Q_RETURN_ARG(int, row), Q_ARG(int, storeRow))
            ? row
            : -1;
    }

    // The way back from shownRow(), so that "currentIndex" in a report counts as select: does.
    static int storeRow(QObject *selector, int shownRow)
    {
        auto *shown = selector->property("model").value<QObject *>();
        int row = -1;
        return shown && QMetaObject::invokeMethod(shown, "sourceRow", Q_RETURN_ARG(int, row), Q_ARG(int, shownRow))
            ? row
            : -1;
    }

    // The selector's first row whose certificate matches.
    template<typename Matches>
    static bool selectFirst(QQuickWindow *window, Matches matches)
    {
        // A missing selector counts as zero rows, so the loop is skipped and the step fails.
        QObject *selector = findNamed(window, QStringLiteral("certSelector"));
        const int rows = selector ? selector->property("count").toInt() : 0;
        for (int row = 0; row < rows; ++row) {
            QVariant value;
            QMetaObject::invokeMethod(selector, "valueAt", Q_RETURN_ARG(QVariant, value), Q_ARG(int, row));
            // These rows are already the selector's own, so the index is set without shownRow().
            if (matches(value))
                return selector->setProperty("currentIndex", row);
        }
        return false;
    }

    static bool swiping(QQuickWindow *window)
    {
        QQuickItem *view = findNamed(window, QStringLiteral("swipeView"));
        // Without a swipe view, or with a hidden one, there is nothing to wait for.
        auto *list = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!list || !view->isVisible())
            return false;
        // Where the list rests for the current page: its origin plus one page width and spacing
        // per page before it. With pages 400 wide and no spacing, page 1 rests at 400; a list at
        // 250 is still sliding, one at 399.8 is within the half pixel allowed for rounding.
        const qreal rest = list->property("originX").toReal()
            + view->property("currentIndex").toInt() * (list->width() + view->property("spacing").toReal());
        return std::abs(list->property("contentX").toReal() - rest) > 0.5;
    }

    // Runs the step again at the next tick, for at most 30 seconds.
    bool waitFor(const QString &step)
    {
        // The first call for a step starts the clock and later ones check it. One flag and one
        // deadline are enough, because the waiting step stays at the head and nothing behind it
        // runs.
        if (!m_waiting) {
            m_waiting = true;
            m_untilDeadline.setRemainingTime(30000);
        } else if (m_untilDeadline.hasExpired()) {
            m_waiting = false;
            std::fprintf(stderr, "probe: gave up on %s\n", qPrintable(step));
            return false;
        }
        // Back to the head, not the end: the steps after it rely on what it waits for.
        m_steps.prepend(step);
        return true;
    }

    // For what another process brings about, such as a later start handing over a file.
    bool until(QQuickWindow *window, const QString &step, const QString &condition)
    {
        // "errorMessage.visible=true" has its dot at 12 and its equals sign at 20, so the property
        // is the 7 characters from 13, "visible". The value is compared as text. A condition
        // lacking either sign fails at once instead of after 30 seconds.
        const int dot = condition.indexOf(QLatin1Char('.'));
        const int equals = condition.indexOf(QLatin1Char('='), dot);
        if (dot < 0 || equals < 0)
            return false;
        QQuickItem *item = findNamed(window, condition.left(dot));
        const QString property = condition.mid(dot + 1, equals - dot - 1);
        // The item is looked up on each try; one that does not exist yet is waited for like a
        // value that does not fit yet.
        if (item && QQmlProperty::read(item, property).toString() == condition.mid(equals + 1)) {
            m_waiting = false;
            return true;
        }
        return waitFor(step);
    }

    // Gathers the window's state into one JSON object. Keys about the selector, the barcode, the
    // code view or the menu button are left out when that item is missing, so a reader has to
    // allow for their absence.
    bool report(QQuickWindow *window, const QString &name)
    {
        QJsonObject object;
        if (QObject *selector = findNamed(window, QStringLiteral("certSelector"))) {
            const QVariant value = selector->property("currentValue");
            // The payload is raw bytes, which JSON cannot carry; Base64 can also be compared with
            // the store's text.
            object.insert(QStringLiteral("selected"), QString::fromLatin1(rawData(value).toBase64()));
            object.insert(QStringLiteral("selectedName"), holderName(value));
            object.insert(QStringLiteral("currentIndex"),
                          storeRow(selector, selector->property("currentIndex").toInt()));
        }
        if (QObject *barcode = findNamed(window, QStringLiteral("barcode"))) {
            const QVariant content = barcode->property("content");
            object.insert(QStringLiteral("payload"), QString::fromLatin1(content.toByteArray().toBase64()));
        }
        // The code as shown on top: the checker's view while presenting, else the page's.
        QQuickItem *presentation = findNamed(window, QStringLiteral("presentation"));
        // Both views use the same item names, so the one on top is searched for beneath its own
        // root.
        QQuickItem *codeView = presentation && presentation->isVisible()
            ? findItem(presentation, QStringLiteral("codeView"))
            : findNamed(window, QStringLiteral("codeView"));
        if (codeView) {
            object.insert(QStringLiteral("moduleSize"), codeView->property("moduleSize").toInt());
            if (QQuickItem *code = findItem(codeView, QStringLiteral("barcode"))) {
                // The code is square, so the shorter side bounds it: an item of 300x420 gives 300.
                object.insert(QStringLiteral("codeSide"), std::min(code->width(), code->height()));
                object.insert(QStringLiteral("modules"), code->property("symbolSize").toSize().width());
            }
        }
        object.insert(QStringLiteral("windowHeight"), window->height());
        QJsonArray texts;
        collectTexts(window->contentItem(), texts);
        object.insert(QStringLiteral("texts"), texts);
        QJsonArray geometry;
        collectTextGeometry(window->contentItem(), geometry);
        object.insert(QStringLiteral("textGeometry"), geometry);
        object.insert(QStringLiteral("windowWidth"), window->width());
        object.insert(QStringLiteral("windowHeight"), window->height());
        object.insert(QStringLiteral("visibility"), int(window->visibility()));
        object.insert(QStringLiteral("minimumWidth"), window->minimumWidth());
        if (QQuickItem *menuButton = findNamed(window, QStringLiteral("menuButton"))) {
            const QRectF inScene = menuButton->mapRectToScene(QRectF(0, 0, menuButton->width(), menuButton->height()));
            object.insert(QStringLiteral("menuButton"),
                          QJsonArray { inScene.x(), inScene.y(), inScene.width(), inScene.height() });
        }
        // The texts beneath "loader" once more on their own, to tell them from the page's. The key
        // is there even when the list is empty.
        QJsonArray sheetTexts;
        if (auto *loader = findNamed(window, QStringLiteral("loader")))
            collectTexts(loader, sheetTexts);
        object.insert(QStringLiteral("sheetTexts"), sheetTexts);
        QFile file(QDir(m_out).filePath(name + QStringLiteral(".json")));
        // A folder that is missing or not writable fails the step.
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
    }

    QString m_out;
    QStringList m_steps;
    QTimer m_timer;
    // Until then no step is taken; wait: sets it.
    QDeadlineTimer m_resumeAt;
    // Has a meaning only while m_waiting is true.
    QDeadlineTimer m_untilDeadline;
    bool m_waiting = false;
    bool m_prepared = false;
    // Once set it stays set, and decides the exit code.
    bool m_failed = false;
};

// Called from the constructor of the application object, so the clock and the palette are set
// before main() goes on to load the window.
void startProbe()
{
    if (qEnvironmentVariableIsSet("SANIVO_PROBE_NOW"))
        OrvoHealthCertificateClock::setCurrentDateTime(
            QDateTime::fromString(qEnvironmentVariable("SANIVO_PROBE_NOW"), Qt::ISODate));
    if (qEnvironmentVariableIntValue("SANIVO_PROBE_DARK") == 1)
        QGuiApplication::setPalette(darkPalette());
    // Without steps there is no probe, and the program runs until it is closed. The probe has no
    // parent and lives as long as the process.
    if (qEnvironmentVariableIsSet("SANIVO_PROBE_STEPS"))
        new Probe;
}

} // namespace

// Registers the function while the program's statics are set up, so that linking this file in is
// enough and main() needs no call.
Q_COREAPP_STARTUP_FUNCTION(startProbe)
