// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Small documents that make a careless reader spend unbounded time or memory.

#include <QByteArray>
#include <QVector>

#include <zlib.h>

namespace HostileDocuments {

inline QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    out.resize(int(size));
    return out;
}

/// A one-page PDF drawing @p content (deflated), whose resources name the image XObject /Im1 given by @p image.
inline QByteArray onePagePdf(const QByteArray &content, const QByteArray &image = {})
{
    const QByteArray stream = deflated(content);
    QVector<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R")
            + (image.isEmpty() ? "" : " /Resources << /XObject << /Im1 5 0 R >> >>") + " >>",
        "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream
            + "\nendstream",
    };
    if (!image.isEmpty()) {
        objects.append(image);
    }
    QByteArray pdf("%PDF-1.4\n");
    QVector<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const int offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

/// Saves the graphics state @p count times without restoring it: a few kilobytes.
inline QByteArray pdfSavingStates(int count)
{
    return onePagePdf(QByteArray("q\n").repeated(count));
}

/// Draws one image that claims @p side x @p side grey pixels and holds a few bytes.
inline QByteArray pdfWithHugeImage(int side)
{
    const QByteArray pixels = deflated(QByteArray(64, '\x80'));
    const QByteArray image = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(side) + " /Height "
        + QByteArray::number(side) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length "
        + QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
    return onePagePdf("q 595 0 0 842 0 0 cm /Im1 Do Q", image);
}

} // namespace HostileDocuments
