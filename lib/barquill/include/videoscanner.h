// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "scanresult.h"

#include <QAbstractVideoFilter>

#include <memory>

namespace Barquill {

struct VideoScannerState;

// A video filter for VideoOutput.filters that looks for barcodes in the frames
// without holding them up: one frame is decoded at a time on a worker thread,
// frames that arrive meanwhile pass by unread.
class VideoScanner : public QAbstractVideoFilter
{
    Q_OBJECT
    /// The last code found; its content stays while no code is in view, its boundingRect is then empty.
    Q_PROPERTY(Barquill::ScanResult result READ result NOTIFY resultChanged)
    /// Formats to look for (default: Format.MatrixCodes).
    Q_PROPERTY(Barquill::Format::BarcodeFormats formats READ formats WRITE setFormats NOTIFY formatsChanged)

public:
    explicit VideoScanner(QObject *parent = nullptr);
    ~VideoScanner() override;

    ScanResult result() const { return m_result; }
    Format::BarcodeFormats formats() const;
    void setFormats(Format::BarcodeFormats formats);

    QVideoFilterRunnable *createFilterRunnable() override;

    /// Takes the outcome of one decoded frame (GUI thread).
    void setResult(const ScanResult &result);

Q_SIGNALS:
    void resultChanged();
    /// The result now holds a code whose content differs from the one before.
    void resultContentChanged();
    void formatsChanged();

private:
    std::shared_ptr<VideoScannerState> m_state;
    ScanResult m_result;
};

} // namespace Barquill
