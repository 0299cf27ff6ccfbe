// poppler-qt5's headers still use QLinkedList, which the project-wide
// deprecation cut-off hides.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "barcodedecoder.h"
#include "documentextractors.h"
#include "extractorlimits.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QQueue>
#include <QThreadPool>
#include <QtConcurrent>

#include <poppler-qt5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace Tripdoc {

namespace {

struct FoundCode
{
    QImage picture;
    QVariant payload;
};
using PageResult = QVector<FoundCode>;

void ignorePopplerMessage(const QString &, const QVariant &)
{ }

bool renderDeadlinePassed(const QVariant &deadline)
{
    return QDeadlineTimer::current().deadline() >= deadline.toLongLong();
}

// The highest resolution up to @p wanted that keeps the page within the pixel bounds.
double boundedDpi(const QSizeF &points, double wanted)
{
    const double w = points.width() / 72.0;
    const double h = points.height() / 72.0;
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
        return 0;
    }
    double dpi = std::min(wanted, std::sqrt(double(Limits::MaxRenderPixels) / (w * h)));
    dpi = std::min(dpi, Limits::MaxDecodeSide * 4.0 / std::max(w, h));
    return dpi;
}

PageResult decodePage(const QImage &page)
{
    PageResult result;
    for (const DecodedBarcode &code : decodeBarcodes(page)) {
        result.append({ page.copy(code.boundingBox.adjusted(-8, -8, 8, 8)), code.payload });
    }
    return result;
}

class PageSearch
{
public:
    PageSearch(Poppler::Document *document, int pageCount, QDeadlineTimer deadline)
        : m_document(document)
        , m_deadline(deadline)
        , m_results(pageCount)
        , m_renderedDpi(pageCount, 0.0)
    {
        m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, Limits::MaxParallelPages));
    }

    ~PageSearch() { drain(); }

    // Pages are rendered on this thread (one document is not shared between
    // threads) and decoded on the pool, a few in flight at a time so that
    // rendered pages do not pile up in memory.
    void run(double wantedDpi, bool onlyEmptyPages)
    {
        for (int i = 0; i < m_results.size(); ++i) {
            if (m_deadline.hasExpired()) {
                break;
            }
            if (onlyEmptyPages && (!m_results[i].isEmpty() || m_renderedDpi[i] == 0.0)) {
                continue;
            }
            std::unique_ptr<Poppler::Page> page(m_document->page(i));
            if (!page) {
                continue;
            }
            const double dpi = boundedDpi(page->pageSizeF(), wantedDpi);
            if (dpi < 1.0 || dpi <= m_renderedDpi[i]) {
                continue;
            }
            const QImage image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                                                     renderDeadlinePassed, m_deadline.deadline());
            if (image.isNull()) {
                continue;
            }
            m_renderedDpi[i] = dpi;
            while (m_inFlight.size() >= m_pool.maxThreadCount()) {
                collectOldest();
            }
            m_inFlight.enqueue({ i, QtConcurrent::run(&m_pool, decodePage, image) });
        }
        drain();
    }

    const QVector<PageResult> &results() const { return m_results; }

private:
    struct Job
    {
        int page;
        QFuture<PageResult> future;
    };

    void collectOldest()
    {
        Job job = m_inFlight.dequeue();
        m_results[job.page] = job.future.result();
    }

    void drain()
    {
        while (!m_inFlight.isEmpty()) {
            collectOldest();
        }
    }

    Poppler::Document *m_document;
    QDeadlineTimer m_deadline;
    QVector<PageResult> m_results;
    QVector<double> m_renderedDpi;
    QThreadPool m_pool;
    QQueue<Job> m_inFlight;
};

} // namespace

ExtractorDocumentNode extractPdf(const QByteArray &data)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction(ignorePopplerMessage, QVariant()); });

    auto root = ExtractorDocumentNode::create(QStringLiteral("application/pdf"));
    std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(data));
    if (!document || document->isLocked()) {
        return root;
    }
    // Without antialiasing a code drawn as one rectangle per module renders
    // without seams between the modules.
    document->setRenderHint(Poppler::Document::Antialiasing, false);
    document->setRenderHint(Poppler::Document::TextAntialiasing, false);

    const int pageCount = std::min(document->numPages(), Limits::MaxPdfPages);
    if (pageCount <= 0) {
        return root;
    }

    PageSearch search(document.get(), pageCount, QDeadlineTimer(Limits::MaxPdfMilliseconds));
    search.run(Limits::PdfFirstPassDpi, false);
    search.run(Limits::PdfRetryDpi, true);

    for (const PageResult &page : search.results()) {
        for (const FoundCode &code : page) {
            root.appendChild(barcodeNode(code.picture, code.payload));
        }
    }
    return root;
}

} // namespace Tripdoc
