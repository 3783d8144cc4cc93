// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a task-list file as text: strict UTF-8 decoding, byte-order mark and line
// endings. Used for reading the task list, for merging outside changes and for the archive.

#include "core/model/QuoTaskLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QuoDocumentFileText {
public:
    // The pieces between line terminators, as read: with CR LF anywhere in the text, every CR
    // is deleted and the text is cut at LF; otherwise it is cut at LF and a lone CR stays in
    // its piece. Empty pieces are kept (readers skip them). A piece of Latin-1 characters only
    // is held one byte per character: an ASCII one as a range of the bytes decoded (no copy)
    // where that pays, the others side by side in one allocation for each part of the bytes
    // decoded at once; the rest are UTF-16, side by side in the same way.
    QList<QuoTaskLine> pieces;
    bool usesWindowsLineEndings = false;
    bool hasByteOrderMark = false;   // the bytes began with EF BB BF (not part of any piece)
    // Line terminator bytes as counted in the bytes decoded: LF, CR (also those inside pieces
    // or at the very end) and CR directly followed by LF.
    qsizetype lineFeedCount = 0;
    qsizetype carriageReturnCount = 0;
    qsizetype crLfCount = 0;

    // The task lines these bytes hold: the non-empty pieces without CR characters, which is
    // what the tasks read from them store as their text.
    QStringList lines() const;

    // Decodes `bytes`. Invalid UTF-8 (also a sequence cut off at the end): returns false,
    // sets *errorMessage (when given) to a message naming the offset of the first bad byte,
    // and leaves *out untouched.
    // `bytesKept`: the caller keeps `bytes` anyway (as the file's last known content), so its
    // ASCII lines are best ranges of them.
    static bool decode(const QByteArray &bytes, QuoDocumentFileText *out, QString *errorMessage,
                       bool bytesKept = false);
    // The same for bytes that the caller lets go: every piece held one byte per character is a
    // range of `bytes`, the Latin-1 ones rewritten where they stand (one byte per character is
    // never longer than the UTF-8), so that only the pieces beyond Latin-1 are copied (to
    // UTF-16). `bytes` is changed, also when it fails; the caller must not read it again.
    static bool decodeInPlace(QByteArray &bytes, QuoDocumentFileText *out, QString *errorMessage);
    // Only the UTF-8 check of decode(): strict decoding into text, without cutting it.
    static bool decodeText(const QByteArray &bytes, QString *text, bool *hasByteOrderMark,
                           QString *errorMessage);

    static QByteArray byteOrderMark() { return QByteArray("\xEF\xBB\xBF", 3); }
};
