// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tripdoc/extractordocumentnode.h>

#include <QByteArray>
#include <QFlags>
#include <QJsonArray>
#include <QStringView>

#include <memory>

namespace Tripdoc {

class ExtractorEnginePrivate;

/// Unpacks a document (PDF, image, wallet pass) into a tree of nodes; every
/// barcode found is an "internal/qimage" node whose only child holds the payload.
class ExtractorEngine
{
public:
    enum Hint
    {
        NoHint = 0,
        ExtractFullPageRasterImages = 1,
        ExtractGenericIcalEvents = 2,
    };
    Q_DECLARE_FLAGS(Hints, Hint)

    ExtractorEngine();
    ~ExtractorEngine();
    ExtractorEngine(const ExtractorEngine &) = delete;
    ExtractorEngine &operator=(const ExtractorEngine &) = delete;

    /// Every image is extracted, full-page raster images included, whatever the hints say.
    void setHints(Hints hints);

    /// @p data must stay alive and unchanged until the engine is destroyed or given new data.
    void setData(const QByteArray &data, QStringView fileName = {}, QStringView mimeType = {});

    /// Builds the document tree. Structured results are not produced; the array is empty.
    QJsonArray extract();

    ExtractorDocumentNode rootDocumentNode() const;

private:
    std::unique_ptr<ExtractorEnginePrivate> d;
};

} // namespace Tripdoc

Q_DECLARE_OPERATORS_FOR_FLAGS(Tripdoc::ExtractorEngine::Hints)
