// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The catalogues against a fresh template of the sources, and the window in one language
// (LANGUAGE) at desktop and phone size: no text cut short or beyond its place, the layout
// mirrored exactly where the locale reads right to left.

#include "certificatepresentation.h"
#include "certificatesmodel.h"
#include "holdergroups.h"
#include "uihelper.h"

#include <barquill.h>
#include <certificatefixtures.h>
#include <lattix.h>
#include <localedata.h>
#include <orvohealthcertificateqml.h>
#include <orvolocalizedcontext.h>
#include <orvolocalizedstring.h>

#include <ZXing/ReadBarcode.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// One row per language under test. The window test takes its default locale from the row, and the
// catalogue test takes the expected plural rule and the forms excused from naming %1. A catalogue
// whose code has no row here fails, so a new language needs a row as well as its .po file.
struct Language
{
    // Compared whole with the first part of LANGUAGE, with the base name of the .po file and with
    // the catalogue's Language header.
    const char *code;
    // The locale a user of the language typically has, for numbers and dates.
    const char *locale;
    // Must equal the catalogue's Plural-Forms header once spaces are removed from both. Spacing
    // may therefore differ, but brackets and the closing semicolon may not.
    const char *pluralForms;
    // Forms chosen for one number only, which may name it in words instead of %1.
    QVector<int> singleNumberForms;
};

// Plural forms as gettext and CLDR give them.
const QVector<Language> &languages()
{
    // The last column follows from the rule. Arabic forms 0, 1 and 2 each serve one number, so all
    // three are listed. Ukrainian form 0 serves 21 and 31 as well as 1, so it must keep %1 and is
    // not listed.
    static const QVector<Language> table = {
        { "ar",
          "ar_EG",
          "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
          { 0, 1, 2 } },
        { "de", "de_DE", "nplurals=2; plural=(n != 1);", {} },
        { "es", "es_ES", "nplurals=2; plural=(n != 1);", {} },
        { "fr", "fr_FR", "nplurals=2; plural=(n > 1);", {} },
        { "it", "it_IT", "nplurals=2; plural=(n != 1);", {} },
        { "nl", "nl_NL", "nplurals=2; plural=(n != 1);", {} },
        { "pl",
          "pl_PL",
          "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
          { 0 } },
        { "pt", "pt_PT", "nplurals=2; plural=(n != 1);", {} },
        { "ro", "ro_RO", "nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);", { 0 } },
        { "tr", "tr_TR", "nplurals=2; plural=(n != 1);", {} },
        { "uk",
          "uk_UA",
          "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
          {} },
    };
    return table;
}

// The pointer leads into the static table, so it stays valid for the whole run and must not be
// deleted. It is null for an unknown code, which callers have to check.
const Language *findLanguage(const QString &code)
{
    for (const Language &language : languages()) {
        if (code == QLatin1String(language.code))
            return &language;
    }
    return nullptr;
}

// One message of a catalogue or template, identified by context and id together. The plural is
// empty for a message without plural forms. The translations hold one string per msgstr line in
// file order, so a message with three forms has three.
struct Entry
{
    QString context;
    QString id;
    QString plural;
    QStringList translations;
    bool fuzzy = false;
    QString key() const { return context + QChar(4) + id; }
};

// What readCatalogue returns. A file that cannot be opened sets the error and leaves the rest
// empty. A file that opens but holds no messages leaves the error empty too, so a caller that
// needs entries must check for them separately.
struct Catalogue
{
    QString error;
    QMap<QString, QString> header;
    QVector<Entry> entries;
};

QString unquote(QStringView line)
{
    const QStringView text = line.trimmed();
    // A lone quote both starts and ends with a quote, so the length has to be checked as well.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return {};
    QString result;
    for (int i = 1; i < text.size() - 1; ++i) {
        QChar c = text.at(i);
        // The bound keeps the closing quote out of an escape: a backslash directly before it is
        // taken as a plain character.
        if (c == QLatin1Char('\\') && i + 1 < text.size() - 1) {
            c = text.at(++i);
            c = c == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : c == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : c;
        }
        result += c;
    }
    return result;
}

// Enough of the PO format for what msgmerge, msgcat, xgettext and hands write; obsolete entries are
// left out.
Catalogue readCatalogue(const QString &path)
{
    Catalogue catalogue;
    QFile file(path);
    // Text mode turns CRLF line ends into plain line feeds, so no carriage return is left at the
    // end of a line.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        catalogue.error = QStringLiteral("cannot read ") + path;
        return catalogue;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    Entry entry;
    bool started = false;
    // The string that a following line of bare quoted text extends. It points into entry, so
    // finish must clear it when it replaces the entry, and it is set again after each append to
    // the translations, which may move the strings.
    QString *continued = nullptr;
    // Closes the entry being read and starts an empty one. Without a keyword since the last call
    // nothing is stored, so several blank lines in a row or a block of comments add no entry.
    const auto finish = [&] {
        // The message with neither id nor context is the header. Its translation is a list of
        // "Name: value" lines, which go into the map instead of among the entries.
        if (started && entry.id.isEmpty() && entry.context.isEmpty() && !entry.translations.isEmpty()) {
            const auto fields = entry.translations.first().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &field : fields) {
                // Only the first colon divides name from value, so "X: a:b" gives the value "a:b".
                // Lines without a colon, or with nothing before it, are passed over.
                const int colon = field.indexOf(QLatin1Char(':'));
                if (colon > 0)
                    catalogue.header.insert(field.left(colon).trimmed(), field.mid(colon + 1).trimmed());
            }
        } else if (started) {
            catalogue.entries.append(entry);
        }
        // Done even if nothing was started, so that a fuzzy flag from a block of comments alone
        // does not carry over to the next message.
        entry = Entry();
        started = false;
        continued = nullptr;
    };
    for (const QString &line : lines) {
        // An entry ends at a blank line, or where the next one begins right after its msgstr.
        const bool begins = line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("msgctxt"))
            || line.startsWith(QLatin1String("msgid "));
        // Until a msgstr has been read, these lines still belong to the same entry: msgid after
        // msgctxt must not split it. The space in "msgid " keeps msgid_plural from counting as a
        // beginning.
        if (begins && !entry.translations.isEmpty())
            finish();
        if (line.trimmed().isEmpty()) {
            finish();
        } else if (line.startsWith(QLatin1String("#,"))) {
            // An entry may have more than one line of flags, and a later one without "fuzzy" must
            // not clear the mark.
            entry.fuzzy = entry.fuzzy || line.contains(QLatin1String("fuzzy"));
        } else if (line.startsWith(QLatin1Char('#'))) {
            // Besides ordinary comments this takes the lines starting with "#~", which is how
            // obsolete entries are left out. It has to come after the test for flags, which start
            // with the same character.
            continue;
        } else if (line.startsWith(QLatin1Char('"'))) {
            // Quoted text before any keyword has nothing to extend and is dropped.
            if (continued)
                *continued += unquote(line);
        } else {
            // The keyword ends at the first space, so a plural line gives "msgstr[2]" and is
            // recognised below by its start.
            const int space = line.indexOf(QLatin1Char(' '));
            const QString keyword = line.left(space);
            const QString value = unquote(QStringView(line).mid(space + 1));
            started = true;
            if (keyword == QLatin1String("msgctxt")) {
                entry.context = value;
                continued = &entry.context;
            } else if (keyword == QLatin1String("msgid")) {
                entry.id = value;
                continued = &entry.id;
            } else if (keyword == QLatin1String("msgid_plural")) {
                entry.plural = value;
                continued = &entry.plural;
            } else if (keyword.startsWith(QLatin1String("msgstr"))) {
                // The number in the brackets is not read: a form's index is its place in the file.
                entry.translations.append(value);
                continued = &entry.translations.last();
            }
        }
    }
    // A last entry that no blank line follows is still open here.
    finish();
    return catalogue;
}

// Gives a set, so order and repetition do not matter: "%1 of %2" and "%2: %1, %1" have the same
// placeholders. That leaves translators free to rearrange a sentence.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QSet<QString> found;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

// A QSet has no fixed order. Sorting keeps the failure messages the same from run to run.
QString listed(const QSet<QString> &set)
{
    QStringList list = set.values();
    list.sort();
    return list.join(QLatin1Char(' '));
}

QString normalized(QString pluralForms)
{
    return pluralForms.remove(QLatin1Char(' '));
}

// Collects the non-empty texts that are showing, parents before children. An invisible or fully
// transparent item takes its whole subtree out of the result, and a null root gives an empty list.
QVector<QQuickItem *> texts(QQuickItem *root)
{
    QVector<QQuickItem *> found;
    if (!root || !root->isVisible() || root->opacity() == 0)
        return found;
    // The class is matched by name because QQuickText is declared only in Qt's private headers.
    // Types derived from it match too.
    if (root->inherits("QQuickText") && !root->property("text").toString().isEmpty())
        found.append(root);
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        found += texts(child);
    return found;
}

// Depth first, the first match wins. Unlike texts it also finds hidden items, so finding an item
// does not mean that it is showing. A null root gives null, so a lookup may be passed straight in.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Compares the whole text and looks only at what texts returns, so a label that is hidden or has
// anything added to it is not found.
QQuickItem *findText(QQuickItem *root, const QString &text)
{
    const auto all = texts(root);
    for (QQuickItem *item : all) {
        if (item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

// The item's own box in the coordinates of the window's scene. Text wider than its item reaches
// beyond this box, which is why overflowing checks contentWidth separately.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Returns the bytes of the QR code in the image, or an empty array if none can be read. In that
// case the mirrored flag is left as the caller set it.
QByteArray readCode(const QImage &image, bool *mirrored)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // QImage pads each row to a multiple of four bytes, so a grey image 90 pixels wide takes 92
    // bytes a row. The reader needs that row length, or the rows would appear sheared.
    const auto result = ZXing::ReadBarcode(
        ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, gray.bytesPerLine()),
        hints);
    if (!result.isValid())
        return {};
    *mirrored = result.isMirrored();
    const auto &bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace

// initTestCase prepares the language, the model and the QML singletons. The catalogue test then
// runs once per language and template message, the window test once per form. Model and groups
// serve both windows, while the engine is built anew for each. Without LANGUAGE there is no model,
// and the window test skips before it would need one.
class TestTranslations : public QObject
{
    Q_OBJECT

    QString m_code;
    const Language *m_language = nullptr;
    // Members are destroyed in reverse order, so the engine goes first, then the groups, and last
    // the model that both use.
    std::unique_ptr<CertificatesModel> m_model;
    std::unique_ptr<HolderGroups> m_groups;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine as its root object, so it must be cleared whenever the engine is reset.
    QQuickWindow *m_window = nullptr;

    // Every text below root that is cut short, wider than its place or beyond the window's sides;
    // with labelsOnly, the form labels alone (values are the certificate's own).
    QStringList overflowing(QQuickItem *root, const QString &where, bool labelsOnly = false) const
    {
        QStringList problems;
        auto all = texts(root);
        // An item without this property gives an invalid QVariant, which reads as false, so
        // everything not marked as a form label is removed.
        if (labelsOnly)
            all.erase(
                std::remove_if(all.begin(), all.end(),
                               [](const QQuickItem *item) { return !item->property("__lattixFormLabel").toBool(); }),
                all.end());
        for (const QQuickItem *item : all) {
            const QString text = item->property("text").toString();
            const QRectF rect = sceneRect(item);
            const qreal contentWidth = item->property("contentWidth").toReal();
            QString problem;
            // At most one problem is named per text. Truncation is checked first because a
            // shortened text can fit its width. The other checks allow one pixel for rounding: in
            // an item 100 px wide, 101 px of content pass and 102 are reported.
            if (item->property("truncated").toBool())
                problem = QStringLiteral("is cut short");
            else if (contentWidth > item->width() + 1)
                problem = QStringLiteral("needs %1 px of %2").arg(contentWidth).arg(item->width());
            else if (rect.left() < -1 || rect.right() > m_window->width() + 1)
                problem = QStringLiteral("lies beyond the window (%1 to %2)").arg(rect.left()).arg(rect.right());
            if (!problem.isEmpty())
                problems.append(QStringLiteral("%1: \"%2\" %3").arg(where, text, problem));
        }
        // Finding no text counts as a problem, otherwise a part of the window that failed to
        // appear would pass unnoticed.
        if (all.isEmpty())
            problems.append(where + QStringLiteral(": no text shown"));
        return problems;
    }

    // Searched afresh on each call, so it follows the current window. The result is null until the
    // page has created the item.
    QObject *selector() const { return findItem(m_window->contentItem(), QStringLiteral("certSelector")); }

    // Selects the first certificate of the type through the selector, as a user would, and returns
    // false if the model has none. The selector's rows must match the model's, which window()
    // waits for.
    bool selectType(int type)
    {
        for (int row = 0; row < m_model->rowCount({}); ++row) {
            if (m_model->data(m_model->index(row), CertificatesModel::TypeRole).toInt() == type)
                return selector()->setProperty("currentIndex", row);
        }
        return false;
    }

    // The page on top of the stack, or null while there is none. findItem accepts that null.
    QQuickItem *page() const
    {
        auto *stack = QQmlProperty::read(m_window, QStringLiteral("pageStack")).value<QObject *>();
        return stack ? QQmlProperty::read(stack, QStringLiteral("currentItem")).value<QQuickItem *>() : nullptr;
    }

    bool showView(int index)
    {
        QQuickItem *swipeView = findItem(m_window->contentItem(), QStringLiteral("swipeView"));
        if (!swipeView || !swipeView->setProperty("currentIndex", index))
            return false;
        // Until the swipe has come to rest.
        auto *list = QQmlProperty::read(swipeView, QStringLiteral("contentItem")).value<QQuickItem *>();
        return list && QTest::qWaitFor([&] {
                   // The distance is compared without its sign, so the check holds whichever way
                   // the views are laid out. With views 360 px wide, view 1 is reached at an
                   // offset of 360 or -360. The list must also have stopped moving, or positions
                   // measured afterwards could still change.
                   const qreal x = QQmlProperty::read(list, QStringLiteral("contentX")).toReal();
                   return qAbs(qAbs(x - list->property("originX").toReal()) - index * swipeView->width()) < 1
                       && !list->property("moving").toBool();
               });
    }

    bool rightToLeft() const { return QLocale().textDirection() == Qt::RightToLeft; }

private Q_SLOTS:
    void initTestCase()
    {
        // LANGUAGE may be a list in order of preference: "de:en" is tested as "de".
        m_code = qEnvironmentVariable("LANGUAGE").section(QLatin1Char(':'), 0, 0);
        if (m_code.isEmpty())
            return;
        m_language = findLanguage(m_code);
        QVERIFY2(m_language, qPrintable(QStringLiteral("no row for %1 in the table of languages").arg(m_code)));
        // Must come before anything that builds a QLocale without arguments, as rightToLeft and
        // checkLocaleDigits do: such an object takes the default in force when it is made.
        QLocale::setDefault(QLocale(QString::fromLatin1(m_language->locale)));

        QIcon::setFallbackThemeName(QStringLiteral("sanivo"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("sanivo.org"));
        QCoreApplication::setApplicationName(QStringLiteral("sanivo-translationtest"));
        OrvoLocalizedString::setApplicationDomain("sanivo");
        // Without a translation i18n returns the source text, so an unchanged "Delete" means that
        // no catalogue was loaded. This relies on every language in the table having another word
        // for it.
        QVERIFY2(i18n("Delete") != QLatin1String("Delete"), "the catalogue is not found");

        // The samples, and a test and a recovery certificate beside them.
        m_model = std::make_unique<CertificatesModel>(true);
        QVERIFY(m_model->importCertificateFromText(QString::fromLatin1(Fixtures::test({}))));
        QVERIFY(m_model->importCertificateFromText(QString::fromLatin1(Fixtures::recovery({}))));
        // One engine after another, each given the one store.
        static CertificatesModel *model = m_model.get();
        qmlRegisterSingletonType<CertificatesModel>("org.sanivo.app", 1, 0, "CertificatesModel",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                        // An engine deletes the singletons it receives from
                                                        // a callback unless told otherwise. The end of the
                                                        // first window would then destroy the model that
                                                        // m_model owns and the second window needs.
                                                        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
                                                        return model;
                                                    });
        qmlRegisterSingletonType<UiHelper>("org.sanivo.app", 1, 0, "UiHelper",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * { return new UiHelper; });
        qmlRegisterSingletonType<CertificatePresentation>(
            "org.sanivo.app", 1, 0, "CertificatePresentation",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new CertificatePresentation; });
        m_groups = std::make_unique<HolderGroups>(m_model.get(), HolderGroups::InMemory);
        static HolderGroups *groups = m_groups.get();
        qmlRegisterSingletonType<HolderGroups>("org.sanivo.app", 1, 0, "HolderGroups",
                                               [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                   // As with the model: m_groups stays the owner across
                                                   // both engines.
                                                   QQmlEngine::setObjectOwnership(groups, QQmlEngine::CppOwnership);
                                                   return groups;
                                               });
    }

    // Without LANGUAGE every catalogue in po/, else that language's.
    void catalogue_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("plural");

        // The rows come from the template, so each message in the sources is looked for in each
        // catalogue. Entries that only a catalogue has are not examined.
        const Catalogue pot = readCatalogue(QStringLiteral(SANIVO_TRANSLATIONS_TEMPLATE));
        // An empty template would give no rows, and the test would check nothing.
        QVERIFY2(pot.error.isEmpty() && !pot.entries.isEmpty(), qPrintable(pot.error));
        QStringList codes;
        if (!m_code.isEmpty()) {
            codes.append(m_code);
        } else {
            const auto files = QDir(QStringLiteral(SANIVO_PO_DIR)).entryInfoList({ QStringLiteral("*.po") });
            for (const QFileInfo &file : files)
                codes.append(file.completeBaseName());
        }
        for (const QString &code : qAsConst(codes)) {
            for (const Entry &entry : pot.entries) {
                const QString row = code + QStringLiteral(": ")
                    + (entry.context.isEmpty() ? QString() : entry.context + QStringLiteral(" | ")) + entry.id;
                // Only the name of the row is shortened. The lookup uses the full context and id
                // from the columns.
                QTest::newRow(qPrintable(row.left(120))) << code << entry.context << entry.id << entry.plural;
            }
        }
    }

    void catalogue()
    {
        QFETCH(QString, code);
        QFETCH(QString, context);
        QFETCH(QString, id);
        QFETCH(QString, plural);

        // There is a row for each message, so each catalogue is parsed once and kept for the rows
        // that follow.
        static QMap<QString, Catalogue> read;
        if (!read.contains(code))
            read.insert(code, readCatalogue(QStringLiteral(SANIVO_PO_DIR "/") + code + QStringLiteral(".po")));
        const Catalogue &catalogue = read[code];
        QVERIFY2(catalogue.error.isEmpty(), qPrintable(catalogue.error));

        const Language *language = findLanguage(code);
        QVERIFY2(language, qPrintable(QStringLiteral("no row for %1 in the table of languages").arg(code)));
        QCOMPARE(catalogue.header.value(QStringLiteral("Language")), code);
        // The plural rule is checked before the forms, because singleNumberForms has meaning only
        // if the catalogue numbers its forms by the rule in the table.
        QCOMPARE(normalized(catalogue.header.value(QStringLiteral("Plural-Forms"))),
                 normalized(QString::fromLatin1(language->pluralForms)));

        const Entry *found = nullptr;
        for (const Entry &entry : catalogue.entries) {
            // The same id may occur in several contexts with different translations, so both must
            // match.
            if (entry.id == id && entry.context == context) {
                found = &entry;
                break;
            }
        }
        QVERIFY2(found, "missing");
        QVERIFY2(!found->fuzzy, "fuzzy");
        QCOMPARE(found->plural, plural);
        // Cuts the count out of the header: from "nplurals=6; plural=(...)" the part between the
        // first two equals signs is "6; plural", and up to the semicolon that leaves 6.
        const int forms = plural.isEmpty() ? 1
                                           : catalogue.header.value(QStringLiteral("Plural-Forms"))
                                                 .section(QLatin1Char('='), 1, 1)
                                                 .section(QLatin1Char(';'), 0, 0)
                                                 .toInt();
        QCOMPARE(found->translations.size(), forms);
        // The plural text sets the standard, since a singular such as "One day" may lack the %1
        // that "%1 days" has.
        const QSet<QString> expected = placeholders(plural.isEmpty() ? id : plural);
        for (int form = 0; form < forms; ++form) {
            const QString &translation = found->translations.at(form);
            QVERIFY2(!translation.isEmpty(), qPrintable(QStringLiteral("form %1 untranslated").arg(form)));
            QSet<QString> wanted = expected;
            QSet<QString> got = placeholders(translation);
            // %1 is taken out of both sets, so such a form may have it or leave it out. Other
            // placeholders still have to match: Arabic form 1 may drop %1 but not %2.
            if (!plural.isEmpty() && language->singleNumberForms.contains(form)) {
                wanted.remove(QStringLiteral("%1"));
                got.remove(QStringLiteral("%1"));
            }
            QVERIFY2(got == wanted,
                     qPrintable(QStringLiteral("form %1 has placeholders \"%2\", wanted \"%3\": %4")
                                    .arg(form)
                                    .arg(listed(got), listed(wanted), translation)));
        }
    }

    void window_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << false << QSize(900, 700);
        QTest::newRow("phone") << true << QSize(360, 720);
    }

    void window()
    {
        QFETCH(bool, phone);
        QFETCH(QSize, size);
        if (m_code.isEmpty())
            QSKIP("Run with LANGUAGE set to see the window in that language");
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            QSKIP("The offscreen platform cannot grab a window: install xvfb-run");

        // Resetting the engine destroys its window, so the pointer is cleared first.
        m_window = nullptr;
        m_engine.reset();
        // The toolkit reads the form when an engine makes its settings.
        qputenv("SANIVO_FORCE_MOBILE", phone ? "1" : "0");
        m_engine = std::make_unique<QQmlApplicationEngine>();
        Lattix::initialize(m_engine.get());
        Barquill::initialize(m_engine.get());
        LocaleData::initialize(m_engine.get());
        OrvoHealthCertificateQml::initialize(m_engine.get());
        // Has to be set before main.qml is loaded, because the bindings there look up names in
        // this object as they are first evaluated.
        m_engine->rootContext()->setContextObject(new OrvoLocalizedContext(m_engine.get()));
        m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The window system may apply the new size later. Measuring before that would judge the
        // layout at the wrong width.
        QTRY_COMPARE(m_window->size(), size);
        QTRY_VERIFY(selector() && selector()->property("count").toInt() == m_model->rowCount({}));
        // It opens on the code.
        QQuickItem *swipeView = findItem(page(), QStringLiteral("swipeView"));
        QVERIFY(swipeView);
        // A fixed wait rather than a retry: the view must still be the first one after things have
        // settled, and a retry would be content with its state at the start.
        QTest::qWait(300);
        QCOMPARE(swipeView->property("currentIndex").toInt(), 0);
        QTRY_VERIFY(QRectF(0, 0, m_window->width(), m_window->height())
                        .contains(sceneRect(findItem(page(), QStringLiteral("barcode"))).center()));

        const bool mirrored = rightToLeft();
        const QString form = QString::fromLatin1(phone ? "phone" : "desktop");
        // Text problems are gathered over the whole run and reported together at the end, while a
        // failed QVERIFY ends the row at once.
        QStringList problems;
        auto *toolBar = QQmlProperty::read(m_window, QStringLiteral("header")).value<QQuickItem *>();
        QQuickItem *tabBar = QQmlProperty::read(page(), QStringLiteral("footer")).value<QQuickItem *>();
        QVERIFY(toolBar && tabBar);

        for (int type :
             { OrvoHealthCertificate::Vaccination, OrvoHealthCertificate::Test, OrvoHealthCertificate::Recovery }) {
            const QString where = form + QStringLiteral(", certificate kind %1, ").arg(type);
            QVERIFY(selectType(type));
            // The previous round ended on the second view.
            QVERIFY(showView(0));
            problems += overflowing(toolBar, where + QStringLiteral("tool bar"));
            problems += overflowing(tabBar, where + QStringLiteral("tab bar"));
            // Starting from the heading's parent takes in the texts beside the heading as well.
            problems += overflowing(findItem(page(), QStringLiteral("heading"))->parentItem(),
                                    where + QStringLiteral("code view"));

            // The code reads as it is, in either direction.
            QQuickItem *barcode = findItem(page(), QStringLiteral("barcode"));
            QVERIFY(barcode);
            // The rectangle is in scene units and the grabbed image in pixels, so the cut fits
            // where the device pixel ratio is 1.
            const QImage shot = m_window->grabWindow().copy(sceneRect(barcode).toAlignedRect());
            // Starts as true, so that only a successful read can clear it.
            bool codeMirrored = true;
            const QByteArray expected = QQmlProperty::read(barcode, QStringLiteral("content")).toByteArray();
            QVERIFY(!expected.isEmpty());
            QCOMPARE(readCode(shot, &codeMirrored), expected);
            QVERIFY2(!codeMirrored, "the QR code is drawn mirrored");

            QVERIFY(showView(1));
            QQuickItem *sheet = findItem(page(), QStringLiteral("loader"));
            QVERIFY(sheet);
            QTest::qWait(50);
            problems += overflowing(sheet, where + QStringLiteral("sheet"), true);
            checkSheetDirection(sheet, !phone, mirrored);
            if (type == OrvoHealthCertificate::Vaccination)
                checkLocaleDigits(sheet);
            // A failed QVERIFY inside a helper returns from that helper alone. Without this check
            // the loop would carry on after the failure.
            if (QTest::currentTestFailed())
                return;
        }

        // The selector shows a Latin-script name as it stands.
        QVERIFY(selectType(OrvoHealthCertificate::Vaccination));
        // Certificate texts are shown inside directional isolates; the letters between them count.
        const auto withoutIsolates
            = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]"))); };
        const QString holder = withoutIsolates(findItem(page(), QStringLiteral("name"))->property("text").toString());
        QVERIFY(!holder.isEmpty());
        const QString selectorText = withoutIsolates(selector()->property("displayText").toString());
        QVERIFY2(selectorText.contains(holder), qPrintable(selectorText));

        // Tool bar and tab bar read from the side the language starts on.
        QQuickItem *menuButton = findItem(toolBar, QStringLiteral("menuButton"));
        QVERIFY(menuButton);
        // One comparison serves both directions. In a window 900 px wide, a button centred at 880
        // gives false, as wanted for left to right, and one centred at 20 gives true, as wanted
        // for a mirrored layout.
        QCOMPARE(sceneRect(menuButton).center().x() < m_window->width() / 2.0, mirrored);
        QQuickItem *firstTab = findText(tabBar, i18n("Certificate"));
        QQuickItem *secondTab = findText(tabBar, i18n("Detail"));
        QVERIFY(firstTab && secondTab);
        QCOMPARE(sceneRect(firstTab).center().x() > sceneRect(secondTab).center().x(), mirrored);

        // The menu.
        QVERIFY(QMetaObject::invokeMethod(toolBar, "showMenu"));
        auto *menu = QQmlProperty::read(toolBar, QStringLiteral("menu")).value<QObject *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        auto *menuContent = menu->property("contentItem").value<QQuickItem *>();
        QVERIFY(menuContent && menuContent->parentItem());
        // Measured from the parent of the content, so that texts placed beside the content in the
        // popup are included.
        problems += overflowing(menuContent->parentItem(), form + QStringLiteral(", menu"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        // The banner, with the error of an import from the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("not a certificate"));
        m_model->importCertificateFromClipboard();
        QQuickItem *banner = findItem(page(), QStringLiteral("errorMessage"));
        QVERIFY(banner);
        QTRY_VERIFY(banner->isVisible());
        QTest::qWait(50);
        problems += overflowing(banner, form + QStringLiteral(", banner"));
        QQuickItem *message = findItem(banner, QStringLiteral("messageText"));
        QQuickItem *close = findItem(banner, QStringLiteral("closeButton"));
        QVERIFY(message && close);
        QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(sceneRect(close)),
                 "the banner's close button lies outside the window");
        QCOMPARE(sceneRect(close).center().x() < sceneRect(message).center().x(), mirrored);
        QMetaObject::invokeMethod(close, "clicked");
        banner->setVisible(false);

        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        // The window and engine go while the model and groups that the QML uses still exist.
        m_window = nullptr;
        m_engine.reset();
    }

private:
    // Labels beside their fields (wide) or above them, on the side the language starts on.
    void checkSheetDirection(QQuickItem *sheet, bool wide, bool mirrored)
    {
        QQuickItem *name = findItem(sheet, QStringLiteral("name"));
        QVERIFY(name);
        const QRectF field = sceneRect(name);
        // Found by its translated text, so the sheet's label must come from the same message as
        // this one.
        QQuickItem *label = findText(sheet, i18n("Name:"));
        QVERIFY(label);
        const QRectF rect = sceneRect(label);
        // In the wide form the label must end before the field begins, seen from the reading side,
        // with one pixel of tolerance: for a field starting at 300, a label may end at 301. In the
        // narrow form both must share their starting edge, the right one when mirrored.
        if (wide && mirrored)
            QVERIFY2(rect.left() >= field.right() - 1, "the label does not stand right of its field");
        else if (wide)
            QVERIFY2(rect.right() <= field.left() + 1, "the label does not stand left of its field");
        else if (mirrored)
            QVERIFY2(qAbs(rect.right() - field.right()) <= 1, "the label does not start at the right");
        else
            QVERIFY2(qAbs(rect.left() - field.left()) <= 1, "the label does not start at the left");
    }

    // Dates and counts in the locale's own digits.
    void checkLocaleDigits(QQuickItem *sheet)
    {
        // The ten digits of a script follow each other in Unicode, so the zero gives the range. If
        // it is U+0660, digits up to U+0669 pass, while an ASCII 7 is also a digit to isDigit and
        // fails.
        const QChar zero = QLocale().zeroDigit();
        for (const char *name : { "date", "dose", "issued" }) {
            QQuickItem *item = findItem(sheet, QString::fromLatin1(name));
            QVERIFY(item);
            const QString text = item->property("text").toString();
            bool digits = false;
            for (const QChar c : text) {
                if (!c.isDigit())
                    continue;
                digits = true;
                QVERIFY2(c.unicode() >= zero.unicode() && c.unicode() <= zero.unicode() + 9,
                         qPrintable(QStringLiteral("%1 is \"%2\"").arg(QLatin1String(name), text)));
            }
            // A text without digits would pass the loop untested, so at least one is required.
            QVERIFY2(digits, qPrintable(QStringLiteral("%1 is \"%2\"").arg(QLatin1String(name), text)));
        }
    }
};

QTEST_MAIN(TestTranslations)

#include "tst_translations.moc"
