// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <tripdoc/extractorengine.h>

#include "documentextractors.h"

namespace Tripdoc {

// Sorts raw bytes into PDF, zip, image or unknown and builds the matching document tree. setData()
// stores the input and drops the old tree, extract() builds the new one and rootDocumentNode()
// hands it out, so the root is null between the first two. Content and file name decide the type;
// the MIME type passed in has no say.
class ExtractorEnginePrivate
{
public:
    QByteArray data;
    QString fileName;
    ExtractorDocumentNode root;
};

namespace {

bool looksLikePdf(const QByteArray &data)
{
    // Readers accept a header a little way into the file, after junk.
    return data.left(1024).contains("%PDF-");
}

bool looksLikeZip(const QByteArray &data)
{
    return data.startsWith("PK\x03\x04");
}

} // namespace

bool isPdfDocument(const QByteArray &data, const QString &fileName)
{
    const bool pdfName = fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // A PDF header wins even over a zip signature. Without one the name is enough, unless the data
    // is a zip: "ticket.pdf" starting with PK\x03\x04 goes on to the pass branch.
    return looksLikePdf(data) || (pdfName && !looksLikeZip(data));
}

ExtractorDocumentNode buildDocumentTree(const QByteArray &data, const QString &fileName)
{
    const bool passName = fileName.endsWith(QLatin1String(".pkpass"), Qt::CaseInsensitive);

    if (isPdfDocument(data, fileName)) {
        return extractPdf(data);
    }
    // The name alone also leads here, so such data ends as application/zip when no pass is found.
    if (looksLikeZip(data) || passName) {
        if (auto pass = extractPkPass(data); !pass.isNull()) {
            return pass;
        }
        return ExtractorDocumentNode::create(QStringLiteral("application/zip"));
    }
    if (isSupportedImage(data)) {
        const QImage image = loadBoundedImage(data);
        if (!image.isNull()) {
            return extractImage(image);
        }
        // The signature matched but loading gave no picture: the node keeps the image type without
        // content.
        return ExtractorDocumentNode::create(QStringLiteral("internal/qimage"));
    }
    return ExtractorDocumentNode::create(QStringLiteral("application/octet-stream"));
}

ExtractorEngine::ExtractorEngine()
    : d(std::make_unique<ExtractorEnginePrivate>())
{ }

ExtractorEngine::~ExtractorEngine() = default;

void ExtractorEngine::setHints(Hints hints)
{
    Q_UNUSED(hints);
}

void ExtractorEngine::setData(const QByteArray &data, QStringView fileName, QStringView mimeType)
{
    Q_UNUSED(mimeType);
    d->data = data;
    d->fileName = fileName.toString();
    d->root = {};
}

QJsonArray ExtractorEngine::extract()
{
    d->root = buildDocumentTree(d->data, d->fileName);
    return {};
}

ExtractorDocumentNode ExtractorEngine::rootDocumentNode() const
{
    return d->root;
}

} // namespace Tripdoc
