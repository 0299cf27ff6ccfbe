#include "barcodedecoder.h"
#include "extractorlimits.h"

#include <QTextCodec>

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace Tripdoc {

namespace {

QImage toGrayscale(const QImage &image, qreal *scale)
{
    QImage scaled = image;
    *scale = 1.0;
    const int longSide = std::max(image.width(), image.height());
    if (longSide > Limits::MaxDecodeSide) {
        scaled
            = image.scaled(Limits::MaxDecodeSide, Limits::MaxDecodeSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        *scale = qreal(image.width()) / scaled.width();
    }
    return grayscaleOf(scaled);
}

QVariant payloadOf(const ZXing::Result &result)
{
    const ZXing::ByteArray &bytes = result.bytes();
    const QByteArray raw(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    switch (result.contentType()) {
    case ZXing::ContentType::Text:
    case ZXing::ContentType::GS1:
    case ZXing::ContentType::ISO15434:
        return QString::fromStdString(result.text());
    default:
        return payloadFromBytes(raw);
    }
}

void read(const QImage &gray, qreal scale, bool thorough, DecodeResult *out)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::DataMatrix
                     | ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    hints.setTryRotate(thorough);
    hints.setTryDownscale(thorough);
    hints.setReturnErrors(true);

    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Results results = ZXing::ReadBarcodes(view, hints);

    for (const ZXing::Result &result : results) {
        if (!result.isValid()) {
            out->unreadSymbol = out->unreadSymbol || result.format() != ZXing::BarcodeFormat::None;
            continue;
        }
        int left = gray.width(), top = gray.height(), right = 0, bottom = 0;
        for (const ZXing::PointI &p : result.position()) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        QRect box(QPoint(left, top), QPoint(right, bottom));
        if (scale != 1.0) {
            box = QRect(int(box.x() * scale), int(box.y() * scale), int(box.width() * scale),
                        int(box.height() * scale));
        }
        out->codes.append({ payloadOf(result), box });
    }
}

} // namespace

QImage grayscaleOf(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8 || image.isNull()) {
        return image;
    }
    const bool opaque = !image.hasAlphaChannel();
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const QImage source = image.format() == format ? image : image.convertToFormat(format);
    // Done here rather than by QImage, which hands large pictures to a pool of
    // as many threads as there are cores: starting them costs more than the work.
    QImage gray(source.size(), QImage::Format_Grayscale8);
    if (gray.isNull()) {
        return gray;
    }
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *dst = gray.scanLine(y);
        if (opaque) {
            for (int x = 0; x < width; ++x) {
                dst[x] = uchar(qGray(src[x]));
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Transparent pixels count as white paper, not as black.
            const int a = 255 - qAlpha(src[x]);
            dst[x] = uchar(qGray(qRed(src[x]) + a, qGreen(src[x]) + a, qBlue(src[x]) + a));
        }
    }
    return gray;
}

QVariant payloadFromBytes(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        return bytes;
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\r')
            && c != QLatin1Char('\t')) {
            return bytes;
        }
    }
    return text;
}

DecodeResult decodeBarcodes(const QImage &image, DecodeMode mode)
{
    DecodeResult result;
    if (image.isNull()) {
        return result;
    }
    qreal scale = 1.0;
    QImage gray = toGrayscale(image, &scale);
    if (gray.isNull()) {
        return result;
    }

    if (mode == DecodeMode::Page) {
        // Codes on a rendered page are upright and sharp: the quick pass finds
        // them, and the thorough one is only worth its time where the quick
        // one located a symbol it could not read.
        read(gray, scale, false, &result);
        if (result.codes.isEmpty() && !result.unreadSymbol) {
            gray.invertPixels();
            read(gray, scale, false, &result);
            gray.invertPixels();
        }
        if (result.codes.isEmpty() && result.unreadSymbol) {
            read(gray, scale, true, &result);
        }
        return result;
    }

    read(gray, scale, true, &result);
    if (!result.codes.isEmpty()) {
        return result;
    }
    gray.invertPixels();
    read(gray, scale, true, &result);
    if (!result.codes.isEmpty()) {
        return result;
    }
    gray.invertPixels();

    // Codes of one or two pixels per module are lost by the reader's own
    // binariser; doubling the picture brings them back.
    if (std::max(gray.width(), gray.height()) <= Limits::MaxUpscaleSide) {
        const QImage larger = gray.scaled(gray.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        read(larger, scale / 2, true, &result);
    }
    return result;
}

} // namespace Tripdoc
