// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <tripdoc/extractordocumentnode.h>

namespace Tripdoc {

// Keeps the data of a document tree: a type, a content value and the child nodes. Copying a node
// copies only the pointer to this data, so a child appended through one copy shows up in the
// others too. A node without data is null, and its getters answer with empty values.
class ExtractorDocumentNodePrivate
{
public:
    QString mimeType;
    QVariant content;
    QVector<ExtractorDocumentNode> children;
};

ExtractorDocumentNode::ExtractorDocumentNode() = default;
ExtractorDocumentNode::ExtractorDocumentNode(const ExtractorDocumentNode &other) = default;
ExtractorDocumentNode::ExtractorDocumentNode(ExtractorDocumentNode &&other) noexcept = default;
ExtractorDocumentNode::~ExtractorDocumentNode() = default;
ExtractorDocumentNode &ExtractorDocumentNode::operator=(const ExtractorDocumentNode &other) = default;
ExtractorDocumentNode &ExtractorDocumentNode::operator=(ExtractorDocumentNode &&other) noexcept = default;

ExtractorDocumentNode ExtractorDocumentNode::create(const QString &mimeType, const QVariant &content)
{
    ExtractorDocumentNode node;
    node.d = std::make_shared<ExtractorDocumentNodePrivate>();
    node.d->mimeType = mimeType;
    node.d->content = content;
    return node;
}

bool ExtractorDocumentNode::isNull() const
{
    return !d;
}

QString ExtractorDocumentNode::mimeType() const
{
    return d ? d->mimeType : QString();
}

QVariant ExtractorDocumentNode::content() const
{
    return d ? d->content : QVariant();
}

const QVector<ExtractorDocumentNode> &ExtractorDocumentNode::childNodes() const
{
    // A reference is returned, so the null case needs a list that outlives the call.
    static const QVector<ExtractorDocumentNode> noChildren;
    return d ? d->children : noChildren;
}

void ExtractorDocumentNode::appendChild(const ExtractorDocumentNode &child)
{
    if (child.isNull()) {
        return;
    }
    // A null parent gets data of its own here, with an empty type; copies taken of it earlier stay
    // null.
    if (!d) {
        d = std::make_shared<ExtractorDocumentNodePrivate>();
    }
    d->children.append(child);
}

} // namespace Tripdoc
