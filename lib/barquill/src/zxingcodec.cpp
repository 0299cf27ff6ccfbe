// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The barcode codec's module, on ZXing.
#include "barcodecodec.h"

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <string>

namespace {

using Barquill::BarcodeCodec;
using Barquill::BarcodeType;

// Reads and draws matrix symbols through ZXing, behind one shared instance handed out by a C
// function. read() views the picture as rows of luminance bytes and copies what ZXing reports into
// symbols that own their data. write() goes the other way, from bytes through a bit matrix to a
// grayscale image with its quiet zone. The class has no fields, so calls share nothing through it.
class ZxingCodec : public BarcodeCodec
{
public:
    QVector<Symbol> read(const QImage &picture, const Hints &hints) const override
    {
        QVector<Symbol> symbols;
        const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
        if (gray.isNull()) {
            return symbols;
        }
        ZXing::DecodeHints options;
        options.setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::DataMatrix
                           | ZXing::BarcodeFormat::PDF417);
        options.setTryHarder(true);
        options.setTryRotate(hints.tryRotate);
        options.setTryDownscale(hints.tryRotate);
        // Without this, symbols that were found but failed to decode would be dropped; they are
        // passed on with valid false.
        options.setReturnErrors(true);
        if (hints.globalThreshold) {
            options.setBinarizer(ZXing::Binarizer::GlobalHistogram);
        }
        // The view borrows the pixels, so gray must outlive the loop. The stride is passed because
        // QImage pads rows to four bytes: a picture 101 pixels wide has 104 bytes per row.
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                    int(gray.bytesPerLine()));
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, options)) {
            Symbol symbol;
            symbol.valid = result.isValid();
            symbol.located = result.format() != ZXing::BarcodeFormat::None;
            if (symbol.valid) {
                const ZXing::ByteArray &bytes = result.bytes();
                symbol.bytes = QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
                switch (result.contentType()) {
                case ZXing::ContentType::Text:
                case ZXing::ContentType::GS1:
                case ZXing::ContentType::ISO15434:
                    symbol.isText = true;
                    symbol.text = QString::fromStdString(result.text());
                    break;
                default:
                    break;
                }
                // Starts inside out so that the corners replace these values: (10,20), (50,20),
                // (50,60) and (10,60) give left 10, top 20, right 50, bottom 60. QRect includes
                // both corner points, so that box is 41 by 41.
                int left = gray.width(), top = gray.height(), right = 0, bottom = 0;
                for (const ZXing::PointI &p : result.position()) {
                    left = std::min(left, p.x);
                    top = std::min(top, p.y);
                    right = std::max(right, p.x);
                    bottom = std::max(bottom, p.y);
                }
                symbol.box = QRect(QPoint(left, top), QPoint(right, bottom));
            }
            symbols.append(symbol);
        }
        return symbols;
    }

    QImage write(const QByteArray &payload, BarcodeType type, int margin) const override
    {
        ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
        switch (type) {
        case BarcodeType::Aztec:
            format = ZXing::BarcodeFormat::Aztec;
            break;
        case BarcodeType::DataMatrix:
            format = ZXing::BarcodeFormat::DataMatrix;
            break;
        case BarcodeType::PDF417:
            format = ZXing::BarcodeFormat::PDF417;
            break;
        case BarcodeType::QRCode:
            // BarcodeRenderer draws QR codes itself, with qrencode, and does not come here for
            // them.
            return {};
        }

        // Each byte as one Latin-1 character, so the symbol carries exactly these bytes.
        std::wstring text;
        text.reserve(payload.size());
        for (char c : payload) {
            // Through unsigned char because char may be signed: byte 0xE9 must become 233, not a
            // sign-extended value.
            text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }

        ZXing::BitMatrix matrix;
        try {
            matrix = ZXing::MultiFormatWriter(format)
                         .setMargin(0)
                         .setEncoding(ZXing::CharacterSet::ISO8859_1)
                         .encode(text, 0, 0);
        } catch (...) {
            // The writers throw for payloads beyond the symbol's capacity.
            return {};
        }
        if (matrix.width() <= 0 || matrix.height() <= 0) {
            return {};
        }
        // A 20 by 20 matrix with margin 2 gives 24 by 24 pixels, its first module at (2,2).
        QImage image(matrix.width() + 2 * margin, matrix.height() + 2 * margin, QImage::Format_Grayscale8);
        if (image.isNull()) {
            return {};
        }
        // A new QImage is uninitialised, and the loop writes only dark modules; light ones and the
        // quiet zone come from this fill.
        image.fill(255);
        for (int y = 0; y < matrix.height(); ++y) {
            uchar *dst = image.scanLine(y + margin) + margin;
            for (int x = 0; x < matrix.width(); ++x) {
                if (matrix.get(x, y)) {
                    dst[x] = 0;
                }
            }
        }
        return image;
    }
};

} // namespace

// C linkage keeps the name unmangled, so barcodeCodec() can look it up by string in the loaded
// module. The codec is static: callers must not delete it.
extern "C" Q_DECL_EXPORT const BarcodeCodec *sanivoBarcodeCodec()
{
    static const ZxingCodec codec;
    return &codec;
}
