// SPDX-License-Identifier: MIT
// Decoding task-list bytes line by line gives the same pieces, flags and line-ending counts
// as decoding the whole text and cutting it afterwards.

#include "TaskListGenerator.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/model/QuoTask.h"
#include "core/parallel/QuoParallel.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

namespace {

// The plain way: strict decoding of everything after a mark, then CR removal and cutting.
struct Reference {
    bool ok = false;
    QStringList pieces;
    bool crlf = false;
    bool bom = false;
};

void expectDecodesLikeReference(const QByteArray &bytes);
void expectDecodesInPlaceLikeDecode(const QByteArray &bytes);

Reference reference(const QByteArray &bytes)
{
    Reference r;
    QByteArrayView view(bytes);
    r.bom = view.startsWith(QByteArrayView("\xEF\xBB\xBF", 3));
    if (r.bom)
        view = view.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(view);
    r.ok = !decoder.hasError();
    r.crlf = text.contains(QLatin1String("\r\n"));
    if (r.crlf)
        text.remove(u'\r');
    r.pieces = text.split(u'\n');
    return r;
}

TEST(QuoDocumentFileText, DecodesLikeWholeTextDecoding)
{
    const QByteArray cases[] = {
        "",
        "\n",
        "a",
        "a\nb\n",
        "a\nb",
        "a\n\nb\n",
        "a\r\nb\r\n",
        "a\r\nb",
        "a\r\nb\r",
        "a\rb\n",                      // lone CR stays: no CR LF anywhere
        "a\rb\r\nc\n",                 // with CR LF somewhere every CR goes
        "\r\n",
        "\r",
        "\r\r\n\r",
        "x\n\r",
        "\xEF\xBB\xBF" "a\nb\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n",   // a second mark is text
        "a\n\xEF\xBB\xBF" "b\n",           // a mark at the start of a later line is text
        "caf\xC3\xA9 @home\n(A) \xE2\x82\xAC \xF0\x9F\x98\x80 +p\r\n",
        "a\xC3\nb\n",                  // sequence cut off by a line break
        "a\n\xC3",                     // cut off at the end
        "\xED\xA0\x80\n",              // surrogate
        "\xC0\xAF\n",                  // overlong
        "ok\n\xFF",
        // Lines longer than eight bytes, ASCII or with one non-ASCII character at the edges of
        // an eight-byte group.
        "0123456\n01234567\n012345678\n0123456789abcdef\n0123456789abcdefg\r\n",
        "\xC3\xA9" "234567\n0123456\xC3\xA9" "9\n01234567\xC3\xA9\n0123456789abcde\xC3\xA9\n",
        "0123456789abcde\xC3\n",      // cut off after fifteen ASCII bytes
        "0123456789abcdef\x80" "0123456789\n",
        // Every length of sequence, at its lowest and highest values, noncharacters included.
        "\x7F \xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xEF\xB7\x90\n"
        "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF 0123456789abcdef\xF0\x9F\x98\x80\n",
        "\xE0\x9F\xBF\n",              // overlong three-byte form
        "\xF4\x90\x80\x80\n",          // above U+10FFFF
        "\xF0\x8F\xBF\xBF\n",          // overlong four-byte form
        "0123456789abcdef\xF0\x9F\x98\n", // four-byte sequence cut off by the line break
        "\xC2\x80\xC1\xBF\n",
        QuoTaskListGenerator::fileBytes(500, 3),
        QuoTaskListGenerator::fileBytes(200, 4).replace("\n", "\r\n"),
    };
    for (const QByteArray &bytes : cases) {
        expectDecodesLikeReference(bytes);
        expectDecodesInPlaceLikeDecode(bytes);
    }
}

// Files large enough to be cut into chunks of lines decoded side by side: whatever the number
// of threads, the pieces, flags and counts are those of decoding the whole text, including
// where a chunk boundary falls next to a CR, inside a long line or near a bad byte.
TEST(QuoDocumentFileText, ChunkedDecodingIsTheSameForAnyThreadCount)
{
    const QByteArray lf = QuoTaskListGenerator::fileBytes(30000, 5);
    QByteArray loneCarriageReturns = lf;
    for (qsizetype i = 1000; i < loneCarriageReturns.size(); i += 9973)
        loneCarriageReturns.insert(i, '\r');
    QByteArray mixed = loneCarriageReturns;
    mixed.replace(mixed.size() / 2, 1, "\r\n");   // one CR LF: now every CR goes
    const QByteArray longLine = lf.left(300000) + QByteArray(700000, 'w') + "\n" + lf.left(200000);
    QByteArray badLate = lf;
    badLate[badLate.size() - 5000] = '\xFF';
    QByteArray cutAtChunk = lf;
    cutAtChunk.insert(lf.size() / 3, "\xE2\x82");   // a sequence cut off somewhere in the middle
    const QByteArray cases[] = {
        lf,
        lf + "tail without a line break",
        lf + "\r",
        "\xEF\xBB\xBF" + lf + "\n\n",
        loneCarriageReturns,
        mixed,
        QByteArray(lf).replace("\n", "\r\n"),
        longLine,
        QByteArray(1200000, 'z'),
        badLate,
        cutAtChunk,
    };
    for (int threads : {1, 2, 7}) {
        QuoParallel::setThreadCount(threads);
        SCOPED_TRACE(testing::Message() << threads << " threads");
        for (const QByteArray &bytes : cases) {
            expectDecodesLikeReference(bytes);
            expectDecodesInPlaceLikeDecode(bytes);
        }
        // Decoded in place, the Latin-1 lines before the bad byte are rewritten first: the
        // offset is still that of the bytes as read.
        const qsizetype offset = badLate.size() - 5000;
        for (const bool inPlace : {false, true}) {
            QString error;
            QByteArray bytes = badLate;
            ASSERT_FALSE(inPlace ? QuoDocumentFileText::decodeInPlace(bytes, nullptr, &error)
                                 : QuoDocumentFileText::decode(bytes, nullptr, &error));
            EXPECT_TRUE(error.contains(QStringLiteral("at byte %1 (offset %2)").arg(offset + 1).arg(offset)))
                << error.toStdString();
        }
    }
    QuoParallel::setThreadCount(0);
}

QStringList textsOf(const QList<QuoTaskLine> &pieces)
{
    QStringList texts;
    for (const QuoTaskLine &piece : pieces)
        texts.append(piece.toString());
    return texts;
}

void expectDecodesLikeReference(const QByteArray &bytes)
{
    SCOPED_TRACE(bytes.size() > 2000 ? bytes.left(40).toPercentEncoding().toStdString() + "... ("
                                            + std::to_string(bytes.size()) + " bytes)"
                                      : bytes.toPercentEncoding().toStdString());
    const Reference want = reference(bytes);
    QuoDocumentFileText got;
    got.pieces = {QuoTaskLine(QStringLiteral("untouched"))};
    QString error;
    ASSERT_EQ(QuoDocumentFileText::decode(bytes, &got, &error), want.ok);
    if (!want.ok) {
        EXPECT_TRUE(error.contains(QLatin1String("not valid UTF-8")));
        EXPECT_EQ(textsOf(got.pieces), QStringList{QStringLiteral("untouched")});
        return;
    }
    EXPECT_EQ(textsOf(got.pieces), want.pieces);
    // A piece is held one byte per character exactly when its characters are all Latin-1.
    for (const QuoTaskLine &piece : std::as_const(got.pieces)) {
        const QString text = piece.toString();
        EXPECT_EQ(piece.isLatin1(), !piece.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                                        return c.unicode() < 0x100;
                                    })) << text.toStdString();
    }
    EXPECT_EQ(got.usesWindowsLineEndings, want.crlf);
    EXPECT_EQ(got.hasByteOrderMark, want.bom);
    EXPECT_EQ(got.lineFeedCount, bytes.count('\n'));
    EXPECT_EQ(got.carriageReturnCount, bytes.count('\r'));
    EXPECT_EQ(got.crLfCount, bytes.count(QByteArrayView("\r\n")));
}

// Decoding bytes in place gives what decode() gives (the same pieces in the same forms, the
// same flags and counts, or the same error), and its pieces of one byte per character are
// ranges of the bytes themselves, apart from those a CR was taken out of.
void expectDecodesInPlaceLikeDecode(const QByteArray &bytes)
{
    QuoDocumentFileText want;
    QString wantError;
    const bool ok = QuoDocumentFileText::decode(bytes, &want, &wantError);
    QByteArray given = bytes;
    given.detach();
    const char *const from = given.constData();
    QuoDocumentFileText got;
    QString error;
    ASSERT_EQ(QuoDocumentFileText::decodeInPlace(given, &got, &error), ok);
    if (!ok) {
        EXPECT_EQ(error, wantError);
        return;
    }
    EXPECT_EQ(textsOf(got.pieces), textsOf(want.pieces));
    ASSERT_EQ(got.pieces.size(), want.pieces.size());
    // Lone CRs are taken out of their pieces (into copies) when the text uses CR LF.
    const bool copiesWithoutCarriageReturn =
        want.usesWindowsLineEndings && bytes.count('\r') != bytes.count(QByteArrayView("\r\n"));
    for (qsizetype i = 0; i < got.pieces.size(); ++i) {
        const QuoTaskLine &piece = got.pieces[i];
        EXPECT_EQ(piece.isLatin1(), want.pieces[i].isLatin1()) << i;
        const char *at = piece.isLatin1() ? piece.view().latin1().data() : nullptr;
        if (at && !copiesWithoutCarriageReturn)
            EXPECT_TRUE(at >= from && at < from + bytes.size()) << "piece " << i << " is a copy";
    }
    EXPECT_EQ(got.usesWindowsLineEndings, want.usesWindowsLineEndings);
    EXPECT_EQ(got.hasByteOrderMark, want.hasByteOrderMark);
    EXPECT_EQ(got.lineFeedCount, want.lineFeedCount);
    EXPECT_EQ(got.carriageReturnCount, want.carriageReturnCount);
    EXPECT_EQ(got.crLfCount, want.crLfCount);
}

// The pieces of one reading share its memory: ASCII lines are ranges of the bytes read (when
// nearly all are ASCII, or the bytes are kept anyway), other lines of Latin-1 characters share
// one allocation of one byte per character, the rest one of UTF-16. They outlive the reading and the bytes, a task read from
// one shares it, and a task copied from one gets characters of its own (the undo stack keeps
// copies, which must not keep a whole file's text alive).
TEST(QuoDocumentFileText, PiecesShareTheMemoryOfTheReading)
{
    QList<QuoTaskLine> pieces;
    {
        static const char text[] = "first\nsecond caf\xC3\xA9\r\nthird\n\xE2\x82\xAC +caf\xC3\xA9 +plain\r\nx\0y +a @b";
        // A long last line: the others are a small part of the reading.
        const QByteArray bytes = QByteArray(text, sizeof text - 1) + '\n' + QByteArray(500, 'z');
        QuoDocumentFileText decoded;
        ASSERT_TRUE(QuoDocumentFileText::decode(bytes, &decoded, nullptr));
        pieces = decoded.pieces;
        ASSERT_EQ(pieces.size(), 6);
        pieces.removeLast();
        EXPECT_EQ(pieces[0].view().data(), bytes.constData());
        EXPECT_EQ(pieces[2].view().data(), bytes.constData() + 20);
    }
    ASSERT_EQ(textsOf(pieces), (QStringList{"first", QString::fromUtf8("second caf\xC3\xA9"), "third",
                                            QString::fromUtf8("\xE2\x82\xAC +caf\xC3\xA9 +plain"),
                                            QString::fromUtf8("x\0y +a @b", 9)}));
    EXPECT_TRUE(pieces[0].isLatin1());
    EXPECT_TRUE(pieces[1].isLatin1());
    EXPECT_FALSE(pieces[3].isLatin1());
    EXPECT_TRUE(pieces[2].isLatin1());
    EXPECT_TRUE(pieces[4].isLatin1());

    const QuoTask read(pieces[2], 0, QuoTask::StatesOn{QDate(2026, 1, 1)});
    EXPECT_TRUE(read.rawLine().isSharedWith(pieces[2]));
    EXPECT_EQ(read.rawText(), QStringLiteral("third"));
    const QuoTask copy(read);
    EXPECT_EQ(copy.rawText(), QStringLiteral("third"));
    EXPECT_TRUE(copy.rawLine().isLatin1());
    EXPECT_FALSE(copy.rawLine().isSharedWith(pieces[2]));
    EXPECT_EQ(copy, read);
}

TEST(QuoDocumentFileText, ErrorNamesTheFirstBadByte)
{
    const struct {
        QByteArray bytes;
        int offset;
    } cases[] = {
        {"ab\n\xFF\n", 3},
        {"\xEF\xBB\xBF" "a\n\xC3\n", 5},
        {"a\nb\xE2\x82", 3},
        // Lines of Latin-1 before the bad one, which decoding in place rewrites first.
        {"caf\xC3\xA9\n\xC3\xA9t\xC3\xA9 \xFF\n", 12},
        {"\xC3\xA9\n\xE2\x82\xAC\n\xC3\xA9\xC3\n", 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toPercentEncoding().toStdString());
        for (const bool inPlace : {false, true}) {
            QString error;
            QByteArray bytes = c.bytes;
            ASSERT_FALSE(inPlace ? QuoDocumentFileText::decodeInPlace(bytes, nullptr, &error)
                                 : QuoDocumentFileText::decode(bytes, nullptr, &error));
            // Counted from 1, with the offset from 0 beside it.
            EXPECT_TRUE(error.contains(QStringLiteral("at byte %1 (offset %2)").arg(c.offset + 1).arg(c.offset)))
                << inPlace << " " << error.toStdString();
        }
    }
}

} // namespace
