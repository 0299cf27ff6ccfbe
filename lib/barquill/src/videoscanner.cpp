// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "videoscanner.h"

#include "framedecoder.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

namespace Barquill {

// Shared by the filter (GUI thread), its runnable (render thread) and the
// decoding job (pool thread); whichever lives longest frees it.
struct VideoScannerState
{
    QMutex mutex;
    VideoScanner *scanner = nullptr;
    Format::BarcodeFormats formats = Format::MatrixCodes;
    bool busy = false;
};

namespace {

class VideoScannerRunnable : public QVideoFilterRunnable
{
public:
    explicit VideoScannerRunnable(std::shared_ptr<VideoScannerState> state)
        : m_state(std::move(state))
    { }

    QVideoFrame run(QVideoFrame *input, const QVideoSurfaceFormat &surfaceFormat, RunFlags) override
    {
        if (!input || !input->isValid()) {
            return input ? *input : QVideoFrame();
        }
        Format::BarcodeFormats formats;
        {
            QMutexLocker lock(&m_state->mutex);
            if (m_state->busy || !m_state->scanner || !m_state->formats) {
                return *input;
            }
            m_state->busy = true;
            formats = m_state->formats;
        }

        const QVideoFrame copy = copyForDecoding(*input);
        if (!copy.isValid()) {
            QMutexLocker lock(&m_state->mutex);
            m_state->busy = false;
            return *input;
        }

        const QVideoSurfaceFormat::Direction direction = surfaceFormat.scanLineDirection();
        QThreadPool::globalInstance()->start([state = m_state, copy, formats, direction]() {
            const ScanResult result = decodeFrame(copy, formats, direction);
            QMutexLocker lock(&state->mutex);
            state->busy = false;
            if (VideoScanner *scanner = state->scanner) {
                // Posted events die with their receiver, and the receiver cannot
                // go away while we hold the lock.
                QMetaObject::invokeMethod(
                    scanner, [scanner, result]() { scanner->setResult(result); }, Qt::QueuedConnection);
            }
        });
        return *input;
    }

private:
    std::shared_ptr<VideoScannerState> m_state;
};

} // namespace

VideoScanner::VideoScanner(QObject *parent)
    : QAbstractVideoFilter(parent)
    , m_state(std::make_shared<VideoScannerState>())
{
    m_state->scanner = this;
}

VideoScanner::~VideoScanner()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->scanner = nullptr;
}

Format::BarcodeFormats VideoScanner::formats() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->formats;
}

void VideoScanner::setFormats(Format::BarcodeFormats formats)
{
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->formats == formats) {
            return;
        }
        m_state->formats = formats;
    }
    Q_EMIT formatsChanged();
}

QVideoFilterRunnable *VideoScanner::createFilterRunnable()
{
    return new VideoScannerRunnable(m_state);
}

void VideoScanner::setResult(const ScanResult &result)
{
    if (!result.hasContent()) {
        // Nothing in view: the content stays, so a code that flickers in and
        // out of detection is reported once; only its place is forgotten.
        if (m_result.boundingRect().isNull()) {
            return;
        }
        m_result = m_result.withoutPosition();
        Q_EMIT resultChanged();
        return;
    }
    if (result == m_result) {
        return;
    }
    const bool newContent = !result.contentEquals(m_result);
    m_result = result;
    Q_EMIT resultChanged();
    if (newContent) {
        Q_EMIT resultContentChanged();
    }
}

} // namespace Barquill
