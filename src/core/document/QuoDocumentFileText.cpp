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

// Number of bytes equal to `byte` in [p, end), sixteen at a time where SSE2 is available.
qsizetype countByte(const char *p, const char *end, char byte)
{
    qsizetype count = 0;
#if defined(__SSE2__)
    // Each lane counts its matches (a match compares as -1) for at most 255 blocks, then the
    // lanes are summed.
    const __m128i wanted = _mm_set1_epi8(byte);
    while (end - p >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (int block = 0; block < 255 && end - p >= 16; ++block, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    return count + std::count(p, end, byte);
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
QString invalidUtf8Message(QByteArrayView view, bool bom)
{
    const qsizetype bad = firstInvalidUtf8Offset(view);
    const qsizetype offset = (bad >= 0 ? bad : view.size()) + (bom ? 3 : 0);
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
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        if (piece.contains(u'\r'))
            result.append(QString(piece).remove(u'\r'));
        else
            result.append(piece);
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
    qsizetype slices = 0;               // pieces that share the characters of the reading
    qsizetype carriageReturns = 0;
    qsizetype crLfs = 0;
    QList<qsizetype> piecesWithCarriageReturn;   // indexes into the whole list of pieces
    bool error = false;
};

// The characters of every line of one reading lie side by side in one allocation that the
// pieces share: a piece is a QString whose characters are a range of it (followed by a NUL, as
// every QString's are), holding one reference to it. A million lines are one allocation
// instead of a million; a piece that is changed gets characters of its own, as any shared
// QString does, and the allocation goes with the last piece that uses it.
struct SharedCharacters {
    QTypedArrayData<char16_t> *header = nullptr;
    char16_t *base = nullptr;      // the characters of the line at byte offset k start at base + k
    const char *bytes = nullptr;   // the first byte after a byte-order mark
};

// Decodes the lines of [line, end) into pieces[0...]: every line there ends with an LF, except
// after the last one when `final` (the rest of the file, perhaps empty, is one more piece).
// A line of n bytes has at most n UTF-16 units, so its characters and their NUL fit in the
// units from its byte offset to that of its line break (or of the end, for the last piece).
void decodeLines(const char *line, const char *const end, bool final, QString *pieces, qsizetype firstPiece,
                 const SharedCharacters &shared, DecodedChunk *chunk)
{
    // ConvertInitialBom on every line: a U+FEFF that begins a line is text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype index = firstPiece;
    while (line < end || final) {
        const char *lf = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        const char *lineEnd = lf ? lf : end;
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
        // Well-formed lines (nearly all) are decoded here, much cheaper per line than a run of
        // the library's decoder; that one reads the others, and its verdict stands.
        const QByteArrayView piece(line, lineEnd - line);
        QString &text = pieces[index - firstPiece];
        if (!piece.isEmpty()) {
            char16_t *const out = shared.base + (line - shared.bytes);
            const qsizetype units =
                decodeWellFormedUtf8(reinterpret_cast<const unsigned char *>(piece.data()), piece.size(), out);
            if (units < 0) {
                text = decoder.decode(piece);
            } else {
                out[units] = u'\0';
                if (shared.header) {
                    // The reference this piece holds was taken for it in advance (decode()).
                    text = QString(QStringPrivate(shared.header, out, units));
                    ++chunk->slices;
                } else {
                    text = QString(reinterpret_cast<const QChar *>(out), units);
                }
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

bool QuoDocumentFileText::decode(const QByteArray &bytes, QuoDocumentFileText *out, QString *errorMessage)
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
        decoded[k].lineFeeds = k <= final ? countByte(bounds[k], bounds[k + 1], '\n') : 0;
    });
    for (int k = 0; k < chunks; ++k)
        firstPiece[k + 1] = firstPiece[k] + decoded[k].lineFeeds + (k == final ? 1 : 0);
    result.lineFeedCount = firstPiece[chunks] - 1;
    result.pieces.resize(firstPiece[chunks]);
    QString *const pieces = result.pieces.data();

    // One unit for every byte and a NUL after the last: room for every line (decodeLines()).
    QString characters(view.size() + 1, Qt::Uninitialized);
    SharedCharacters shared;
    shared.base = reinterpret_cast<char16_t *>(characters.data());
    shared.bytes = begin;
    // Every piece may share the characters: their references are taken at once (not one by
    // one, on one counter, from every thread), and those not used are given back after. More
    // pieces than the counter holds (never within the largest file read) copy theirs.
    const qsizetype reserved = firstPiece[chunks];
    if (reserved <= std::numeric_limits<int>::max() / 2) {
        shared.header = characters.data_ptr().d_ptr();
        shared.header->ref_.fetchAndAddRelaxed(int(reserved));
    }
    auto giveBackUnused = [&] {
        if (!shared.header)
            return;
        qsizetype used = 0;
        for (const DecodedChunk &chunk : decoded)
            used += chunk.slices;
        shared.header->ref_.fetchAndSubRelaxed(int(reserved - used));
    };
    try {
        forEachChunk([&](int k, qsizetype, qsizetype) {
            if (k > final)
                return;
            decodeLines(bounds[k], bounds[k + 1], k == final, pieces + firstPiece[k], firstPiece[k], shared,
                        &decoded[k]);
        });
    } catch (...) {
        giveBackUnused();
        throw;
    }
    giveBackUnused();

    // Pieces that hold a CR other than the one of a CR LF ending; those CRs go only when the
    // text turns out to use CR LF somewhere.
    QList<qsizetype> piecesWithCarriageReturn;
    for (const DecodedChunk &chunk : decoded) {
        if (chunk.error) {
            if (errorMessage)
                *errorMessage = invalidUtf8Message(view, bom);
            return false;
        }
        result.carriageReturnCount += chunk.carriageReturns;
        result.crLfCount += chunk.crLfs;
        piecesWithCarriageReturn += chunk.piecesWithCarriageReturn;
    }
    result.usesWindowsLineEndings = result.crLfCount > 0;
    if (result.usesWindowsLineEndings) {
        for (qsizetype i : std::as_const(piecesWithCarriageReturn))
            result.pieces[i].remove(u'\r');
    }
    if (out)
        *out = std::move(result);
    return true;
}
