// SPDX-License-Identifier: MIT
#include "core/model/QuoTaskScanner.h"

#include "core/model/QuoRegex.h"
#include "core/model/QuoTaskPatterns.h"

#include <unicode/uchar.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Length in code units of the decimal digit (any Unicode Nd, as \d) at i, or
// 0 when there is none. Surrogate pairs are read as one code point.
inline int digitAt(const QChar *s, qsizetype i, qsizetype end)
{
    const char16_t c = s[i].unicode();
    if (c >= u'0' && c <= u'9')
        return 1;
    if (c < 0x80)
        return 0;
    if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(s[i + 1].unicode())) {
        const char32_t cp = QChar::surrogateToUcs4(c, s[i + 1].unicode());
        return u_isdigit(UChar32(cp)) ? 2 : 0;
    }
    return u_isdigit(UChar32(c)) ? 1 : 0;
}

// Reads `count` digits from i; returns the position after them or -1.
inline qsizetype digits(const QChar *s, qsizetype i, qsizetype end, int count)
{
    for (int k = 0; k < count; ++k) {
        if (i >= end)
            return -1;
        const int len = digitAt(s, i, end);
        if (len == 0)
            return -1;
        i += len;
    }
    return i;
}

// The end of a date form "dddd-dd-dd" starting at i, or -1.
inline qsizetype dateFormEnd(const QChar *s, qsizetype i, qsizetype end)
{
    i = digits(s, i, end, 4);
    if (i < 0 || i >= end || s[i] != u'-')
        return -1;
    i = digits(s, i + 1, end, 2);
    if (i < 0 || i >= end || s[i] != u'-')
        return -1;
    return digits(s, i + 1, end, 2);
}

// Position of the next U+0020 at or after i, or end. Word ends are the hot
// spot of the scan; eight code units are compared at a time where SSE2 is
// available.
inline qsizetype nextSpace(const QChar *s, qsizetype i, qsizetype end)
{
#if defined(__SSE2__)
    const __m128i spaces = _mm_set1_epi16(0x20);
    while (i + 8 <= end) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, spaces));
        if (mask != 0)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
        i += 8;
    }
#endif
    while (i < end && s[i] != u' ')
        ++i;
    return i;
}

inline bool startsWith(const QChar *s, qsizetype i, qsizetype end, const char *ascii, int n)
{
    if (end - i < n)
        return false;
    for (int k = 0; k < n; ++k) {
        if (s[i + k].unicode() != char16_t(ascii[k]))
            return false;
    }
    return true;
}

inline bool isUnitLetter(char16_t c)
{
    switch (c) {
    case u'd': case u'D': case u'w': case u'W': case u'm': case u'M':
    case u'y': case u'Y': case u'b': case u'B':
        return true;
    default:
        return false;
    }
}

QVarLengthArray<QuoTextSpan, 4> toSpans(const QList<QuoTextSpan> &ranges)
{
    QVarLengthArray<QuoTextSpan, 4> out;
    for (const QuoTextSpan &r : ranges)
        out.append(r);
    return out;
}

} // namespace

bool QuoTaskScanner::isDateForm(const QChar *text, qsizetype start, qsizetype end)
{
    return dateFormEnd(text, start, end) == end;
}

QuoTaskScan QuoTaskScanner::scan(QStringView line)
{
    QuoTaskScan r;
    const QChar *s = line.constData();
    const qsizetype n = line.size();
    if (n == 0)
        return r;

    // Leading elements: "x <date> [<date>]" or "(A) ".
    if (n >= 12 && s[0] == u'x' && s[1] == u' ') {
        const qsizetype e = dateFormEnd(s, 2, n);
        if (e >= 0 && (e == n || s[e] == u' ')) {
            r.completionDate = {2, qint32(e - 2)};
            if (e < n) {
                r.completedForm = true;
                const qsizetype c = e + 1;
                const qsizetype ce = dateFormEnd(s, c, n);
                if (ce >= 0 && (ce == n || s[ce] == u' '))
                    r.completedCreationDate = {qint32(c), qint32(ce - c)};
            }
        }
    }
    if (n >= 4 && s[0] == u'(' && s[2] == u')' && s[3] == u' ' && s[1] >= u'A' && s[1] <= u'Z')
        r.prioritized = true;

    // Words are the maximal runs of characters other than U+0020; the
    // patterns' look-behinds "^|[ ]" are exactly "starts a word".
    qsizetype prevWordEnd = -2;   // end of the previous word; -2 before the first
    qsizetype i = 0;
    while (i < n) {
        if (s[i] == u' ') {
            ++i;
            continue;
        }
        const qsizetype ws = i;
        i = nextSpace(s, i + 1, n);
        const qsizetype we = i;
        const qsizetype len = we - ws;
        const char16_t c0 = s[ws].unicode();

        switch (c0) {
        case u'+':
            if (len >= 2)
                r.projects.append({qint32(ws), qint32(len)});
            break;
        case u'@':
            if (len >= 2)
                r.contexts.append({qint32(ws), qint32(len)});
            break;
        case u'd':
            if (!r.dueDate.isPresent() && len >= 14 && startsWith(s, ws, we, "due:", 4)
                && dateFormEnd(s, ws + 4, we) == we)
                r.dueDate = {qint32(ws + 4), qint32(len - 4)};
            break;
        case u't':
            if (!r.thresholdDate.isPresent() && len >= 12 && s[ws + 1] == u':'
                && dateFormEnd(s, ws + 2, we) == we)
                r.thresholdDate = {qint32(ws + 2), qint32(len - 2)};
            break;
        case u'r':
            if (!r.recurrence.isPresent() && len >= 6 && startsWith(s, ws, we, "rec:", 4)) {
                qsizetype p = ws + 4;
                if (s[p] == u'+')
                    ++p;
                const qsizetype digitsStart = p;
                while (p < we) {
                    const int dl = digitAt(s, p, we);
                    if (dl == 0)
                        break;
                    p += dl;
                }
                if (p > digitsStart && p < we && isUnitLetter(s[p].unicode()))
                    r.recurrence = {qint32(ws + 4), qint32(p + 1 - (ws + 4))};
            }
            break;
        case u'h':
            if (len == 3 && s[ws + 1] == u':' && s[ws + 2] == u'1')
                r.hidden = true;
            break;
        default:
            break;
        }

        // Creation date: the first word that is a date form and begins the
        // line or follows "(A) " (the previous word ends in "(A)" and exactly
        // one space separates them).
        if (!r.creationDate.isPresent() && len >= 10 && c0 != u'+' && c0 != u'@') {
            bool candidate = ws == 0;
            if (!candidate && prevWordEnd == ws - 1 && ws >= 4) {
                const char16_t letter = s[ws - 3].unicode();
                candidate = s[ws - 4] == u'(' && s[ws - 2] == u')' && letter >= u'A' && letter <= u'Z';
            }
            if (candidate && dateFormEnd(s, ws, we) == we)
                r.creationDate = {qint32(ws), qint32(len)};
        }
        prevWordEnd = we;
    }
    return r;
}

QuoTaskScan QuoTaskScanner::scanWithPatterns(const QString &line)
{
    QuoTaskScan r;
    r.completionDate = QuoTaskPatterns::completionDate().firstMatchRange(line);
    r.completedForm = QuoTaskPatterns::completed().matches(line);
    r.prioritized = QuoTaskPatterns::priority().matches(line);
    if (r.completedForm)
        r.completedCreationDate = QuoTaskPatterns::completedCreationDate().firstMatchRange(line);
    r.creationDate = QuoTaskPatterns::creationDate().firstMatchRange(line);
    r.dueDate = QuoTaskPatterns::dueDate().firstMatchRange(line);
    r.thresholdDate = QuoTaskPatterns::thresholdDate().firstMatchRange(line);
    r.recurrence = QuoTaskPatterns::recurrence().firstMatchRange(line);
    r.hidden = QuoTaskPatterns::hidden().matches(line);
    r.projects = toSpans(QuoTaskPatterns::project().allMatchRanges(line));
    r.contexts = toSpans(QuoTaskPatterns::context().allMatchRanges(line));
    return r;
}
