// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace Tripdoc {

class ExtractorDocumentNodePrivate;

/// A node of the document tree an ExtractorEngine builds. Copies share the same node.
class ExtractorDocumentNode
{
public:
    ExtractorDocumentNode();
    ExtractorDocumentNode(const ExtractorDocumentNode &other);
    ExtractorDocumentNode(ExtractorDocumentNode &&other) noexcept;
    ~ExtractorDocumentNode();
    ExtractorDocumentNode &operator=(const ExtractorDocumentNode &other);
    ExtractorDocumentNode &operator=(ExtractorDocumentNode &&other) noexcept;

    /// Creates a valid node of the given MIME type and content.
    static ExtractorDocumentNode create(const QString &mimeType, const QVariant &content = {});

    bool isNull() const;

    QString mimeType() const;
    QVariant content() const;

    const QVector<ExtractorDocumentNode> &childNodes() const;
    void appendChild(const ExtractorDocumentNode &child);

private:
    std::shared_ptr<ExtractorDocumentNodePrivate> d;
};

} // namespace Tripdoc

Q_DECLARE_METATYPE(Tripdoc::ExtractorDocumentNode)
