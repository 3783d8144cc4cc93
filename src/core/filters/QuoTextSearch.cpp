// SPDX-License-Identifier: MIT
#include "core/filters/QuoTextSearch.h"

#include <QVarLengthArray>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Marks unit u as occurring: bit u for an ASCII unit but NUL, bit 0 for every other unit.
inline void addUnit(quint64 *units, char16_t u)
{
    const unsigned bit = u > 0 && u < 0x80 ? u : 0;
    units[bit >> 6] |= quint64(1) << (bit & 63);
}

bool isAscii(QStringView s)
{
    const char16_t *p = s.utf16();
    const char16_t *end = p + s.size();
    char16_t acc = 0;
    for (; p != end; ++p)
        acc |= *p;
    return acc < 0x80;
}

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
}

// The folded form of single UTF-16 code units, per option set, filled on first use: up to
// three units (ß -> ss), or nothing for a dropped mark. A unit whose folding depends on its
// neighbours (a mark that may compose with the text before it, a surrogate) is "complex": a
// text holding one is folded as a whole.
struct FoldEntry {
    char16_t units[3];
    qint8 length;   // -1 unknown, -2 complex, else 0..3
};

FoldEntry *foldTable(int options)
{
    thread_local std::unique_ptr<FoldEntry[]> tables[4];
    std::unique_ptr<FoldEntry[]> &t = tables[options & 3];
    if (!t) {
        t.reset(new FoldEntry[0x10000]);
        std::fill_n(t.get(), 0x10000, FoldEntry{{0, 0, 0}, -1});
    }
    return t.get();
}

const FoldEntry &foldUnit(char16_t c, int options, FoldEntry *table)
{
    FoldEntry &e = table[c];
    if (e.length != -1)
        return e;
    e.length = -2;
    if (!QChar::isSurrogate(c)) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
        if ((options & QuoTextSearch::DiacriticInsensitive) && u_charType(c) == U_NON_SPACING_MARK) {
            e.length = 0;
        } else if (U_SUCCESS(status) && nfc->hasBoundaryBefore(c)) {
            const char16_t unit[1] = {c};
            const QString folded = QuoTextSearch::foldText(QStringView(unit, 1), options);
            bool plain = folded.size() <= 3;
            for (const QChar f : folded)
                plain = plain && !f.isSurrogate();
            if (plain) {
                for (qsizetype i = 0; i < folded.size(); ++i)
                    e.units[i] = folded[i].unicode();
                e.length = qint8(folded.size());
            }
        }
    }
    return e;
}

// Folds `text` unit by unit into `out`; false when a unit needs the whole text folded.
// Runs of ASCII are folded eight units at a time.
bool foldInto(QStringView text, int options, QVarLengthArray<char16_t, 512> &out)
{
    out.resize(text.size() * 3);
    FoldEntry *table = nullptr;
    char16_t *o = out.data();
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    const bool lower = options & QuoTextSearch::CaseInsensitive;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i beforeA = _mm_set1_epi16('A' - 1);
    const __m128i afterZ = _mm_set1_epi16('Z' + 1);
    const __m128i bit = _mm_set1_epi16(0x20);
#endif
    while (p != end) {
#if defined(__SSE2__)
        if (end - p >= 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) == 0xFFFF) {
                if (lower) {
                    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
                    v = _mm_or_si128(v, _mm_and_si128(upper, bit));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
                o += 8;
                p += 8;
                continue;
            }
        }
#endif
        const char16_t c = *p++;
        if (c < 0x80) {
            *o++ = lower ? asciiLower(c) : c;
            continue;
        }
        if (!table)
            table = foldTable(options);
        const FoldEntry &e = foldUnit(c, options, table);
        if (e.length < 0)
            return false;
        for (qint8 i = 0; i < e.length; ++i)
            *o++ = e.units[i];
    }
    out.resize(o - out.data());
    return true;
}

// Index of the first (last) unit of `s` outside ASCII, or -1 when there is none.
qsizetype firstNonAscii(QStringView s)
{
    const char16_t *p = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
            break;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] >= 0x80)
            return i;
    }
    return -1;
}

qsizetype lastNonAscii(QStringView s)
{
    const char16_t *p = s.utf16();
    qsizetype i = s.size();
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i >= 8; i -= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 8));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
            break;
    }
#endif
    while (i > 0) {
        if (p[--i] >= 0x80)
            return i;
    }
    return -1;
}

// Position of `needle` (lower-case ASCII) in `hay` (ASCII), ignoring case, or -1; an empty
// needle is found nowhere. Works on the text as it is, without a folded copy.
qsizetype findAsciiIgnoringCase(QStringView hay, QStringView needle)
{
    const qsizetype m = needle.size(), n = hay.size();
    if (m == 0 || m > n)
        return -1;
    const char16_t *h = hay.utf16();
    const char16_t *nd = needle.utf16();
    auto matchesAt = [&](qsizetype pos) {
        for (qsizetype j = 0; j < m; ++j) {
            if (asciiLower(h[pos + j]) != nd[j])
                return false;
        }
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(nd[0]));
    const __m128i last = _mm_set1_epi16(short(nd[m - 1]));
    const __m128i beforeA = _mm_set1_epi16('A' - 1);
    const __m128i afterZ = _mm_set1_epi16('Z' + 1);
    const __m128i bit = _mm_set1_epi16(0x20);
    auto lower = [&](__m128i v) {
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
        return _mm_or_si128(v, _mm_and_si128(upper, bit));
    };
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = lower(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i)));
        const __m128i b = lower(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1)));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const int bitPos = __builtin_ctz(mask);
            if (matchesAt(i + bitPos / 2))
                return i + bitPos / 2;
            mask &= ~(3u << bitPos);
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (matchesAt(i))
            return i;
    }
    return -1;
}

// Whether the `n` units at `a` and `b` are the same: the few units between the first and the
// last of a short word, compared in place rather than through a call.
template <typename Unit>
inline bool sameUnits(const Unit *a, const Unit *b, qsizetype n)
{
    if (n > 8)
        return std::memcmp(a, b, size_t(n) * sizeof(Unit)) == 0;
    for (qsizetype j = 0; j < n; ++j) {
        if (a[j] != b[j])
            return false;
    }
    return true;
}

// Position of `needle` in `hay`, or -1; an empty needle is found nowhere. Candidates are the
// places where the first and the last unit of the needle both match, eight at a time.
qsizetype findUnits(QStringView hay, QStringView needle)
{
    const qsizetype m = needle.size(), n = hay.size();
    if (m == 0 || m > n)
        return -1;
    const char16_t *h = hay.utf16();
    const char16_t *nd = needle.utf16();
    if (m == 1) {
        const qsizetype i = hay.indexOf(QChar(nd[0]));
        return i;
    }
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(nd[0]));
    const __m128i last = _mm_set1_epi16(short(nd[m - 1]));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const int bitPos = __builtin_ctz(mask);
            const qsizetype pos = i + bitPos / 2;
            if (sameUnits(h + pos + 1, nd + 1, m - 2))
                return pos;
            mask &= ~(3u << bitPos);
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (h[i] == nd[0] && h[i + m - 1] == nd[m - 1]
            && std::memcmp(h + i + 1, nd + 1, size_t(m - 2) * sizeof(char16_t)) == 0)
            return i;
    }
    return -1;
}

// Position of `needle` in `hay` (bytes), or -1; an empty needle is found nowhere. Candidates
// are the places where the first and the last byte of the needle both match, 16 at a time.
qsizetype findBytes(const char *h, qsizetype n, const char *nd, qsizetype m)
{
    if (m == 0 || m > n)
        return -1;
    if (m == 1) {
        const void *at = std::memchr(h, nd[0], size_t(n));
        return at ? static_cast<const char *>(at) - h : -1;
    }
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(nd[0]);
    const __m128i last = _mm_set1_epi8(nd[m - 1]);
    // Candidates among the 16 places from `at`, but those before `from`.
    auto scan = [&](qsizetype at, qsizetype from) -> qsizetype {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + at + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        mask &= ~0u << (from - at);
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (sameUnits(h + at + bit + 1, nd + 1, m - 2))
                return at + bit;
            mask &= mask - 1;
        }
        return -1;
    };
    const qsizetype places = n - m + 1;   // where a match may start
    if (places >= 16) {
        for (; i + 16 <= places; i += 16) {
            if (const qsizetype at = scan(i, i); at >= 0)
                return at;
        }
        // The last places in one more window, overlapping the ones already looked at.
        return i < places ? scan(places - 16, i) : -1;
    }
#endif
    for (; i + m <= n; ++i) {
        if (h[i] == nd[0] && std::memcmp(h + i + 1, nd + 1, size_t(m - 1)) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString QuoTextSearch::foldText(QStringView text, int options)
{
    if (!(options & (CaseInsensitive | DiacriticInsensitive)))
        return text.toString();
    if (isAscii(text)) {
        if (!(options & CaseInsensitive))
            return text.toString();
        QString out(text.size(), Qt::Uninitialized);
        char16_t *o = reinterpret_cast<char16_t *>(out.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            o[i] = asciiLower(text[i].unicode());
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    if (options & DiacriticInsensitive) {
        const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString decomposed = nfd->normalize(u, status);
            if (U_SUCCESS(status)) {
                icu::UnicodeString stripped;
                for (int32_t i = 0; i < decomposed.length();) {
                    const UChar32 c = decomposed.char32At(i);
                    if (u_charType(c) != U_NON_SPACING_MARK)
                        stripped.append(c);
                    i += U16_LENGTH(c);
                }
                u = stripped;
            }
        }
    }
    if (options & CaseInsensitive)
        u.foldCase();
    status = U_ZERO_ERROR;
    // Composed form on both sides, so canonically equivalent texts compare equal.
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(u, status);
        if (U_SUCCESS(status))
            u = composed;
    }
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}


QStringView QuoTextSearch::fold(QStringView text, int options, QString &storage)
{
    if (!(options & (CaseInsensitive | DiacriticInsensitive)))
        return text;
    thread_local QVarLengthArray<char16_t, 512> buffer;
    if (foldInto(text, options, buffer))
        return QStringView(buffer.constData(), buffer.size());
    storage = foldText(text, options);
    return storage;
}

qsizetype QuoTextSearch::find(QStringView hay, QStringView needle)
{
    return findUnits(hay, needle);
}

bool QuoTextSearch::foldForSearch(QStringView text, int options, QByteArray &out, quint64 *units)
{
    QString storage;
    const QStringView folded = fold(text, options, storage);
    const char16_t *u = folded.utf16();
    const qsizetype n = folded.size();
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= u[i] & 0xFF00;
    if (units) {
        units[0] = units[1] = 0;
        for (qsizetype i = 0; i < n; ++i)
            addUnit(units, u[i]);
    }
    if (any) {
        out.resize(n * 2);
        std::memcpy(out.data(), u, size_t(n) * 2);
        return true;
    }
    out.resize(n);
    char *o = out.data();
    for (qsizetype i = 0; i < n; ++i)
        o[i] = char(u[i]);
    return false;
}

QuoTextSearch::QuoTextSearch(QStringView word, int options)
    : m_needle(foldText(word, options & (CaseInsensitive | DiacriticInsensitive)))
    , m_options(options & (CaseInsensitive | DiacriticInsensitive))
{
    m_isAscii = isAscii(m_needle);
    m_isNarrow = std::all_of(m_needle.cbegin(), m_needle.cend(), [](QChar c) { return c.unicode() < 0x100; });
    if (m_isNarrow)
        m_narrowNeedle = m_needle.toLatin1();
    for (const QChar c : std::as_const(m_needle))
        addUnit(m_units, c.unicode());
    m_isOneAsciiUnit = m_needle.size() == 1 && m_needle[0].unicode() > 0 && m_needle[0].unicode() < 0x80;
}

bool QuoTextSearch::isIn(QStringView value) const
{
    const QStringView needle = m_needle;
    // The common search: an ASCII word, case ignored. With marks dropped, folding turns every
    // ASCII unit into itself (lower-cased) and keeps runs of them together, so a match in the
    // line as it is is also one in the folded line: only a miss in a line with other
    // characters needs the fold ("cafe" in "café"). Without dropping marks an ASCII letter
    // may compose with a mark after it, so there only an all-ASCII line is searched as it is.
    if ((m_options & CaseInsensitive) && m_isAscii) {
        const bool found = findAsciiIgnoringCase(value, needle) >= 0;
        if (!(m_options & DiacriticInsensitive)) {
            if (isAscii(value))
                return found;
        } else if (found) {
            return true;
        } else {
            // A match that the line as it is lacks takes in the folded form of a unit outside
            // ASCII. Every ASCII unit folds to one unit, so it starts at most needle-length
            // units before the first such unit and ends as far after the last: only that
            // stretch (bounded by ASCII units) is folded, unless a unit needs the whole line.
            const qsizetype first = firstNonAscii(value);
            if (first < 0)
                return false;
            const qsizetype m = needle.size();
            const qsizetype from = std::max<qsizetype>(0, first - m);
            const qsizetype to = std::min<qsizetype>(value.size(), lastNonAscii(value) + 1 + m);
            thread_local QVarLengthArray<char16_t, 512> stretch;
            if (foldInto(value.sliced(from, to - from), m_options, stretch))
                return findUnits(QStringView(stretch.constData(), stretch.size()), needle) >= 0;
            return findUnits(foldText(value, m_options), needle) >= 0;
        }
    }
    QString storage;
    return findUnits(fold(value, m_options, storage), needle) >= 0;
}

bool QuoTextSearch::isInText(const void *data, qsizetype size, bool wide) const
{
    if (wide)
        return findUnits(QStringView(static_cast<const char16_t *>(data), size), m_needle) >= 0;
    // A line of bytes holds no unit at or above 0x100.
    return m_isNarrow
        && findBytes(static_cast<const char *>(data), size, m_narrowNeedle.constData(), m_narrowNeedle.size()) >= 0;
}
