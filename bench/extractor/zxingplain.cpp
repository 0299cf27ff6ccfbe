// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The plain reader the hard pictures are compared with: one read of each
// picture by zxing-cpp with its defaults (try harder, rotations, downscaling).
#include <QGuiApplication>
#include <QImage>

#include <ZXing/ReadBarcode.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: zxing-plain FILE...\n");
        return 2;
    }
    int found = 0;
    for (int i = 1; i < argc; ++i) {
        const QImage gray = QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_Grayscale8);
        if (gray.isNull()) {
            fprintf(stderr, "cannot read %s\n", argv[i]);
            continue;
        }
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                    int(gray.bytesPerLine()));
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, ZXing::DecodeHints().setTryHarder(true))) {
            if (result.isValid()) {
                printf("%s\n", result.text().c_str());
                ++found;
            }
        }
    }
    return found > 0 ? 0 : 1;
}
