// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// poppler-qt5's headers still use QLinkedList, which the project-wide
// deprecation cut-off hides.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "barcodedecoder.h"
#include "extractorlimits.h"
#include "pdfanswer.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent>

#include <poppler-qt5.h>

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tripdoc {

namespace {

struct PageResult
{
    QVector<PdfCode> codes;
    bool unreadSymbol = false;
    bool codeTexture = false;
    double dpi = 0;
    /// The part of the page that may hold codes, in fractions of the page.
    QRectF region;
};

constexpr int Cell = 16;

// Whether a cell of a rendered page (RGB32) is a few small areas about half
// dark, as every 2D code is however finely it is printed and whatever its
// colours. Text, pictures of even tone and blank paper are not.
bool isCodeLikeCell(const uchar *bits, qsizetype stride, int left, int top)
{
    // Most of a page is blank paper: a cell of one colour is done at once.
    const QRgb first = reinterpret_cast<const QRgb *>(bits + top * stride)[left];
    bool even = true;
    for (int y = 0; y < Cell && even; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(bits + (top + y) * stride) + left;
        for (int x = 0; x < Cell; ++x) {
            even = even && line[x] == first;
        }
    }
    if (even) {
        return false;
    }
    uchar shade[Cell * Cell];
    int lo = 255, hi = 0;
    for (int y = 0; y < Cell; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(bits + (top + y) * stride) + left;
        for (int x = 0; x < Cell; ++x) {
            const int g = qGray(line[x]);
            shade[y * Cell + x] = uchar(g);
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    }
    // The reader itself takes smaller differences for even tone.
    if (hi - lo < 24) {
        return false;
    }
    const int middle = (lo + hi) / 2;
    int dark = 0;
    for (const uchar g : shade) {
        dark += g < middle;
    }
    return dark > Cell * Cell * 3 / 10 && dark < Cell * Cell * 7 / 10;
}

// The box around every group of code-like cells big enough to be a code,
// with a quiet zone around it; empty when the page shows none. A code is a
// dense patch of such cells, where text gives only a few scattered ones.
// Only this part of the page is worth handing to the reader.
QRect codeRegion(const QImage &page)
{
    constexpr int cell = Cell;
    constexpr int minimumCells = 4;
    // Cells this far apart belong to the same group.
    constexpr int reach = 2;
    const int columns = page.width() / cell;
    const int rows = page.height() / cell;
    const uchar *const bits = page.constBits();
    const qsizetype stride = page.bytesPerLine();
    std::vector<char> codeLike(size_t(columns) * size_t(rows), 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            codeLike[size_t(row) * columns + column] = isCodeLikeCell(bits, stride, column * cell, row * cell);
        }
    }

    QRect box;
    const auto groups = markedCellGroups(codeLike, columns, rows, reach);
    for (const CellGroup &group : groups) {
        if (group.count >= minimumCells) {
            box |= QRect(group.cells.x() * cell, group.cells.y() * cell, group.cells.width() * cell,
                         group.cells.height() * cell);
        }
    }
    if (box.isEmpty()) {
        return {};
    }
    const int margin = 3 * cell + std::max(box.width(), box.height()) / 10;
    return box.adjusted(-margin, -margin, margin, margin) & page.rect();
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
        std::vector<int> pages;
        for (int i = 0; i < m_results.size(); ++i) {
            if (wanted(m_results[i])) {
                pages.push_back(i);
            }
        }
        if (pages.empty()) {
            return;
        }
        // The calling thread searches too, so a one-page document starts no
        // thread at all; helpers take the other pages as they become free.
        std::vector<PageResult> found(pages.size());
        std::atomic<int> next { 0 };
        auto work = [&] {
            for (int k = next++; k < int(pages.size()); k = next++) {
                found[size_t(k)] = searchPage(pages[size_t(k)], dpi, m_results[pages[size_t(k)]]);
            }
        };
        const int helpers = std::min(int(pages.size()) - 1, m_pool.maxThreadCount() - 1);
        QVector<QFuture<void>> running;
        for (int h = 0; h < helpers; ++h) {
            running.append(QtConcurrent::run(&m_pool, work));
        }
        work();
        for (QFuture<void> &helper : running) {
            helper.waitForFinished();
        }
        for (size_t k = 0; k < pages.size(); ++k) {
            if (found[k].dpi > 0) {
                m_results[pages[k]] = found[k];
            }
        }
    }

    const QVector<PageResult> &results() const { return m_results; }

private:
    PageResult searchPage(int index, double wantedDpi, const PageResult &previous)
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
        QRect crop;
        {
            std::unique_ptr<Poppler::Page> page(document->page(index));
            const QSizeF points = page ? page->pageSizeF() : QSizeF();
            const double dpi = page ? boundedDpi(points, wantedDpi) : 0;
            if (dpi >= 1.0 && dpi > previous.dpi) {
                // A finer rendering only needs the part where the coarser one saw code-like texture.
                if (!previous.region.isEmpty()) {
                    const QSizeF pixels = points * dpi / 72.0;
                    crop = QRectF(previous.region.x() * pixels.width(), previous.region.y() * pixels.height(),
                                  previous.region.width() * pixels.width(), previous.region.height() * pixels.height())
                               .toAlignedRect()
                        & QRect(QPoint(0, 0), pixels.toSize());
                }
                image = page->renderToImage(dpi, dpi, crop.isEmpty() ? -1 : crop.x(), crop.isEmpty() ? -1 : crop.y(),
                                            crop.isEmpty() ? -1 : crop.width(), crop.isEmpty() ? -1 : crop.height(),
                                            Poppler::Page::Rotate0, nullptr, nullptr, renderDeadlinePassed,
                                            m_deadline.deadline());
                result.dpi = dpi;
            }
        }
        giveBack(std::move(document));
        if (image.isNull()) {
            return {};
        }
        if (image.format() != QImage::Format_RGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
        QRect region = image.rect();
        if (crop.isEmpty()) {
            region = codeRegion(image);
            if (region.isEmpty()) {
                return result;
            }
            result.region = QRectF(double(region.x()) / image.width(), double(region.y()) / image.height(),
                                   double(region.width()) / image.width(), double(region.height()) / image.height());
        } else {
            result.region = previous.region;
        }
        result.codeTexture = true;

        const DecodeResult decoded
            = decodeBarcodes(region == image.rect() ? image : image.copy(region), DecodeMode::Page);
        for (const DecodedBarcode &code : decoded.codes) {
            const QRect box = code.boundingBox.translated(region.topLeft()).adjusted(-8, -8, 8, 8);
            result.codes.append({ index, image.copy(box), code.payload });
        }
        result.unreadSymbol = decoded.unreadSymbol;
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

QVector<PdfCode> extractPdf(const QByteArray &data)
{
    Poppler::setDebugErrorFunction(ignorePopplerMessage, QVariant());

    QVector<PdfCode> codes;
    std::unique_ptr<Poppler::Document> document = loadDocument(data);
    if (!document) {
        return codes;
    }
    const int pageCount = std::min(document->numPages(), Limits::MaxPdfPages);
    if (pageCount <= 0) {
        return codes;
    }

    PageSearch search(data, std::move(document), pageCount);
    search.run(Limits::PdfFirstPassDpi, [](const PageResult &) { return true; });
    // A finer rendering for pages that showed no code but may hold one too
    // small or dense for the first resolution.
    search.run(Limits::PdfRetryDpi, [](const PageResult &page) {
        return page.dpi > 0 && page.codes.isEmpty() && (page.unreadSymbol || page.codeTexture);
    });

    for (const PageResult &page : search.results()) {
        codes += page.codes;
    }
    return codes;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define SANIVO_SANITIZER_BUILD
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANIVO_SANITIZER_BUILD
#endif

template<typename Limit>
bool limitAddressSpace(Limit limit)
{
#ifdef SANIVO_SANITIZER_BUILD
    // A sanitizer maps terabytes of shadow memory; under the limit the reader could not start.
    Q_UNUSED(limit)
    return true;
#else
    return limit(RLIMIT_AS, Limits::PdfReaderAddressSpace, Limits::PdfReaderAddressSpace);
#endif
}

// Set before the first byte of the document is read. Without a core dump a
// crash ends at once and leaves no file of the document's pages behind.
bool limitThisProcess()
{
    // Never above a limit the user has set lower.
    auto limit = [](int resource, rlim_t soft, rlim_t hard) {
        rlimit value {};
        if (getrlimit(resource, &value) != 0) {
            return false;
        }
        value.rlim_max = std::min(value.rlim_max, hard);
        value.rlim_cur = std::min(value.rlim_max, soft);
        return setrlimit(resource, &value) == 0;
    };
    const rlim_t cpu = Limits::PdfReaderCpuSeconds;
    return limitAddressSpace(limit) && limit(RLIMIT_CPU, cpu, cpu + 1) && limit(RLIMIT_CORE, 0, 0)
        && prctl(PR_SET_DUMPABLE, 0) == 0 && prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
}

QByteArray readAll(int fd)
{
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            data.append(chunk, int(n));
        } else if (n == 0) {
            return data;
        } else if (errno != EINTR) {
            return {};
        }
    }
}

bool writeAll(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

} // namespace Tripdoc

// Reads one PDF document on standard input and writes the codes found on its
// pages to standard output. Started by the extractor for each document.
int main(int argc, char **)
{
    if (argc != 1) {
        fputs("sanivo-pdf-reader takes a PDF document on standard input and no arguments\n", stderr);
        return 2;
    }
    const pid_t parent = getppid();
    if (!Tripdoc::limitThisProcess() || getppid() != parent) {
        return 3;
    }
    // Page images of several threads come and go; more arenas would only spend the address space.
    mallopt(M_ARENA_MAX, 2);
    const QByteArray document = Tripdoc::readAll(STDIN_FILENO);
    const QByteArray answer = Tripdoc::encodePdfAnswer(Tripdoc::extractPdf(document));
    // Nothing is left to clean up that the end of the process does not.
    _exit(Tripdoc::writeAll(STDOUT_FILENO, answer) ? 0 : 4);
}
