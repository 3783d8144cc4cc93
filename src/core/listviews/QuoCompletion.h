// SPDX-License-Identifier: MIT
#pragma once
// Project and context completion rules of the text fields, without any widget:
// which part of a field's text is completed, when the automatic completion
// starts, and which entries the completion list offers.
//
// Positions and lengths are in UTF-16 code units of the field's text. All
// functions are pure; out-of-range positions are clamped into the text.

#include <QString>
#include <QStringList>
#include <optional>

// A range [location, location + length) of a text.
struct QuoTextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    friend bool operator==(const QuoTextRange &, const QuoTextRange &) = default;
};

// The words the completion list draws from: the projects (each with its "+")
// and the contexts (each with its "@") of all tasks of a document, sorted
// ascending without regard to case.
struct QuoCompletionLists {
    QStringList projects;
    QStringList contexts;
};

class QuoCompletion {
public:
    // The pause, in milliseconds, after which the completion list opens.
    static constexpr int completionDelayMilliseconds = 250;

    // Characters that make up a completable word: everything but white space
    // and the two word markers "+" and "@".
    static bool isWordCharacter(QChar ch);

    // The run of word characters ending at the insertion point; empty (at the
    // insertion point) when the character before it is not a word character.
    static QuoTextRange standardCompletionRange(const QString &text, qsizetype insertionPoint);

    // The part of the text to complete: the standard range, or the one
    // character before an empty standard range, extended to the left over a
    // "+" or "@" in front of it (not past the start of the text).
    static QuoTextRange rangeForUserCompletion(const QString &text, qsizetype insertionPoint);

    // The one character just before the range; for a range at 0 the text of
    // the range itself.
    static QString leadingCharacterToLeftOfRange(const QString &text, const QuoTextRange &range);

    // The text of a range (clamped into the text).
    static QString textOfRange(const QString &text, const QuoTextRange &range);

    // Entries of `source`, in its order, whose upper-case form begins with
    // the upper-case form of `partial` ("+" and "@" take part in the match).
    // Nothing for an absent source.
    static std::optional<QStringList> partialCompletionsFromSourceArray(
        const std::optional<QStringList> &source, const QString &partial);

    // Candidates for the completion list for the word `partial`: matching
    // projects for a "+" word, matching contexts for a "@" word, and no
    // candidates for any other word.
    static QStringList completionsForPartialWord(const QString &partial,
                                                 const QuoCompletionLists &lists);

    // What Return (or Tab) does while the list is open: the entry to put in place of
    // `word` (the highlighted one, or the only candidate when none is highlighted), or
    // nothing when there is none or it equals `word` already; then the key acts as it does
    // without a list (Return adds the task), so it does the same for fast and slow typists.
    static std::optional<QString> entryToPick(const QString &word, const QString &highlighted,
                                              const QStringList &candidates);

    // Key characters: deletion keys are 127 (Delete) and 8 (Backspace);
    // enter keys are 13 (Return) and 3 (Enter).
    static bool keyCharIsADeletionKey(char16_t ch) { return ch == 127 || ch == 8; }
    static bool keyCharIsEnterKey(char16_t ch) { return ch == 13 || ch == 3; }

    // Whether releasing the key `keyChar` with this text and insertion point
    // (re)starts the pending completion: the completion range is a "+" or "@"
    // word and the key is neither a deletion nor an enter key.
    static bool shouldStartCompletion(const QString &text, qsizetype insertionPoint,
                                      char16_t keyChar);

    // The text with `range` replaced by `replacement`; *insertionPoint (when
    // given) is set to the position just after the replacement.
    static QString replacingRange(const QString &text, const QuoTextRange &range,
                                  const QString &replacement,
                                  qsizetype *insertionPoint = nullptr);
};
