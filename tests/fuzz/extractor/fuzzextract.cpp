// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <tripdoc/extractordocumentnode.h>
#include <tripdoc/extractorengine.h>

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int walk(const Tripdoc::ExtractorDocumentNode &node)
{
    int count = node.content().isValid() ? 1 : 0;
    for (const auto &child : node.childNodes()) {
        count += walk(child);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The reader built beside this fuzzer, without sanitizers: they would not fit its address space limit.
    setenv("SANIVO_PLUGIN_DIR", FUZZ_PDF_READER_DIR, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QCoreApplication(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

// The engine tells the kind of document from its bytes, as it does for files
// whose name says nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    Tripdoc::ExtractorEngine engine;
    engine.setHints(Tripdoc::ExtractorEngine::ExtractFullPageRasterImages);
    engine.setData(bytes, QStringLiteral("document"));
    engine.extract();
    walk(engine.rootDocumentNode());
    return 0;
}
