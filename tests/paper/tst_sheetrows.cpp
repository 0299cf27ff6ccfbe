// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The rows a paper copy prints are the rows the window's detail sheet shows: the same labels
// and values, none more, none fewer.

#include "certificatepresentation.h"
#include "certificatesheet.h"
#include "uihelper.h"

#include <certificatefixtures.h>
#include <lattix.h>
#include <localedata.h>
#include <orvohealthcertificateparser.h>
#include <orvohealthcertificateqml.h>
#include <orvolocalizedcontext.h>
#include <orvolocalizedstring.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// Flags are left off paper; links are plain text there.
QString comparable(QString text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // The regional indicator symbols, which show as a flag when two stand together.
    static const QRegularExpression flags(QStringLiteral("[\\x{1F1E6}-\\x{1F1FF}]"));
    // Tags are cut out before the entities below are turned back into characters. The other way
    // round, an escaped angle bracket in a value could be taken for the start of a tag and swallow
    // text.
    text.remove(tags).remove(flags);
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return text.trimmed();
}

void collectTexts(QQuickItem *item, QStringList *texts)
{
    // A hidden item ends the walk for its whole branch, since its children are not shown either.
    if (!item->isVisible()) {
        return;
    }
    // Checked by class name, which needs no private Qt header and also matches types derived from
    // it, such as styled labels.
    if (item->inherits("QQuickText")) {
        const QString text = comparable(item->property("text").toString());
        if (!text.isEmpty()) {
            texts->append(text);
        }
    }
    for (QQuickItem *child : item->childItems()) {
        collectTexts(child, texts);
    }
}

} // namespace

class SheetRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any text is looked up, so that the sheet and the printed rows draw on the
        // same translations.
        OrvoLocalizedString::setApplicationDomain("sanivo");
        m_engine = std::make_unique<QQmlEngine>();
        Lattix::initialize(m_engine.get());
        LocaleData::initialize(m_engine.get());
        OrvoHealthCertificateQml::initialize(m_engine.get());
        // The engine takes ownership of the object a singleton callback returns, so the plain new
        // needs no matching delete.
        qmlRegisterSingletonType<UiHelper>("org.sanivo.app", 1, 0, "UiHelper",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * { return new UiHelper; });
        qmlRegisterSingletonType<CertificatePresentation>(
            "org.sanivo.app", 1, 0, "CertificatePresentation",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new CertificatePresentation; });
        // In place before any sheet is created, because its bindings look up names through the
        // root context.
        m_engine->rootContext()->setContextObject(new OrvoLocalizedContext(m_engine.get()));
    }

    // The sheet column is the first part of a QML file name, so it has to match the kind of
    // certificate in the payload.
    void sameRows_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("payload");
        Fixtures::VaccinationSpec firstDose;
        firstDose.dose = 1;
        QTest::newRow("A complete vaccination") << QStringLiteral("Vaccination") << Fixtures::vaccination();
        QTest::newRow("A first dose") << QStringLiteral("Vaccination") << Fixtures::vaccination(firstDose);
        Fixtures::TestSpec positive;
        positive.positive = true;
        positive.nucleicAcid = true;
        QTest::newRow("A rapid test") << QStringLiteral("Test") << Fixtures::test();
        QTest::newRow("A positive PCR test") << QStringLiteral("Test") << Fixtures::test(positive);
        QTest::newRow("A recovery") << QStringLiteral("Recovery") << Fixtures::recovery();
    }

    void sameRows()
    {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, payload);
        const QVariant record = OrvoHealthCertificateParser::parse(payload);
        // Checked first, so that a payload that does not parse is reported as such and not as a
        // difference between rows.
        QVERIFY(record.isValid());

        // For the sheet "Test" this loads TestDetailsSheet.qml. A qrc address is loaded at once,
        // so the component is ready or has failed by the next line.
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/%1DetailsSheet.qml").arg(sheet)));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The certificate is passed as an initial property, so it is there before the bindings are
        // first evaluated. The created object has no parent, and the unique_ptr deletes it.
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({ { QStringLiteral("certificate"), record } }));
        auto *item = qobject_cast<QQuickItem *>(object.get());
        QVERIFY2(item, qPrintable(component.errorString()));
        QStringList shown;
        collectTexts(item, &shown);

        QStringList printed;
        for (const CertificateSheet::Row &row : CertificateSheet::rows(record)) {
            for (const QString &text : { row.label, row.text }) {
                // Blank entries are left out here just as collectTexts() leaves them out, or a row
                // without a value would count on one side only.
                if (!comparable(text).isEmpty()) {
                    printed.append(comparable(text));
                }
            }
        }
        // The walk through the items need not follow the order of the rows, so position is not
        // compared. Sorting keeps duplicates, so a text that appears twice on one side must do so
        // on the other.
        shown.sort();
        printed.sort();
        QCOMPARE(printed, shown);
    }
};

QTEST_MAIN(SheetRowsTest)
#include "tst_sheetrows.moc"
