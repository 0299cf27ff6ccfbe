#include <tripdoc/extractorengine.h>

namespace Tripdoc {

class ExtractorEnginePrivate
{
public:
    ExtractorEngine::Hints hints = ExtractorEngine::NoHint;
    QByteArray data;
    QString fileName;
    ExtractorDocumentNode root;
};

ExtractorEngine::ExtractorEngine()
    : d(std::make_unique<ExtractorEnginePrivate>())
{ }

ExtractorEngine::~ExtractorEngine() = default;

ExtractorEngine::Hints ExtractorEngine::hints() const
{
    return d->hints;
}

void ExtractorEngine::setHints(Hints hints)
{
    d->hints = hints;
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
    d->root = ExtractorDocumentNode::create(QStringLiteral("application/octet-stream"));
    return {};
}

ExtractorDocumentNode ExtractorEngine::rootDocumentNode() const
{
    return d->root;
}

} // namespace Tripdoc
