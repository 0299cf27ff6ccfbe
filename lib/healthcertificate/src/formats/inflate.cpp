// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/inflate.h"

#include <zlib.h>

namespace Inflate {

// Runs zlib over the whole input and doubles the output buffer as needed, until the stream ends,
// fails or fills maxSize.
bool decompress(const QByteArray &in, QByteArray &out, Framing framing, int maxSize)
{
    z_stream stream = {};
    // Negative window bits tell zlib to expect bare deflate data, without header and checksum.
    if (inflateInit2(&stream, framing == Framing::Raw ? -MAX_WBITS : MAX_WBITS) != Z_OK) {
        return false;
    }
    out.resize(qMin(maxSize, in.size() * 4 + 256));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = static_cast<uInt>(in.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.total_out >= static_cast<uLong>(out.size())) {
            // Leaves result at Z_OK, which the last line turns into false.
            if (out.size() >= maxSize) {
                break;
            }
            out.resize(qMin(maxSize, out.size() * 2));
        }
        // resize() may have moved the buffer, so the pointer is worked out anew each round.
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        result = ::inflate(&stream, Z_NO_FLUSH);
    }
    out.resize(static_cast<int>(stream.total_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

} // namespace Inflate
