// SPDX-License-Identifier: MIT
#include "core/listviews/QuoCompletion.h"

#include <algorithm>

namespace {

// The location is clamped first, so the upper limit for the length, what remains after it, can't
// be negative. In a text of 5 units {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
QuoTextRange clamped(const QString &text, const QuoTextRange &range)
{
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, text.size() - location);
    return {location, length};
}

bool isWordMarker(QChar ch)
{
    return ch == u'+' || ch == u'@';
}

} // namespace

bool QuoCompletion::isWordCharacter(QChar ch)
{
    return !ch.isSpace() && !isWordMarker(ch);
}

QuoTextRange QuoCompletion::standardCompletionRange(const QString &text, qsizetype insertionPoint)
{
    const qsizetype end = std::clamp<qsizetype>(insertionPoint, 0, text.size());
    qsizetype start = end;
    // Stops behind a marker without taking it in: "Buy +mi" with the insertion point at 7 gives
    // {5, 2}, the "mi"; rangeForUserCompletion() adds the "+".
    while (start > 0 && isWordCharacter(text.at(start - 1)))
        --start;
    return {start, end - start};
}

QuoTextRange QuoCompletion::rangeForUserCompletion(const QString &text, qsizetype insertionPoint)
{
    QuoTextRange range = standardCompletionRange(text, insertionPoint);
    // Right after a "+" or "@" (or any other non-word character) the standard
    // range is empty; the character itself is then the word to complete.
    if (range.length == 0 && range.location != 0)
        range = {range.location - 1, 1};
    const QString leading = leadingCharacterToLeftOfRange(text, range);
    // A range at 0 must be kept out here: for it the leading text is the range's own, so a lone
    // "+" would match and move the location to -1. For "a +mi" at 5 the range {3, 2} grows to {2,
    // 3}.
    if (range.location != 0 && (leading == u"+" || leading == u"@"))
        range = {range.location - 1, range.length + 1};
    return range;
}

QString QuoCompletion::leadingCharacterToLeftOfRange(const QString &text, const QuoTextRange &range)
{
    const QuoTextRange r = clamped(text, range);
    if (r.location == 0)
        return text.mid(r.location, r.length);
    return text.mid(r.location - 1, 1);
}

QString QuoCompletion::textOfRange(const QString &text, const QuoTextRange &range)
{
    const QuoTextRange r = clamped(text, range);
    return text.mid(r.location, r.length);
}

std::optional<QStringList> QuoCompletion::partialCompletionsFromSourceArray(
    const std::optional<QStringList> &source, const QString &partial)
{
    if (!source)
        return std::nullopt;
    // Whole strings are upper-cased, not single characters, since the length can change: "ß"
    // becomes "SS", so "+stras" finds "+straße". An empty partial matches every entry.
    const QString upperPartial = partial.toUpper();
    QStringList result;
    for (const QString &entry : *source) {
        if (entry.toUpper().startsWith(upperPartial))
            result.append(entry);
    }
    return result;
}

QStringList QuoCompletion::completionsForPartialWord(const QString &partial,
                                                     const QuoCompletionLists &lists)
{
    if (partial.startsWith(u'+'))
        return partialCompletionsFromSourceArray(lists.projects, partial).value_or(QStringList());
    if (partial.startsWith(u'@'))
        return partialCompletionsFromSourceArray(lists.contexts, partial).value_or(QStringList());
    // Other words have no candidates: there is no dictionary to offer.
    return {};
}

bool QuoCompletion::shouldStartCompletion(const QString &text, qsizetype insertionPoint,
                                          char16_t keyChar)
{
    // A space typed after "+home" ends the word: the range is then the space alone, with "e"
    // before it, so nothing starts.
    const QString word = textOfRange(text, rangeForUserCompletion(text, insertionPoint));
    if (!word.startsWith(u'+') && !word.startsWith(u'@'))
        return false;
    return !keyCharIsADeletionKey(keyChar) && !keyCharIsEnterKey(keyChar);
}

QString QuoCompletion::replacingRange(const QString &text, const QuoTextRange &range,
                                      const QString &replacement, qsizetype *insertionPoint)
{
    const QuoTextRange r = clamped(text, range);
    QString result = text;
    result.replace(r.location, r.length, replacement);
    // Counted from the clamped location, so it lies within the result even for a range outside the
    // text. Replacing {4, 3} in "Buy +mi" with "+milk" gives 9.
    if (insertionPoint)
        *insertionPoint = r.location + replacement.size();
    return result;
}

std::optional<QString> QuoCompletion::entryToPick(const QString &word, const QString &highlighted,
                                                  const QStringList &candidates)
{
    QString entry = highlighted;
    if (entry.isEmpty() && candidates.size() == 1)
        entry = candidates.constFirst();
    // The comparison respects case although the matching doesn't: for the word "+home" the entry
    // "+Home" is still picked and brings its own spelling.
    if (entry.isEmpty() || entry == word)
        return std::nullopt;
    return entry;
}
