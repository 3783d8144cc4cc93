// SPDX-License-Identifier: MIT
#include "core/model/QuoDisplayText.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

// The code point at `i` and the index after it (a lone surrogate is a code point of its own).
char32_t codePointAt(QStringView text, qsizetype i, qsizetype *next)
{
    const char16_t c = text[i].unicode();
    // The bounds check comes before the read of the second unit, so a high surrogate at the very
    // end of the text is returned alone.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *next = i + 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    *next = i + 1;
    return c;
}

bool isDigit(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isVisible(char32_t c)
{
    if (c < 0x80)
        return c > 0x20 && c < 0x7f;
    // The ICU property leaves out spaces, controls, surrogates and unassigned code points, so a
    // lone surrogate ends a tag.
    return u_hasBinaryProperty(UChar32(c), UCHAR_POSIX_GRAPH);
}

// `count` decimal digits from `i`; the index after them, or -1.
qsizetype digitsAt(QStringView text, qsizetype i, int count)
{
    // Counts code points, not UTF-16 units: a digit outside the BMP moves the index by two, so the
    // result can exceed i + count.
    for (int k = 0; k < count; ++k) {
        if (i >= text.size())
            return -1;
        qsizetype next = 0;
        if (!isDigit(codePointAt(text, i, &next)))
            return -1;
        i = next;
    }
    return i;
}

// A date NNNN-NN-NN from `i`; the index after it, or -1.
qsizetype dateAt(QStringView text, qsizetype i)
{
    // Only the shape is checked, so 9999-99-99 passes too. Each -1 must be caught before the index
    // is used to read the hyphen.
    i = digitsAt(text, i, 4);
    if (i < 0 || i >= text.size() || text[i] != u'-')
        return -1;
    i = digitsAt(text, i + 1, 2);
    if (i < 0 || i >= text.size() || text[i] != u'-')
        return -1;
    return digitsAt(text, i + 1, 2);
}

// The end of the line for a word that must end there: the end of the text, or a final line feed.
bool isLineEnd(QStringView text, qsizetype i)
{
    return i == text.size() || (i == text.size() - 1 && text[i] == u'\n');
}

bool endsWord(QStringView text, qsizetype i)
{
    // isLineEnd() goes first because text[i] must not be read when i equals the size.
    return isLineEnd(text, i) || text[i] == u' ';
}

bool startsWord(QStringView text, qsizetype i)
{
    return i == 0 || text[i - 1] == u' ';
}

void addPrefixedWords(QStringView text, char16_t sigil, QuoHighlightKind kind,
                      QVarLengthArray<QuoHighlightSpan, 16> &out)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i] != sigil || text[i + 1] == u' ' || !startsWord(text, i))
            continue;
        qsizetype end = i + 2;
        while (end < n && text[end] != u' ')
            ++end;
        out.append({i, end - i, kind});
        // `end` is at a space or the end of the text, so the loop's ++i steps past that space to
        // the next possible word start.
        i = end;
    }
}

void addTags(QStringView text, QVarLengthArray<QuoHighlightSpan, 16> &out)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!startsWord(text, i))
            continue;
        qsizetype end = i;
        bool inner = false;   // a ':' with a visible character before it
        bool tag = false;     // ... and one after it
        while (end < n) {
            qsizetype next = 0;
            const char32_t c = codePointAt(text, end, &next);
            if (!isVisible(c))
                break;
            // Tested before `inner` is set below, so a colon does not count as the character after
            // itself: "a:" is no tag, while "a::" is one. A leading colon has nothing before it
            // and does not set `inner`.
            if (inner)
                tag = true;
            if (c == u':' && end > i)
                inner = true;
            end = next;
        }
        if (tag) {
            out.append({i, end - i, QuoHighlightKind::Tag});
            // The loop's ++i resumes at `end`, the first character outside the tag.
            i = end - 1;
        }
    }
}

void addDateTags(QStringView text, QStringView key, QuoHighlightKind kind,
                 QVarLengthArray<QuoHighlightSpan, 16> &out)
{
    const qsizetype n = text.size();
    // At the very start any character may follow the date, unlike in the loop below, which asks
    // for endsWord(). "due:2024-01-15 x" gives the span 0 to 15, with the space.
    if (text.startsWith(key)) {
        qsizetype end = dateAt(text, key.size());
        if (end >= 0) {
            if (end < n && text[end] == u' ')
                ++end;
            out.append({0, end, kind});
        }
    }
    // Scans from the start again, since the space that closed a leading date may also open the
    // next: in "due:2024-01-15 due:2024-01-16" the spans are 0 to 15 and 14 to 29, sharing the
    // space at 14.
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u' ' || !text.sliced(i + 1).startsWith(key))
            continue;
        const qsizetype end = dateAt(text, i + 1 + key.size());
        if (end >= 0 && endsWord(text, end)) {
            out.append({i, end - i, kind});
            // Resumes at `end`, so that the space after this date can begin the next span.
            i = end - 1;
        }
    }
}

bool afterPriority(QStringView text, qsizetype i)
{
    // The test for i >= 4 keeps the reads behind `i` inside the text. The priority may stand
    // anywhere in the line, not only at its start.
    return i >= 4 && text[i - 4] == u'(' && text[i - 3] >= u'A' && text[i - 3] <= u'Z' && text[i - 2] == u')'
        && text[i - 1] == u' ';
}

void addCreationDates(QStringView text, QVarLengthArray<QuoHighlightSpan, 16> &out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i != 0 && !afterPriority(text, i))
            continue;
        const qsizetype end = dateAt(text, i);
        if (end >= 0 && endsWord(text, end)) {
            out.append({i, end - i, QuoHighlightKind::CreationDate});
            i = end - 1;
        }
    }
}

} // namespace

QVarLengthArray<QuoHighlightSpan, 16> quoHighlightSpans(QStringView text)
{
    QVarLengthArray<QuoHighlightSpan, 16> out;
    // The order of these calls is the layer order, so it must stay in step with QuoHighlightKind.
    // "due:2024-01-15" is added first as a tag and then as a due date, and the later span shows.
    addPrefixedWords(text, u'+', QuoHighlightKind::Project, out);
    addPrefixedWords(text, u'@', QuoHighlightKind::Context, out);
    addTags(text, out);
    addDateTags(text, u"due:", QuoHighlightKind::DueDate, out);
    addDateTags(text, u"t:", QuoHighlightKind::ThresholdDate, out);
    addCreationDates(text, out);
    return out;
}
