// SPDX-License-Identifier: MIT
#include "core/document/QuoDocumentFileText.h"

#include "core/parallel/QuoParallel.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Offset of the first byte that does not start a complete, well-formed UTF-8 sequence
// (overlong forms, surrogates and values above U+10FFFF included); -1 when all is valid.
qsizetype firstInvalidUtf8Offset(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        if (p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

// Decodes the UTF-8 of [p, p + n) into `out`, which has room for n units (no sequence gives
// more UTF-16 units than it has bytes). Returns the units written, or -1 at the first
// sequence that firstInvalidUtf8Offset() refuses; the strict decoder then decides. Runs of
// ASCII, the usual content of a task line, are widened sixteen bytes at a time.
qsizetype decodeWellFormedUtf8(const unsigned char *p, qsizetype n, char16_t *out)
{
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        while (n - i >= 16) {
            // All sixteen are widened; when a byte of them is not ASCII, only the ones before it
            // count. Writing sixteen units is safe: o <= i, and out has room for n.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + o + 8), _mm_unpackhi_epi8(v, zero));
            const int high = _mm_movemask_epi8(v);
            const int ascii = high ? __builtin_ctz(unsigned(high)) : 16;
            i += ascii;
            o += ascii;
            if (high)
                break;
        }
        if (i == n)
            break;
#endif
        const unsigned c = p[i];
        if (c < 0x80) {
            out[o++] = char16_t(c);
            ++i;
            continue;
        }
        auto continuation = [&](qsizetype k, unsigned low = 0x80, unsigned high = 0xBF) {
            return i + k < n && p[i + k] >= low && p[i + k] <= high;
        };
        if (c >= 0xC2 && c <= 0xDF) {
            if (!continuation(1))
                return -1;
            out[o++] = char16_t((c & 0x1F) << 6 | (p[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (!continuation(1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) || !continuation(2))
                return -1;
            out[o++] = char16_t((c & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (!continuation(1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) || !continuation(2)
                || !continuation(3))
                return -1;
            const char32_t cp = char32_t((c & 0x07) << 18 | (p[i + 1] & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6
                                         | (p[i + 3] & 0x3F));
            out[o++] = QChar::highSurrogate(cp);
            out[o++] = QChar::lowSurrogate(cp);
            i += 4;
        } else {
            return -1;
        }
    }
    return o;
}

// The message for bytes that are not UTF-8; `view` is the bytes after a byte-order mark.
// Everything before `from` is known to be valid, and the first bad byte is looked for in
// [from, to) (the rest of the view by default).
QString invalidUtf8Message(QByteArrayView view, bool bom, qsizetype from = 0, qsizetype to = -1)
{
    const qsizetype bad = firstInvalidUtf8Offset(view.sliced(from, (to < 0 ? view.size() : to) - from));
    const qsizetype offset = (bad >= 0 ? from + bad : view.size()) + (bom ? 3 : 0);
    // Bytes are counted from 1, as a person counts them; the offset from 0 is what a hex
    // editor shows.
    return QCoreApplication::translate("QuoDocument",
                                       "The file is not valid UTF-8 text at byte %1 (offset %2), so it was "
                                       "not read and nothing was changed. Convert it to UTF-8 with a text "
                                       "editor and open it again.")
        .arg(offset + 1)
        .arg(offset);
}

} // namespace

QStringList QuoDocumentFileText::lines() const
{
    QStringList result;
    result.reserve(pieces.size());
    for (const QuoTaskLine &piece : pieces) {
        if (piece.isEmpty())
            continue;
        QString text = piece.toString();
        if (text.contains(u'\r'))
            text.remove(u'\r');
        result.append(std::move(text));
    }
    return result;
}

namespace {

// The bytes after a UTF-8 byte-order mark, if they start with one (`bom` says whether).
QByteArrayView withoutByteOrderMark(const QByteArray &bytes, bool *bom)
{
    const QByteArrayView view(bytes);
    *bom = view.startsWith(QByteArrayView("\xEF\xBB\xBF", 3));
    return *bom ? view.sliced(3) : view;
}

} // namespace

bool QuoDocumentFileText::decodeText(const QByteArray &bytes, QString *text, bool *hasByteOrderMark,
                                     QString *errorMessage)
{
    bool bom = false;
    const QByteArrayView view = withoutByteOrderMark(bytes, &bom);
    // A second mark right after the first is text: ConvertInitialBom keeps it.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(view);
    if (decoder.hasError()) {
        if (errorMessage)
            *errorMessage = invalidUtf8Message(view, bom);
        return false;
    }
    if (text)
        *text = std::move(decoded);
    if (hasByteOrderMark)
        *hasByteOrderMark = bom;
    return true;
}

namespace {

// What one chunk of whole lines decodes to; chunks are merged in file order.
struct DecodedChunk {
    qsizetype lineFeeds = 0;            // LFs in the chunk: its first piece's index follows from them
    qsizetype wideUnits = 0;            // room the chunk's lines beyond Latin-1 need in UTF-16
    qsizetype asciiBytes = 0;           // bytes of the chunk's ASCII lines
    qsizetype latin1Bytes = 0;          // bytes of its other lines of Latin-1 characters only
    QByteArray narrow;                  // the lines held one byte per character that are copied
    char *narrowData = nullptr;
    bool narrowReserved = false;
    qsizetype narrowSlices = 0;
    QString wide;                       // their characters, side by side
    char16_t *wideData = nullptr;       // the first of them (taken before the references: no detach)
    bool wideReserved = false;          // a reference on `wide` was taken for each of its pieces
    qsizetype wideSlices = 0;           // pieces that share `wide`
    qsizetype asciiSlices = 0;          // pieces that share the bytes decoded
    qsizetype carriageReturns = 0;
    qsizetype crLfs = 0;
    QList<qsizetype> piecesWithCarriageReturn;   // indexes into the whole list of pieces
    bool error = false;
    // The first line the strict decoder refused: the first bad byte of the chunk lies in it.
    const char *errorLine = nullptr;
    const char *errorLineEnd = nullptr;
};

// Whether every byte of [p, end) is ASCII, sixteen at a time where SSE2 is available.
bool isAsciiRange(const char *p, const char *end)
{
#if defined(__SSE2__)
    __m128i high = _mm_setzero_si128();
    for (; end - p >= 16; p += 16)
        high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    if (_mm_movemask_epi8(high) != 0)
        return false;
#endif
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

enum class LineForm { Ascii, Latin1, Wide };

// ASCII; else Latin-1 when every other sequence is a well-formed one of U+0080..U+00FF
// (C2 or C3 and a continuation byte); else wide.
LineForm formOf(const char *p, const char *end)
{
    if (isAsciiRange(p, end))
        return LineForm::Ascii;
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    const auto *const e = reinterpret_cast<const unsigned char *>(end);
    while (u < e) {
        if (*u < 0x80) {
            ++u;
        } else if ((*u == 0xC2 || *u == 0xC3) && e - u >= 2 && (u[1] & 0xC0) == 0x80) {
            u += 2;
        } else {
            return LineForm::Wide;
        }
    }
    return LineForm::Latin1;
}

// Counts the LFs of [line, end) and the room its lines need: bytes for those of Latin-1
// characters (no more characters than bytes), UTF-16 units for the others, as many as bytes
// and a NUL after each (the last piece, after the last LF, when `final`).
void measureLines(const char *line, const char *const end, bool final, DecodedChunk *chunk)
{
    while (line < end || final) {
        const char *lf = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        const char *lineEnd = lf ? lf : end;
        switch (formOf(line, lineEnd)) {
        case LineForm::Ascii: chunk->asciiBytes += lineEnd - line; break;
        case LineForm::Latin1: chunk->latin1Bytes += lineEnd - line; break;
        case LineForm::Wide: chunk->wideUnits += (lineEnd - line) + 1; break;
        }
        if (!lf)
            break;
        ++chunk->lineFeeds;
        line = lf + 1;
    }
}

// Lines of ASCII only (nearly all) are ranges of the bytes decoded, one byte per character:
// their UTF-8 is their text, so they are checked and not converted. Each holds one reference
// to the bytes' allocation, taken in advance for all pieces (when `bytesReserved`) and given
// back for those that did not use it. The others are decoded into their chunk's UTF-16.
struct SharedBytes {
    const QByteArray *bytes = nullptr;
    bool bytesReserved = false;
    bool shareAscii = true;   // else ASCII lines are copied with the Latin-1 ones
    // Where the bytes may be rewritten (the caller lets them go), the same bytes writable:
    // Latin-1 lines are then rewritten where they stand and share the bytes like ASCII ones.
    char *writable = nullptr;
};

// Decodes the lines of [line, end) into pieces[0...]: every line there ends with an LF, except
// after the last one when `final` (the rest of the file, perhaps empty, is one more piece).
void decodeLines(const char *line, const char *const end, bool final, QuoTaskLine *pieces, qsizetype firstPiece,
                 const SharedBytes &shared, DecodedChunk *chunk)
{
    // ConvertInitialBom on every line: a U+FEFF that begins a line is text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    char16_t *const wideBase = chunk->wideData;
    qsizetype wideUsed = 0;
    qsizetype narrowUsed = 0;
    qsizetype index = firstPiece;
    while (line < end || final) {
        const char *lf = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        const char *lineEnd = lf ? lf : end;
        const char *const measuredEnd = lineEnd;
        if (lf && lineEnd > line && lineEnd[-1] == '\r') {
            // CR LF: the text uses Windows line endings, and this CR is dropped.
            ++chunk->carriageReturns;
            ++chunk->crLfs;
            --lineEnd;
        }
        if (lineEnd > line) {
            const char *cr = static_cast<const char *>(std::memchr(line, '\r', size_t(lineEnd - line)));
            if (cr) {
                chunk->piecesWithCarriageReturn.append(index);
                chunk->carriageReturns += std::count(cr, lineEnd, '\r');
            }
        }
        const QByteArrayView piece(line, lineEnd - line);
        QuoTaskLine &text = pieces[index - firstPiece];
        const LineForm form = piece.isEmpty() ? LineForm::Ascii : formOf(line, measuredEnd);
        if (!piece.isEmpty() && form == LineForm::Ascii && shared.shareAscii) {
            text = QuoTaskLine::sharingLatin1(*shared.bytes, line, piece.size(), shared.bytesReserved);
            if (shared.bytesReserved)
                ++chunk->asciiSlices;
        } else if (!piece.isEmpty() && form != LineForm::Wide) {
            // One byte per character: a C2 or C3 sequence is one character. Written where the
            // line stands when the bytes may be rewritten (the line only shrinks, and nothing
            // reads its bytes again), else copied.
            char *const out = shared.writable ? shared.writable + (line - shared.bytes->constData())
                                              : chunk->narrowData + narrowUsed;
            char *o = out;
            const auto *u = reinterpret_cast<const unsigned char *>(piece.data());
            const auto *const e = u + piece.size();
            while (u < e) {
                if (*u < 0x80) {
                    *o++ = char(*u++);
                } else {
                    *o++ = char((u[0] & 0x1F) << 6 | (u[1] & 0x3F));
                    u += 2;
                }
            }
            if (shared.writable) {
                text = QuoTaskLine::sharingLatin1(*shared.bytes, out, o - out, shared.bytesReserved);
                if (shared.bytesReserved)
                    ++chunk->asciiSlices;
            } else {
                text = QuoTaskLine::sharingLatin1(chunk->narrow, out, o - out, chunk->narrowReserved);
                if (chunk->narrowReserved)
                    ++chunk->narrowSlices;
                narrowUsed += measuredEnd - line;
            }
        } else if (!piece.isEmpty()) {
            {
                // Well-formed lines are decoded here, much cheaper per line than a run of the
                // library's decoder; that one reads the others, and its verdict stands. The
                // line has room for as many units as it has bytes, and a NUL (measureLines()).
                char16_t *const out = wideBase + wideUsed;
                const qsizetype units = decodeWellFormedUtf8(reinterpret_cast<const unsigned char *>(piece.data()),
                                                             piece.size(), out);
                if (units < 0) {
                    text = QuoTaskLine(decoder.decode(piece));
                    if (decoder.hasError() && !chunk->errorLine) {
                        chunk->errorLine = line;
                        chunk->errorLineEnd = measuredEnd;
                    }
                } else {
                    out[units] = u'\0';
                    text = QuoTaskLine::sharingUtf16(chunk->wide, out, units, chunk->wideReserved);
                    if (chunk->wideReserved)
                        ++chunk->wideSlices;
                }
                wideUsed += (measuredEnd - line) + 1;
            }
        }
        ++index;
        if (!lf)
            break;
        line = lf + 1;
    }
    chunk->error = decoder.hasError();
}

} // namespace

namespace {

bool decodeBytes(const QByteArray &bytes, char *writable, QuoDocumentFileText *out, QString *errorMessage,
                 bool bytesKept);

} // namespace

bool QuoDocumentFileText::decode(const QByteArray &bytes, QuoDocumentFileText *out, QString *errorMessage,
                                 bool bytesKept)
{
    return decodeBytes(bytes, nullptr, out, errorMessage, bytesKept);
}

bool QuoDocumentFileText::decodeInPlace(QByteArray &bytes, QuoDocumentFileText *out, QString *errorMessage)
{
    // data() makes the bytes the caller's own (a copy only for shared or raw bytes).
    char *const writable = bytes.isEmpty() ? nullptr : bytes.data();
    return decodeBytes(bytes, writable, out, errorMessage, false);
}

namespace {

bool decodeBytes(const QByteArray &bytes, char *writable, QuoDocumentFileText *out, QString *errorMessage,
                 bool bytesKept)
{
    // Each line is decoded straight into its own string: no text of the whole file is built
    // and cut up afterwards. LF never occurs inside a UTF-8 sequence, so cutting the bytes
    // first gives the same pieces, and a sequence cut off by a line break is still an error.
    // Large files are cut into chunks of whole lines, decoded side by side: the pieces are the
    // same, in the same order, whatever the number of threads.
    bool bom = false;
    const QByteArrayView view = withoutByteOrderMark(bytes, &bom);
    QuoDocumentFileText result;
    result.hasByteOrderMark = bom;
    const char *const begin = view.data();
    const char *const end = begin + view.size();

    // Chunk boundaries just after an LF: every chunk holds whole lines. A chunk may be empty
    // (one long line spans the place where it would begin).
    constexpr qsizetype minChunkBytes = qsizetype(256) << 10;   // some thousands of lines
    const int chunks = std::max(1, QuoParallel::chunkCount(view.size(), minChunkBytes));
    std::vector<const char *> bounds(size_t(chunks) + 1, end);
    bounds[0] = begin;
    for (int k = 1; k < chunks; ++k) {
        const char *from = std::max(bounds[k - 1], begin + view.size() * k / chunks);
        const char *lf = static_cast<const char *>(std::memchr(from, '\n', size_t(end - from)));
        bounds[k] = lf ? lf + 1 : end;
    }
    // The first chunk that reaches the end reads the last piece (after the last LF, maybe empty).
    int final = 0;
    while (bounds[final + 1] != end)
        ++final;

    // A line that spans most of the chunks leaves the others next to nothing to do, and the
    // work is that one line's either way: it is then done on this thread, which is running
    // already, instead of handing it to a worker that has to be woken and scheduled first.
    qsizetype largest = 0;
    for (int k = 0; k < chunks; ++k)
        largest = std::max<qsizetype>(largest, bounds[k + 1] - bounds[k]);
    const bool parallel = chunks > 1 && largest <= view.size() / 2;
    auto forEachChunk = [&](const std::function<void(int, qsizetype, qsizetype)> &f) {
        if (parallel) {
            QuoParallel::forChunkCount(chunks, chunks, f);
        } else {
            for (int k = 0; k < chunks; ++k)
                f(k, k, k + 1);
        }
    };

    std::vector<DecodedChunk> decoded(static_cast<size_t>(chunks));
    std::vector<qsizetype> firstPiece(size_t(chunks) + 1, 0);
    forEachChunk([&](int k, qsizetype, qsizetype) {
        if (k <= final)
            measureLines(bounds[k], bounds[k + 1], k == final, &decoded[k]);
    });
    for (int k = 0; k < chunks; ++k)
        firstPiece[k + 1] = firstPiece[k] + decoded[k].lineFeeds + (k == final ? 1 : 0);
    result.lineFeedCount = firstPiece[chunks] - 1;
    result.pieces.resize(firstPiece[chunks]);
    QuoTaskLine *const pieces = result.pieces.data();

    // Every piece may share the bytes: their references are taken at once (not one by one, on
    // one counter, from every thread), and those not used are given back after. Bytes that
    // own no allocation, or more pieces than the counter holds, give each line a copy.
    SharedBytes shared;
    shared.bytes = &bytes;
    // ASCII lines as ranges of the bytes cost nothing where the bytes are kept anyway, or
    // little where nearly all lines are ASCII; otherwise the bytes of the other lines would be
    // held for nothing, and the ASCII lines are copied instead.
    qsizetype asciiBytes = 0;
    for (const DecodedChunk &chunk : decoded)
        asciiBytes += chunk.asciiBytes;
    shared.shareAscii = bytesKept || writable || asciiBytes >= view.size() - view.size() / 8;
    shared.writable = writable;
    const qsizetype reserved = firstPiece[chunks];
    shared.bytesReserved = shared.shareAscii && QuoTaskLine::takeReferences(bytes, reserved);
    auto giveBackUnused = [&] {
        qsizetype used = 0;
        for (int k = 0; k < chunks; ++k) {
            DecodedChunk &chunk = decoded[k];
            used += chunk.asciiSlices;
            if (chunk.narrowReserved) {
                QuoTaskLine::releaseReferences(chunk.narrow, firstPiece[k + 1] - firstPiece[k] - chunk.narrowSlices);
                chunk.narrowReserved = false;
            }
            if (chunk.wideReserved) {
                QuoTaskLine::releaseReferences(chunk.wide, firstPiece[k + 1] - firstPiece[k] - chunk.wideSlices);
                chunk.wideReserved = false;
            }
        }
        if (shared.bytesReserved)
            QuoTaskLine::releaseReferences(bytes, reserved - used);
    };
    try {
        forEachChunk([&](int k, qsizetype, qsizetype) {
            if (k > final)
                return;
            DecodedChunk &chunk = decoded[k];
            const qsizetype narrowBytes =
                writable ? 0 : chunk.latin1Bytes + (shared.shareAscii ? 0 : chunk.asciiBytes);
            if (narrowBytes > 0) {
                chunk.narrow = QByteArray(narrowBytes, Qt::Uninitialized);
                chunk.narrowData = chunk.narrow.data();
                chunk.narrowReserved = QuoTaskLine::takeReferences(chunk.narrow, firstPiece[k + 1] - firstPiece[k]);
            }
            if (chunk.wideUnits > 0) {
                chunk.wide = QString(chunk.wideUnits, Qt::Uninitialized);
                chunk.wideData = reinterpret_cast<char16_t *>(chunk.wide.data());
                chunk.wideReserved = QuoTaskLine::takeReferences(chunk.wide, firstPiece[k + 1] - firstPiece[k]);
            }
            decodeLines(bounds[k], bounds[k + 1], k == final, pieces + firstPiece[k], firstPiece[k], shared, &chunk);
        });
    } catch (...) {
        giveBackUnused();
        throw;
    }
    giveBackUnused();
    // The chunks' UTF-16 stays with the pieces that share it.
    for (DecodedChunk &chunk : decoded) {
        chunk.wide = QString();
        chunk.narrow = QByteArray();
    }

    // Pieces that hold a CR other than the one of a CR LF ending; those CRs go only when the
    // text turns out to use CR LF somewhere.
    QList<qsizetype> piecesWithCarriageReturn;
    for (const DecodedChunk &chunk : decoded) {
        if (chunk.error) {
            // Every line before the first one refused is valid (the lines of the chunks before,
            // and the chunk's lines before it). The bad byte is looked for in that line alone:
            // lines after it may have been rewritten in place.
            if (errorMessage) {
                *errorMessage = chunk.errorLine ? invalidUtf8Message(view, bom, chunk.errorLine - begin,
                                                                     chunk.errorLineEnd - begin)
                                                : invalidUtf8Message(view, bom);
            }
            return false;
        }
        result.carriageReturnCount += chunk.carriageReturns;
        result.crLfCount += chunk.crLfs;
        piecesWithCarriageReturn += chunk.piecesWithCarriageReturn;
    }
    result.usesWindowsLineEndings = result.crLfCount > 0;
    if (result.usesWindowsLineEndings) {
        for (qsizetype i : std::as_const(piecesWithCarriageReturn)) {
            QuoTaskLine &piece = result.pieces[i];
            if (piece.isLatin1()) {
                QByteArray own(piece.view().latin1().data(), piece.size());
                own.replace("\r", "");
                piece = own.isEmpty() ? QuoTaskLine() : QuoTaskLine::sharingLatin1(own, own.constData(), own.size());
            } else {
                piece = QuoTaskLine(piece.toString().remove(u'\r'));
            }
        }
    }
    if (out)
        *out = std::move(result);
    return true;
}

} // namespace
