#include "document/QuoDocumentFileText.h"

#include <QCoreApplication>
#include <QStringDecoder>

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
        if (errorMessage) {
            const qsizetype bad = firstInvalidUtf8Offset(view);
            const qsizetype offset = (bad >= 0 ? bad : view.size()) + (bom ? 3 : 0);
            *errorMessage = QCoreApplication::translate(
                                "QuoDocument",
                                "The file is not valid UTF-8 text (byte %1 is not part of a UTF-8 "
                                "character), so it was not read and nothing was changed. Convert it "
                                "to UTF-8 with a text editor and open it again.")
                                .arg(offset);
        }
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
    QString text;
    bool bom = false;
    if (!decodeText(bytes, &text, &bom, errorMessage))
        return false;
    QuoDocumentFileText result;
    result.hasByteOrderMark = bom;
    result.usesWindowsLineEndings = text.contains(QLatin1String("\r\n"));
    if (result.usesWindowsLineEndings)
        text.remove(u'\r');
    result.pieces = text.split(u'\n');
    if (out)
        *out = std::move(result);
    return true;
}
