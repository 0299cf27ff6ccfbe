// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "paperrenderer.h"

#include "certificatepresentation.h"
#include "certificatesheet.h"
#include "certificatesmodel.h"
#include "uihelper.h"

#include <barcoderenderer.h>
#include <orvolocalizedstring.h>

#include <QDateTime>
#include <QLocale>
#include <QMetaProperty>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

// Millimetres left blank at each edge in the page layout. The footer is drawn inside the bottom
// one, so this must stay large enough for its rule and a line of 8 point text. The card layout has
// its own 10 mm edges.
constexpr double margin = 18;
// Dark enough to print well on any printer.
const QColor positiveInk(0x1b, 0x6e, 0x2d);
const QColor neutralInk(0x8a, 0x5a, 0x00);
const QColor negativeInk(0xa8, 0x1f, 0x1a);
const QColor quietInk(0x55, 0x55, 0x55);

// Normal leaves the switch and takes the black below.
QColor ink(CertificateSheet::Tone tone)
{
    switch (tone) {
    case CertificateSheet::Tone::Positive:
        return positiveInk;
    case CertificateSheet::Tone::Neutral:
        return neutralInk;
    case CertificateSheet::Tone::Negative:
        return negativeInk;
    case CertificateSheet::Tone::Normal:
        break;
    }
    return Qt::black;
}

// The level arrives as a plain int because the state line is a map of variants. Whatever is
// neither Positive nor Neutral gets the negative ink, so an unknown level never looks good on
// paper.
QColor levelInk(int level)
{
    switch (level) {
    case CertificatePresentation::Positive:
        return positiveInk;
    case CertificatePresentation::Neutral:
        return neutralInk;
    }
    return negativeInk;
}

// Reads one named value from a record held either as a map or as a gadget with Qt properties. An
// unknown name, or a type without a meta-object, gives an invalid variant, which callers see as an
// empty text or an invalid date.
QVariant field(const QVariant &record, const char *name)
{
    if (record.userType() == QMetaType::QVariantMap) {
        return record.toMap().value(QLatin1String(name));
    }
    const QMetaObject *meta = QMetaType::metaObjectForType(record.userType());
    const int index = meta ? meta->indexOfProperty(name) : -1;
    // The variant must hold the gadget itself, by value: constData() is taken as the address of
    // the object to read.
    return index < 0 ? QVariant() : meta->property(index).readOnGadget(record.constData());
}

QString shortDate(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, UiHelper::shortDateFormat()) : QString();
}

// What a card gives as the certificate's date: when it was vaccinated, tested or first positive.
QDate eventDate(const QVariant &record)
{
    // The order matters: the first valid date wins, and only a record with neither falls through
    // to its issue date. That one is a point in time, so it is turned to local time before the day
    // is taken: 23:30 UTC is already the next day at UTC+2.
    for (const char *name : { "date", "dateOfPositiveTest" }) {
        const QDate date = field(record, name).toDate();
        if (date.isValid()) {
            return date;
        }
    }
    return field(record, "certificateIssueDate").toDateTime().toLocalTime().date();
}

// Millimetres on a page, drawn in the device's own pixels, with the page mirrored for
// right-to-left languages. Nothing inside the code is ever mirrored.
class Canvas
{
public:
    // Only the scale depends on the device: at 600 dpi one millimetre is 600 / 25.4, about 23.6
    // pixels. The page width stays in millimetres, as box() mirrors before it scales. The painter
    // is borrowed and must outlive the canvas.
    Canvas(QPainter *painter, double dpi, double pageWidth, bool rtl)
        : m_painter(painter)
        , m_scale(dpi / 25.4)
        , m_pageWidth(pageWidth)
        , m_rtl(rtl)
    { }

    // All drawing gets its place from here, so callers lay out left to right throughout. Mirrored
    // on a page 210 wide, a box at 18 that is 48 wide starts at 210 - 18 - 48 = 144.
    QRectF box(double x, double y, double width, double height) const
    {
        const double left = m_rtl ? m_pageWidth - x - width : x;
        return QRectF(left * m_scale, y * m_scale, width * m_scale, height * m_scale);
    }

    int leading() const { return m_rtl ? Qt::AlignRight : Qt::AlignLeft; }
    int trailing() const { return m_rtl ? Qt::AlignLeft : Qt::AlignRight; }

    // Height in millimetres of the text set in width.
    double textHeight(const QString &text, const QFont &font, double width, int flags = Qt::TextWordWrap) const
    {
        m_painter->setFont(font);
        // The rectangle is far taller than any page, so only the width limits the text and the
        // height that comes back is the full wrapped one.
        const QRectF bounds = m_painter->boundingRect(QRectF(0, 0, width * m_scale, 1e6), flags | leading(), text);
        return bounds.height() / m_scale;
    }

    // Measures first, then draws in a box of just that height, and returns it in millimetres so
    // that callers can move their y on by it. It does not look at the page's bottom: that is up to
    // the caller.
    double text(double x, double y, double width, const QString &text, const QFont &font,
                const QColor &color = Qt::black, int flags = Qt::TextWordWrap, bool trailingEdge = false)
    {
        const double height = textHeight(text, font, width, flags);
        m_painter->setFont(font);
        m_painter->setPen(color);
        // leading() and trailing() have already chosen the physical side. Without AlignAbsolute,
        // Qt would swap left and right once more under the painter's right-to-left direction.
        m_painter->drawText(box(x, y, width, height),
                            flags | (trailingEdge ? trailing() : leading()) | Qt::AlignTop | Qt::AlignAbsolute, text);
        return height;
    }

    void line(double x1, double y1, double x2, double y2, const QColor &color, double widthMm)
    {
        QPen pen(color);
        pen.setWidthF(widthMm * m_scale);
        // A flat cap ends the stroke exactly at its end points; a square one would lengthen it by
        // half its width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        m_painter->setPen(pen);
        // Boxes without size turn the two end points into pixels with the same mirroring as
        // everything else.
        const QRectF a = box(x1, y1, 0, 0);
        const QRectF b = box(x2, y2, 0, 0);
        m_painter->drawLine(a.topLeft(), b.topLeft());
    }

    // Dark modules as one path of rectangles (a run of modules each), so no seam shows between them.
    bool code(double x, double y, double side, const QByteArray &payload)
    {
        const QImage symbol = Barquill::BarcodeRenderer::encode(payload, Barquill::BarcodeType::QRCode);
        const QRectF area = box(x, y, side, side);
        // Filled before the symbol is checked, so a payload that gives no symbol leaves a white
        // square.
        m_painter->fillRect(area, Qt::white);
        if (symbol.isNull()) {
            return false;
        }
        // The longer side of the symbol fills the area, which keeps the modules square. The size
        // is not rounded to whole pixels, so the code keeps the side asked for.
        const double module = area.width() / std::max(symbol.width(), symbol.height());
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (int row = 0; row < symbol.height(); ++row) {
            // Read as one byte per pixel and one pixel per module, below 128 being dark. A symbol
            // in another image format would be misread here.
            const uchar *line = symbol.constScanLine(row);
            // The loop has no step of its own: either branch moves column on. For light, dark,
            // dark, light the run starts at 1 and ends with column at 3, giving one rectangle two
            // modules wide.
            for (int column = 0; column < symbol.width();) {
                if (line[column] >= 128) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < symbol.width() && line[column] < 128) {
                    ++column;
                }
                path.addRect(
                    QRectF(area.left() + start * module, area.top() + row * module, (column - start) * module, module));
            }
        }
        m_painter->save();
        // paint() turns antialiasing on for the whole page, which would blur the edges of the
        // modules. The save and restore around this keep it on for what is drawn next.
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->fillPath(path, Qt::black);
        m_painter->restore();
        return true;
    }

private:
    QPainter *m_painter;
    double m_scale;
    double m_pageWidth;
    bool m_rtl;
};

// Starts from the application's default font. Sizes are in points, which Qt scales by the device's
// resolution itself, so they don't go through the canvas's scale.
QFont font(double points, bool bold = false)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

struct Page
{
    QPagedPaintDevice *device;
    QPainter *painter;
    // The whole sheet in millimetres, margins included.
    QSizeF size;
    double dpi;
    bool rtl;
    bool first = true;

    // Beginning the painter has already opened the first page, so the first call asks for none;
    // otherwise the document would start with a blank sheet. False means the device gave no
    // further page, and painting must stop.
    bool begin()
    {
        if (!first && !device->newPage()) {
            return false;
        }
        first = false;
        return true;
    }
};

// Each certificate starts on a page of its own and runs on to more when its rows need them. A
// page's footer is drawn when the page is left, as there is no way back to it after newPage().
bool paintPages(Page &page, const QVector<PaperRenderer::Certificate> &certificates)
{
    const double width = page.size.width();
    // The lowest point rows may reach. On A4 it is 297 - 18 = 279, with the footer's rule at 283
    // and its text from 284.
    const double bottom = page.size.height() - margin;
    const double inner = width - 2 * margin;
    const QString printed
        = i18n("Printed on %1", QLocale().toString(UiHelper::now().toLocalTime(), UiHelper::shortDateTimeFormat()));
    for (const PaperRenderer::Certificate &certificate : certificates) {
        if (!page.begin()) {
            return false;
        }
        Canvas canvas(page.painter, page.dpi, width, page.rtl);
        const auto footer = [&] {
            canvas.line(margin, bottom + 4, width - margin, bottom + 4, quietInk, 0.2);
            canvas.text(margin, bottom + 5, inner / 2, printed, font(8), quietInk);
            const double w = inner / 2;
            canvas.text(margin + w, bottom + 5, w, i18n("Sanivo"), font(8), quietInk, Qt::TextWordWrap, true);
        };

        double y = margin;
        y += canvas.text(margin, y, inner, CertificateSheet::kindText(certificate.record), font(10), quietInk);
        y += canvas.text(margin, y, inner, CertificateSheet::heading(certificate.record), font(15, true)) + 4;

        const double codeTop = y;
        canvas.code(margin, codeTop, PaperRenderer::pageCodeSize, certificate.payload);
        const double besideX = margin + PaperRenderer::pageCodeSize + 6;
        const double besideWidth = width - margin - besideX;
        double by = codeTop + 4;
        by += canvas.text(besideX, by, besideWidth, UiHelper::isolated(field(certificate.record, "name")),
                          font(16, true))
            + 2;
        // A value that gives no valid date leaves out the label too, and the state moves up.
        const QDate birth = field(certificate.record, "dateOfBirth").toDate();
        if (birth.isValid()) {
            by += canvas.text(besideX, by, besideWidth, i18n("Date of birth:"), font(9), quietInk);
            by += canvas.text(besideX, by, besideWidth, shortDate(birth), font(12)) + 3;
        }
        const QVariantMap state = CertificatePresentation::stateLine(certificate.record);
        if (!state.isEmpty()) {
            canvas.text(besideX, by, besideWidth, state.value(QStringLiteral("text")).toString(), font(12, true),
                        levelInk(state.value(QStringLiteral("level")).toInt()));
        }
        y = codeTop + PaperRenderer::pageCodeSize + 6;

        constexpr double labelWidth = 48;
        // Labels take 18 to 66 and values start at 69, which on A4 leaves them 210 - 18 - 69 =
        // 123.
        const double valueX = margin + labelWidth + 3;
        const double valueWidth = width - margin - valueX;
        for (const CertificateSheet::Row &row : CertificateSheet::rows(certificate.record)) {
            const QFont valueFont = font(10, row.bold);
            // Measured before anything is drawn, to decide on the page break. Fonts, widths and
            // flags must match those used for drawing below. The 4 added for a section are the 2
            // above its text and the 2 after it. Values may wrap anywhere, so that long
            // identifiers without spaces stay in their column.
            const double height = row.section
                ? canvas.textHeight(row.label, font(11, true), inner) + 4
                : std::max(canvas.textHeight(row.label, font(10), labelWidth),
                           canvas.textHeight(row.text, valueFont, valueWidth, Qt::TextWrapAnywhere));
            // A row moves to the next page whole: at y 275 a row 6 high would end at 281, past
            // 279, so the footer closes this page and the same row is drawn at the top of the
            // next.
            if (y + height > bottom) {
                footer();
                if (!page.begin()) {
                    return false;
                }
                y = margin;
            }
            if (row.section) {
                y += 2;
                y += canvas.text(margin, y, inner, row.label, font(11, true));
                canvas.line(margin, y + 0.5, width - margin, y + 0.5, quietInk, 0.2);
                y += 2;
                continue;
            }
            canvas.text(margin, y, labelWidth, row.label, font(10), quietInk);
            canvas.text(valueX, y, valueWidth, row.text, valueFont, ink(row.tone), Qt::TextWrapAnywhere);
            y += height + 1;
        }
        footer();
    }
    return true;
}

// Two strokes at each corner point away from the card and start 1 mm off it, so no ink is left on
// the cut card. They end 4.5 mm out, which must stay below the spacing between cards, or they
// would run onto the neighbour.
void cropMarks(Canvas &canvas, double x, double y)
{
    constexpr double gap = 1;
    constexpr double length = 3.5;
    const double w = PaperRenderer::cardWidth;
    const double h = PaperRenderer::cardHeight;
    for (const double cx : { x, x + w }) {
        for (const double cy : { y, y + h }) {
            // The exact comparison holds, as cx and cy are unchanged copies of the values in the
            // lists above.
            const double outX = cx == x ? -1 : 1;
            const double outY = cy == y ? -1 : 1;
            canvas.line(cx + outX * gap, cy, cx + outX * (gap + length), cy, Qt::black, 0.15);
            canvas.line(cx, cy + outY * gap, cx, cy + outY * (gap + length), Qt::black, 0.15);
        }
    }
}

bool paintCards(Page &page, const QVector<PaperRenderer::Certificate> &certificates)
{
    constexpr double spacing = 8;
    const double w = PaperRenderer::cardWidth;
    const double h = PaperRenderer::cardHeight;
    // n cards need n widths but only n - 1 spacings, so one spacing is added before dividing by
    // both. With cards 85 wide on a 210 page, (190 + 8) / 93 gives 2. At least one is kept, since
    // perPage is a divisor below.
    const int columns = std::max(1, int((page.size.width() - 2 * 10 + spacing) / (w + spacing)));
    const int rows = std::max(1, int((page.size.height() - 2 * 10 + spacing) / (h + spacing)));
    // Centres the grid: two such cards leave 210 - 170 - 8 = 32, so 16 on each side.
    const double left = (page.size.width() - columns * w - (columns - 1) * spacing) / 2;
    const double top = (page.size.height() - rows * h - (rows - 1) * spacing) / 2;
    const int perPage = columns * rows;

    for (int i = 0; i < certificates.size(); ++i) {
        if (i % perPage == 0 && !page.begin()) {
            return false;
        }
        const PaperRenderer::Certificate &certificate = certificates.at(i);
        Canvas canvas(page.painter, page.dpi, page.size.width(), page.rtl);
        // Slots fill row by row: with two columns, slot 3 is the second card of the second row. On
        // a mirrored page the canvas puts the first column at the right.
        const int slot = i % perPage;
        const double x = left + (slot % columns) * (w + spacing);
        const double y = top + (slot / columns) * (h + spacing);
        cropMarks(canvas, x, y);

        // Centres the code in the card's height and uses the same distance at its leading edge.
        const double pad = (h - PaperRenderer::cardCodeSize) / 2;
        canvas.code(x + pad, y + pad, PaperRenderer::cardCodeSize, certificate.payload);
        const double tx = x + pad + PaperRenderer::cardCodeSize + 1;
        const double tw = x + w - 2.5 - tx;
        double ty = y + pad + 1;
        ty += canvas.text(tx, ty, tw, UiHelper::isolated(field(certificate.record, "name")), font(8, true)) + 1.5;
        const QDate birth = field(certificate.record, "dateOfBirth").toDate();
        if (birth.isValid()) {
            ty += canvas.text(tx, ty, tw, i18n("Date of birth:"), font(5.5), quietInk);
            ty += canvas.text(tx, ty, tw, shortDate(birth), font(7.5)) + 1.5;
        }
        ty += canvas.text(tx, ty, tw, CertificateSheet::kindText(certificate.record), font(7)) + 0.5;
        canvas.text(tx, ty, tw, shortDate(eventDate(certificate.record)), font(7.5));
    }
    return true;
}

const char *const countriesWithLetter[] = {
    // Those where Letter is the usual paper.
    "US", "CA", "MX", "PH", "CL", "CO", "VE", "CR", "GT", "PA", "PR", "DO", "SV", "NI", "BZ",
};

} // namespace

// A negative row takes all certificates, any other just that one. A row past the end gives an
// empty list, as the upper limit is then not above the start, and paint() refuses an empty list.
QVector<PaperRenderer::Certificate> PaperRenderer::fromModel(const CertificatesModel &model, int row)
{
    QVector<Certificate> result;
    const int count = model.rowCount(QModelIndex());
    for (int i = row < 0 ? 0 : row; i < (row < 0 ? count : std::min(row + 1, count)); ++i) {
        result.append({ model.data(model.index(i), CertificatesModel::CertificateRole), model.rawData(i) });
    }
    return result;
}

std::optional<PaperRenderer::Layout> PaperRenderer::layoutFromName(const QString &name)
{
    if (name == QLatin1String("page")) {
        return Layout::Page;
    }
    if (name == QLatin1String("card")) {
        return Layout::Card;
    }
    return std::nullopt;
}

QPageSize::PageSizeId PaperRenderer::paperSize(const QLocale &locale)
{
    const QString name = locale.name();
    // "en_US" gives "US". A name without an underscore, such as "C", is kept whole, since
    // indexOf() gives -1 and the text is then taken from 0; it matches no country and gets A4.
    const QString country = name.mid(name.indexOf(QLatin1Char('_')) + 1);
    for (const char *code : countriesWithLetter) {
        if (country == QLatin1String(code)) {
            return QPageSize::Letter;
        }
    }
    return QPageSize::A4;
}

// Positions count from the corner of the full sheet, so the device's origin must lie there;
// writePdf() sees to that with zero margins. False for an empty list, or when the device fails at
// the start, at a new page or at the end.
bool PaperRenderer::paint(QPagedPaintDevice *device, const QVector<Certificate> &certificates, Layout layout)
{
    if (certificates.isEmpty()) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(device)) {
        return false;
    }
    const double dpi = device->logicalDpiX();
    const QPageLayout pageLayout = device->pageLayout();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool rtl = QLocale().textDirection() == Qt::RightToLeft;
    painter.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);

    Page page { device, &painter, pageLayout.fullRect(QPageLayout::Millimeter).size(), dpi, rtl };
    const bool painted = layout == Layout::Card ? paintCards(page, certificates) : paintPages(page, certificates);
    // end() stands first so that it runs even when painting failed, and its own failure counts as
    // well.
    return painter.end() && painted;
}

// The file at path is replaced only by the commit at the end, so a failure before that leaves an
// earlier one as it was. error must point to a string and is set only when this returns false.
bool PaperRenderer::writePdf(const QString &path, const QVector<Certificate> &certificates, Layout layout,
                             QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = i18n("Could not write %1: %2", path, file.errorString());
        return false;
    }
    // Set before any content is written, so that health data is at no time readable by other users
    // through this file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool painted = false;
    {
        // The writer lives only in this block, so it is gone before the file beneath it is
        // committed or cancelled.
        QPdfWriter writer(&file);
        writer.setTitle(certificates.size() == 1 ? CertificateSheet::kindText(certificates.first().record)
                                                 : i18n("Health certificates"));
        writer.setCreator(QStringLiteral("Sanivo"));
        // Must come before paint(), which takes its scale from the device's resolution.
        writer.setResolution(600);
        writer.setPageSize(QPageSize(paperSize(QLocale())));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        painted = paint(&writer, certificates, layout);
    }
    if (!painted) {
        file.cancelWriting();
        *error = i18n("Could not write %1: %2", path, i18n("There is nothing to draw."));
        return false;
    }
    // Also fails when an earlier write did, a full disk for instance, which painting need not have
    // noticed.
    if (!file.commit()) {
        *error = i18n("Could not write %1: %2", path, file.errorString());
        return false;
    }
    return true;
}
