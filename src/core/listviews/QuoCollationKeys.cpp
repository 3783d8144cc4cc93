// SPDX-License-Identifier: MIT
#include "core/listviews/QuoCollationKeys.h"

#include <QHash>
#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr char16_t kFirstAscii = 0x20;   // space
constexpr char16_t kLastAscii = 0x7E;    // tilde
// Texts up to this many characters take the table; longer ones (rare) go to ICU.
constexpr qsizetype kMaxTableLength = 200;

inline bool isTableChar(char16_t c)
{
    return c >= kFirstAscii && c <= kLastAscii;
}

// Prefixes may also run through Latin-1 and Latin Extended-A letters (accented letters share
// the primary weights of their base letters).
constexpr char16_t kPrefixEnd = 0x180;

icu::Locale collationLocale(const QString &localeName)
{
    const QString name = localeName.isEmpty() ? QLocale::system().name() : localeName;
    if (name == u"C" || name.isEmpty() || name.startsWith(u"en_US_POSIX"))
        return icu::Locale::getRoot();
    return icu::Locale(name.toLatin1().constData());
}

} // namespace

struct QuoCollationKeys::Collator {
    std::unique_ptr<icu::Collator> collator;
};

struct QuoCollationKeys::Tables {
    bool ascii = false;
    bool prefixes = false;
    // Characters before the first non-ASCII one that a contraction may join to it: they are
    // left out of a prefix.
    qsizetype backOff = 0;
    // Primary weight bytes of each printable ASCII character (up to 4, `primaryLength` of them).
    std::array<QByteArray, 128> primary;
    std::array<std::array<char, 4>, 128> primaryBytes{};
    std::array<quint8, 128> primaryLength{};
    // For prefixes: the primary bytes of every character below kPrefixEnd whose primary weights
    // do not depend on its neighbours (0 length: a prefix stops before it).
    std::array<std::array<char, 8>, kPrefixEnd> prefixBytes{};
    std::array<quint8, kPrefixEnd> prefixLength{};
    // Per length n (index n), what follows the primary bytes of an n-character ASCII text:
    // the level separator and the secondary weights.
    std::vector<QByteArray> tail;
};

namespace {

QByteArray rawIcuKey(const icu::Collator &collator, const icu::UnicodeString &text)
{
    uint8_t buffer[512];
    int32_t len = collator.getSortKey(text, buffer, int32_t(sizeof buffer));
    if (len <= int32_t(sizeof buffer))
        return QByteArray(reinterpret_cast<const char *>(buffer), len > 0 ? len - 1 : 0);
    QByteArray key(len, Qt::Uninitialized);
    len = collator.getSortKey(text, reinterpret_cast<uint8_t *>(key.data()), len);
    key.resize(len > 0 ? len - 1 : 0);   // without the terminating zero byte
    return key;
}

icu::UnicodeString unicodeOf(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Reads the collator's keys of every printable ASCII character and pair, and its
// contractions, and keeps the table only if they show the structure the fast path writes.
std::shared_ptr<const QuoCollationKeys::Tables> buildTables(const icu::Collator &collator)
{
    auto t = std::make_shared<QuoCollationKeys::Tables>();
    const QByteArray keyOfA = rawIcuKey(collator, icu::UnicodeString(u"a"));
    const qsizetype sep = keyOfA.indexOf('\x01');
    if (sep <= 0)
        return t;
    t->tail.resize(size_t(kMaxTableLength + 1));
    icu::UnicodeString run;
    for (qsizetype n = 1; n <= kMaxTableLength; ++n) {
        run.append(char16_t(u'a'));
        const QByteArray k = rawIcuKey(collator, run);
        const QByteArray primaries = keyOfA.left(sep).repeated(n);
        if (!k.startsWith(primaries))
            return t;
        t->tail[size_t(n)] = k.mid(primaries.size());
    }
    for (char16_t c = kFirstAscii; c <= kLastAscii; ++c) {
        const QByteArray k = rawIcuKey(collator, icu::UnicodeString(c));
        if (!k.endsWith(t->tail[1]))
            return t;
        const QByteArray p = k.left(k.size() - t->tail[1].size());
        if (p.isEmpty() || p.size() > 4 || p.contains('\x00') || p.contains('\x01'))
            return t;   // ignorable, or a weight the structure does not expect
        t->primary[c] = p;
        std::copy(p.cbegin(), p.cend(), t->primaryBytes[c].begin());
        t->primaryLength[c] = quint8(p.size());
    }
    UChar pair[2];
    for (char16_t a = kFirstAscii; a <= kLastAscii; ++a) {
        for (char16_t b = kFirstAscii; b <= kLastAscii; ++b) {
            pair[0] = a;
            pair[1] = b;
            if (rawIcuKey(collator, icu::UnicodeString(pair, 2)) != t->primary[a] + t->primary[b] + t->tail[2])
                return t;
        }
    }
    for (char16_t c = kFirstAscii; c <= kLastAscii; ++c) {
        std::copy(t->primary[c].cbegin(), t->primary[c].cend(), t->prefixBytes[c].begin());
        t->prefixLength[c] = quint8(t->primary[c].size());
    }
    // Latin letters beyond ASCII: their primary bytes (those before the level separator),
    // checked next to themselves, a letter and a punctuation mark on either side, so that
    // no compression of weights across neighbours goes unseen.
    auto primariesOf = [&](const icu::UnicodeString &text) {
        const QByteArray k = rawIcuKey(collator, text);
        const qsizetype end = k.indexOf('\x01');
        return end < 0 ? QByteArray() : k.left(end);
    };
    for (char16_t c = 0xA0; c < kPrefixEnd; ++c) {
        const QByteArray p = primariesOf(icu::UnicodeString(c));
        if (p.isEmpty() || p.size() > 8)
            continue;
        bool fits = true;
        for (const char16_t other : {c, char16_t(u'a'), char16_t(u'(')}) {
            const QByteArray o = other == c ? p : t->primary[other];
            const UChar before[2] = {other, c};
            const UChar after[2] = {c, other};
            fits = fits && primariesOf(icu::UnicodeString(before, 2)) == o + p
                && primariesOf(icu::UnicodeString(after, 2)) == p + o;
        }
        if (!fits)
            continue;
        std::copy(p.cbegin(), p.cend(), t->prefixBytes[c].begin());
        t->prefixLength[c] = quint8(p.size());
    }
    auto inPrefixTable = [&](UChar c) { return c < kPrefixEnd && t->prefixLength[c] > 0; };

    // A contraction made only of printable ASCII would join characters the table keeps
    // apart; one made only of prefix characters takes its non-ASCII ones out of the prefix
    // table; one that starts with prefix characters and goes on with others only matters for
    // prefixes, which leave out as many characters before the first other one.
    UErrorCode status = U_ZERO_ERROR;
    USet *contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator.toUCollator(), contractions, nullptr, true, &status);
    if (U_FAILURE(status)) {
        uset_close(contractions);
        return t;
    }
    std::vector<std::u16string> strings;
    UChar buffer[256];
    for (int32_t i = 0; i < uset_getItemCount(contractions); ++i) {
        UChar32 start, end;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t len = uset_getItem(contractions, i, &start, &end, buffer, int32_t(std::size(buffer)), &itemStatus);
        if (U_FAILURE(itemStatus)) {
            uset_close(contractions);
            return t;
        }
        if (len > 0)   // single code points are no contractions
            strings.emplace_back(reinterpret_cast<const char16_t *>(buffer), size_t(len));
    }
    uset_close(contractions);
    for (const std::u16string &c : strings) {
        if (std::all_of(c.begin(), c.end(), [](char16_t ch) { return isTableChar(ch); }))
            return t;
        if (std::all_of(c.begin(), c.end(), inPrefixTable)) {
            for (const char16_t ch : c) {
                if (!isTableChar(ch))
                    t->prefixLength[ch] = 0;
            }
        }
    }
    qsizetype backOff = 0;
    for (const std::u16string &c : strings) {
        qsizetype lead = 0;
        while (lead < qsizetype(c.size()) && inPrefixTable(c[size_t(lead)]))
            ++lead;
        backOff = std::max(backOff, lead);
    }
    t->ascii = true;
    t->prefixes = backOff < 8;
    t->backOff = backOff;
    return t;
}

std::shared_ptr<const QuoCollationKeys::Tables> tablesFor(const icu::Collator &collator, const QByteArray &localeId)
{
    static std::mutex mutex;
    static QHash<QByteArray, std::shared_ptr<const QuoCollationKeys::Tables>> built;
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = built.find(localeId);
    if (it == built.end())
        it = built.insert(localeId, buildTables(collator));
    return *it;
}

} // namespace

QuoCollationKeys::QuoCollationKeys(const QString &localeName) : m_collator(std::make_unique<Collator>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator->collator.reset(icu::Collator::createInstance(collationLocale(localeName), status));
    if (U_FAILURE(status) || !m_collator->collator) {
        status = U_ZERO_ERROR;
        m_collator->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (!m_collator->collator || U_FAILURE(status)) {
        m_collator->collator.reset();
        return;
    }
    m_collator->collator->setStrength(icu::Collator::SECONDARY);
    // The locale the collator actually uses (a fallback for an unknown name), so that every
    // name falling back to the same data shares one table.
    UErrorCode localeStatus = U_ZERO_ERROR;
    const icu::Locale actual = m_collator->collator->getLocale(ULOC_ACTUAL_LOCALE, localeStatus);
    m_tablesId = U_SUCCESS(localeStatus) ? QByteArray(actual.getName()) : QByteArray("?") + collationLocale(localeName).getName();
}

QuoCollationKeys::QuoCollationKeys(Copy) : m_collator(std::make_unique<Collator>())
{
}

std::unique_ptr<QuoCollationKeys> QuoCollationKeys::clone() const
{
    auto copy = std::unique_ptr<QuoCollationKeys>(new QuoCollationKeys(Copy{}));
    if (m_collator->collator) {
        copy->m_collator->collator.reset(m_collator->collator->clone());
        if (!copy->m_collator->collator)
            return nullptr;
    }
    copy->m_tablesId = m_tablesId;
    tables();
    std::call_once(copy->m_tablesOnce, [&] { copy->m_tables = m_tables; });
    return copy;
}

const QuoCollationKeys::Tables &QuoCollationKeys::tables() const
{
    // Built at the first key asked for (some 10 to 20 ms, once per locale and process), so that
    // sorters that never compare texts do not pay for it.
    std::call_once(m_tablesOnce, [this] {
        m_tables = m_collator->collator ? tablesFor(*m_collator->collator, m_tablesId) : std::make_shared<Tables>();
    });
    return *m_tables;
}

QuoCollationKeys::~QuoCollationKeys() = default;

bool QuoCollationKeys::hasAsciiTable() const
{
    return tables().ascii;
}

bool QuoCollationKeys::hasPrefixKeys() const
{
    return tables().ascii && tables().prefixes;
}

QByteArray QuoCollationKeys::icuKey(QStringView text) const
{
    if (text.isEmpty())
        return QByteArray();
    if (!m_collator->collator)
        return text.toString().toCaseFolded().toUtf8();
    return rawIcuKey(*m_collator->collator, unicodeOf(text));
}

bool QuoCollationKeys::icuKeyPrefix(QStringView text, QByteArray &out, qsizetype minimumBytes) const
{
    if (text.isEmpty() || !m_collator->collator || minimumBytes > 1024) {
        out = icuKey(text);
        return true;
    }
    // ICU writes the key in parts on request: the first bytes cost far less than the whole
    // key when the text is long. One byte more than kept tells whether the key goes on, so
    // that a kept prefix is always shorter than the whole key.
    const int32_t want = int32_t(minimumBytes) + 8;
    out.resize(want + 1);
    UCharIterator iterator;
    uiter_setString(&iterator, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    uint32_t state[2] = {0, 0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t got = ucol_nextSortKeyPart(m_collator->collator->toUCollator(), &iterator, state,
                                             reinterpret_cast<uint8_t *>(out.data()), want + 1, &status);
    if (U_FAILURE(status) || got < 0) {
        out = icuKey(text);
        return true;
    }
    if (got <= want) {
        out.resize(got);   // the whole key (the parts carry no terminating zero)
        return true;
    }
    out.resize(want);
    return false;
}

bool QuoCollationKeys::tableKey(QStringView text, QByteArray &out) const
{
    const Tables &t = tables();
    const qsizetype n = text.size();
    if (!t.ascii || n == 0 || n > kMaxTableLength)
        return false;
    const char16_t *s = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isTableChar(s[i]))
            return false;
    }
    const QByteArray &tail = t.tail[size_t(n)];
    out.resize(4 * n + tail.size());
    char *w = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        // Copies all four bytes (the unused ones are overwritten next) and moves on by the length.
        std::memcpy(w, t.primaryBytes[s[i]].data(), 4);
        w += t.primaryLength[s[i]];
    }
    std::memcpy(w, tail.constData(), size_t(tail.size()));
    out.resize(qsizetype(w - out.data()) + tail.size());
    return true;
}

QByteArray QuoCollationKeys::sortKey(QStringView text) const
{
    QByteArray key;
    if (!tableKey(text, key))
        key = icuKey(text);
    return key;
}

bool QuoCollationKeys::keyPrefix(QStringView text, QByteArray &out, qsizetype minimumBytes) const
{
    const Tables &t = tables();
    if (!t.ascii || !t.prefixes || minimumBytes > 1024) {
        if (tableKey(text, out))
            return true;
        return icuKeyPrefix(text, out, minimumBytes);
    }
    // The primary bytes of the leading characters the prefix table knows, until a few more
    // than asked for: the rest of a long line is not even read.
    const qsizetype n = text.size();
    const char16_t *s = text.utf16();
    const qsizetype target = minimumBytes + 8;
    out.resize(target + 8);
    char *const begin = out.data();
    char *const end = begin + target;
    char *w = begin;
    qsizetype i = 0;
    bool ascii = true;
    while (i < n && w < end) {
        const char16_t c = s[i];
        if (c >= kPrefixEnd || !t.prefixLength[c])
            break;
        ascii = ascii && isTableChar(c);
        std::memcpy(w, t.prefixBytes[c].data(), 8);
        w += t.prefixLength[c];
        ++i;
    }
    if (i == n && ascii && n <= kMaxTableLength) {
        // All of a short ASCII text: its whole key.
        const QByteArray &tail = t.tail[size_t(n)];
        const qsizetype used = qsizetype(w - begin);
        out.resize(used + tail.size());
        std::memcpy(out.data() + used, tail.constData(), size_t(tail.size()));
        return true;
    }
    // A contraction may join the last characters read to one that follows and is not in the
    // table: keep those out unless the characters after them are all in the table too.
    qsizetype known = i;
    if (i < n) {
        qsizetype k = i;
        while (k < n && k < i + t.backOff && s[k] < kPrefixEnd && t.prefixLength[s[k]])
            ++k;
        if (k < n && k < i + t.backOff)
            known = std::max<qsizetype>(0, k - t.backOff);
        else if (w < end)
            known = std::max<qsizetype>(0, i - t.backOff);
    }
    qsizetype bytes = qsizetype(w - begin);
    for (qsizetype j = known; j < i; ++j)
        bytes -= t.prefixLength[s[j]];
    if (bytes < minimumBytes)
        return icuKeyPrefix(text, out, minimumBytes);
    out.resize(bytes);
    return false;
}
