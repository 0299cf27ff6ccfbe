#include "documentextractors.h"
#include "extractorlimits.h"
#include "pdfmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <mutex>

namespace Tripdoc {

namespace {

QString executableDir()
{
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QStringList moduleDirs()
{
    // Set, it is the only place looked at, so that a wrong folder shows.
    const QString chosen = qEnvironmentVariable("SANIVO_PLUGIN_DIR");
    if (!chosen.isEmpty()) {
        return { chosen };
    }
    const QString exeDir = executableDir();
    QStringList dirs { QDir::cleanPath(exeDir + QLatin1String("/../lib/sanivo")),
                       QDir::cleanPath(exeDir + QLatin1String("/../" SANIVO_PDF_MODULE_RELATIVE_DIR)),
                       QStringLiteral(SANIVO_PDF_MODULE_INSTALL_DIR) };
    dirs.removeDuplicates();
    return dirs;
}

TripdocExtractPdfFunction loadModule()
{
    const QStringList dirs = moduleDirs();
    QStringList problems;
    for (const QString &dir : dirs) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(SANIVO_PDF_MODULE_FILE);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        // Never unloaded: the module's threads and its libraries stay until the process ends.
        QLibrary library(path);
        if (!library.load()) {
            problems << library.errorString();
            continue;
        }
        const auto version
            = reinterpret_cast<TripdocPdfInterfaceVersionFunction>(library.resolve("tripdocPdfInterfaceVersion"));
        const auto extract = reinterpret_cast<TripdocExtractPdfFunction>(library.resolve("tripdocExtractPdf"));
        if (!version || !extract || version() != PdfModuleInterfaceVersion) {
            problems << path + QLatin1String(": wrong interface version");
            continue;
        }
        return extract;
    }
    qWarning("PDF documents cannot be read: no usable %s in %s%s", SANIVO_PDF_MODULE_FILE,
             qPrintable(dirs.join(QLatin1String(", "))),
             qPrintable(problems.isEmpty()
                            ? QString()
                            : QLatin1String(" (") + problems.join(QLatin1String("; ")) + QLatin1Char(')')));
    return nullptr;
}

TripdocExtractPdfFunction pdfModule()
{
    static std::once_flag once;
    static TripdocExtractPdfFunction extract = nullptr;
    std::call_once(once, [] { extract = loadModule(); });
    return extract;
}

} // namespace

ExtractorDocumentNode extractPdf(const QByteArray &data)
{
    auto root = ExtractorDocumentNode::create(QStringLiteral("application/pdf"));
    const TripdocExtractPdfFunction extract = pdfModule();
    if (!extract) {
        return root;
    }
    const PdfLimits limits { Limits::MaxPdfPages, Limits::PdfFirstPassDpi, Limits::PdfRetryDpi,
                             Limits::MaxPdfMilliseconds, Limits::MaxParallelPages };
    QVector<PdfCode> codes;
    extract(data, limits, &codes);
    for (const PdfCode &code : codes) {
        root.appendChild(barcodeNode(code.picture, code.payload));
    }
    return root;
}

} // namespace Tripdoc
