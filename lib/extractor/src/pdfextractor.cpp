// poppler-qt5's headers still use QLinkedList, which the project-wide
// deprecation cut-off hides.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "barcodedecoder.h"
#include "documentextractors.h"
#include "extractorlimits.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent>

#include <poppler-qt5.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tripdoc {

namespace {

struct FoundCode
{
    QImage picture;
    QVariant payload;
};

struct PageResult
{
    QVector<FoundCode> codes;
    bool unreadSymbol = false;
    bool codeTexture = false;
    double dpi = 0;
};

// Whether the page holds a few small cells about half dark, as every 2D code
// does however finely it is printed. Plain text and blank paper do not.
bool hasCodeTexture(const QImage &page)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    constexpr int cell = 16;
    int textured = 0;
    for (int top = 0; top + cell <= gray.height(); top += cell) {
        for (int left = 0; left + cell <= gray.width(); left += cell) {
            int dark = 0;
            for (int y = top; y < top + cell; ++y) {
                const uchar *line = gray.constScanLine(y) + left;
                for (int x = 0; x < cell; ++x) {
                    dark += line[x] < 128;
                }
            }
            if (dark > cell * cell * 3 / 10 && dark < cell * cell * 7 / 10 && ++textured >= 4) {
                return true;
            }
        }
    }
    return false;
}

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

std::unique_ptr<Poppler::Document> loadDocument(const QByteArray &data)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(data));
    if (!document || document->isLocked()) {
        return {};
    }
    // Without antialiasing a code drawn as one rectangle per module renders
    // without seams between the modules.
    document->setRenderHint(Poppler::Document::Antialiasing, false);
    document->setRenderHint(Poppler::Document::TextAntialiasing, false);
    return document;
}

// Pages are rendered and decoded on a few threads. A poppler document is not
// shared between threads: each thread borrows one of its own, loaded from the
// same bytes. Only a few pages are in memory at a time.
class PageSearch
{
public:
    PageSearch(const QByteArray &data, std::unique_ptr<Poppler::Document> first, int pageCount)
        : m_data(data)
        , m_deadline(Limits::MaxPdfMilliseconds)
        , m_results(pageCount)
    {
        m_idle.push_back(std::move(first));
        m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, Limits::MaxParallelPages));
    }

    void run(double dpi, const std::function<bool(const PageResult &)> &wanted)
    {
        QVector<QPair<int, QFuture<PageResult>>> jobs;
        for (int i = 0; i < m_results.size(); ++i) {
            if (wanted(m_results[i])) {
                const double previousDpi = m_results[i].dpi;
                jobs.append({ i, QtConcurrent::run(&m_pool, [this, i, dpi, previousDpi] {
                                  return searchPage(i, dpi, previousDpi);
                              }) });
            }
        }
        for (auto &job : jobs) {
            const PageResult result = job.second.result();
            if (result.dpi > 0) {
                m_results[job.first] = result;
            }
        }
    }

    const QVector<PageResult> &results() const { return m_results; }

private:
    PageResult searchPage(int index, double wantedDpi, double previousDpi)
    {
        PageResult result;
        if (m_deadline.hasExpired()) {
            return result;
        }
        std::unique_ptr<Poppler::Document> document = borrow();
        if (!document) {
            return result;
        }
        QImage image;
        {
            std::unique_ptr<Poppler::Page> page(document->page(index));
            const double dpi = page ? boundedDpi(page->pageSizeF(), wantedDpi) : 0;
            if (dpi >= 1.0 && dpi > previousDpi) {
                image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                                            renderDeadlinePassed, m_deadline.deadline());
                result.dpi = dpi;
            }
        }
        giveBack(std::move(document));
        if (image.isNull()) {
            return {};
        }
        const DecodeResult decoded = decodeBarcodes(image, DecodeMode::Page);
        for (const DecodedBarcode &code : decoded.codes) {
            result.codes.append({ image.copy(code.boundingBox.adjusted(-8, -8, 8, 8)), code.payload });
        }
        result.unreadSymbol = decoded.unreadSymbol;
        result.codeTexture = result.codes.isEmpty() && !result.unreadSymbol && hasCodeTexture(image);
        return result;
    }

    std::unique_ptr<Poppler::Document> borrow()
    {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_idle.empty()) {
                auto document = std::move(m_idle.back());
                m_idle.pop_back();
                return document;
            }
        }
        return loadDocument(m_data);
    }

    void giveBack(std::unique_ptr<Poppler::Document> document)
    {
        QMutexLocker lock(&m_mutex);
        m_idle.push_back(std::move(document));
    }

    const QByteArray m_data;
    const QDeadlineTimer m_deadline;
    QVector<PageResult> m_results;
    QMutex m_mutex;
    std::vector<std::unique_ptr<Poppler::Document>> m_idle;
    // Declared last: destroyed first, so no job outlives what it uses.
    QThreadPool m_pool;
};

} // namespace

ExtractorDocumentNode extractPdf(const QByteArray &data)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction(ignorePopplerMessage, QVariant()); });

    auto root = ExtractorDocumentNode::create(QStringLiteral("application/pdf"));
    std::unique_ptr<Poppler::Document> document = loadDocument(data);
    if (!document) {
        return root;
    }
    const int pageCount = std::min(document->numPages(), Limits::MaxPdfPages);
    if (pageCount <= 0) {
        return root;
    }

    PageSearch search(data, std::move(document), pageCount);
    search.run(Limits::PdfFirstPassDpi, [](const PageResult &) { return true; });
    // A finer rendering for pages that showed no code but may hold one too
    // small or dense for the first resolution.
    search.run(Limits::PdfRetryDpi, [](const PageResult &page) {
        return page.dpi > 0 && page.codes.isEmpty() && (page.unreadSymbol || page.codeTexture);
    });

    for (const PageResult &page : search.results()) {
        for (const FoundCode &code : page.codes) {
            root.appendChild(barcodeNode(code.picture, code.payload));
        }
    }
    return root;
}

} // namespace Tripdoc
