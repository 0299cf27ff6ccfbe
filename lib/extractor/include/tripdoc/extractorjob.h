// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tripdoc/extractordocumentnode.h>

#include <QByteArray>
#include <QObject>
#include <QStringView>

#include <memory>

namespace Tripdoc {

class ExtractorJobPrivate;

/// Builds the document tree of one document as ExtractorEngine does, without blocking: a document
/// that needs the PDF reader process is read while the event loop runs, and finished() follows.
class ExtractorJob : public QObject
{
    Q_OBJECT
public:
    explicit ExtractorJob(QObject *parent = nullptr);
    /// Kills a reader still running.
    ~ExtractorJob() override;

    /// True when the tree is complete on return (no reader was needed); finished() is then not emitted.
    bool start(const QByteArray &data, QStringView fileName = {});
    /// Kills the reader; finished() is not emitted.
    void cancel();
    bool isRunning() const;

    ExtractorDocumentNode rootDocumentNode() const;

Q_SIGNALS:
    void finished();

private:
    void readerReady();
    void readerEnded();
    void finish();

    std::unique_ptr<ExtractorJobPrivate> d;
};

} // namespace Tripdoc
