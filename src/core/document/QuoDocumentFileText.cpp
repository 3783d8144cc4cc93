#include "document/QuoDocumentFileText.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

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

// The message for bytes that are not UTF-8; `view` is the bytes after a byte-order mark.
QString invalidUtf8Message(QByteArrayView view, bool bom)
{
    const qsizetype bad = firstInvalidUtf8Offset(view);
    const qsizetype offset = (bad >= 0 ? bad : view.size()) + (bom ? 3 : 0);
    return QCoreApplication::translate("QuoDocument",
                                       "The file is not valid UTF-8 text (byte %1 is not part of a UTF-8 "
                                       "character), so it was not read and nothing was changed. Convert it "
                                       "to UTF-8 with a text editor and open it again.")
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

bool QuoDocumentFileText::decodeText(const QByteArray &bytes, QString *text, bool *hasByteOrderMark,
                                     QString *errorMessage)
{
    QByteArrayView view(bytes);
    const bool bom = view.startsWith(QByteArrayView("\xEF\xBB\xBF", 3));
    if (bom)
        view = view.sliced(3);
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

bool QuoDocumentFileText::decode(const QByteArray &bytes, QuoDocumentFileText *out, QString *errorMessage)
{
    // Each line is decoded straight into its own string: no text of the whole file is built
    // and cut up afterwards. LF never occurs inside a UTF-8 sequence, so cutting the bytes
    // first gives the same pieces, and a sequence cut off by a line break is still an error.
    QByteArrayView view(bytes);
    const bool bom = view.startsWith(QByteArrayView("\xEF\xBB\xBF", 3));
    if (bom)
        view = view.sliced(3);
    // ConvertInitialBom on every line: a U+FEFF that begins a line is text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QuoDocumentFileText result;
    result.hasByteOrderMark = bom;
    const char *const begin = view.data();
    const char *const end = begin + view.size();
    result.lineFeedCount = std::count(begin, end, '\n');
    result.pieces.reserve(result.lineFeedCount + 1);
    // Pieces that hold a CR other than the one of a CR LF ending; those CRs go only when the
    // text turns out to use CR LF somewhere.
    QList<qsizetype> piecesWithCarriageReturn;
    const char *line = begin;
    while (true) {
        const char *lf = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        const char *lineEnd = lf ? lf : end;
        if (lf && lineEnd > line && lineEnd[-1] == '\r') {
            // CR LF: the text uses Windows line endings, and this CR is dropped.
            result.usesWindowsLineEndings = true;
            ++result.carriageReturnCount;
            ++result.crLfCount;
            --lineEnd;
        }
        if (lineEnd > line) {
            const char *cr = static_cast<const char *>(std::memchr(line, '\r', size_t(lineEnd - line)));
            if (cr) {
                piecesWithCarriageReturn.append(result.pieces.size());
                result.carriageReturnCount += std::count(cr, lineEnd, '\r');
            }
        }
        result.pieces.append(decoder.decode(QByteArrayView(line, lineEnd - line)));
        if (!lf)
            break;
        line = lf + 1;
    }
    if (decoder.hasError()) {
        if (errorMessage)
            *errorMessage = invalidUtf8Message(view, bom);
        return false;
    }
    if (result.usesWindowsLineEndings) {
        for (qsizetype i : std::as_const(piecesWithCarriageReturn))
            result.pieces[i].remove(u'\r');
    }
    if (out)
        *out = std::move(result);
    return true;
}
