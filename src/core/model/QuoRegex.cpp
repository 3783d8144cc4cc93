// SPDX-License-Identifier: MIT
#include "core/model/QuoRegex.h"

#include <QtGlobal>
#include <atomic>
#include <unicode/regex.h>
#include <unordered_map>
#include <unicode/unistr.h>

namespace {

// A read-only ICU view of the QString's UTF-16 (no copy). The QString must
// outlive the view.
icu::UnicodeString view(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

QuoRegex::QuoRegex(const QString &pattern, unsigned flags)
    : m_source(pattern)
{
    static std::atomic<quint64> nextId{1};
    m_id = nextId.fetch_add(1, std::memory_order_relaxed);
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // UREGEX_UNIX_LINES: only LF counts as a line end, so "$" is the end of the
    // text (stored lines hold no LF) and not also before a trailing U+2028 etc.
    uint32_t icuFlags = 0;
    if (flags & UnixLines)
        icuFlags |= UREGEX_UNIX_LINES;
    if (flags & CaseInsensitive)
        icuFlags |= UREGEX_CASE_INSENSITIVE;
    m_pattern.reset(icu::RegexPattern::compile(view(pattern), icuFlags, parseError, status));
    if (U_FAILURE(status) || !m_pattern) {
        m_pattern.reset();
        qWarning("QuoRegex: pattern %s does not compile: %s", qPrintable(pattern), u_errorName(status));
    }
}

namespace {

using MatcherMap = std::unordered_map<quint64, std::unique_ptr<icu::RegexMatcher>>;

// The map lives while its thread does. The plain pointer outlives the owner
// (it has no destructor), so a QuoRegex destroyed after the thread's
// thread-local objects (a static one at exit) finds no map instead of a
// destroyed one.
thread_local MatcherMap *t_matchers = nullptr;

struct MatcherMapOwner {
    MatcherMap map;
    MatcherMapOwner() { t_matchers = &map; }
    ~MatcherMapOwner() { t_matchers = nullptr; }
};

MatcherMap &threadMatchers()
{
    thread_local MatcherMapOwner owner;
    return owner.map;
}

} // namespace

QuoRegex::~QuoRegex()
{
    // The matcher points at the pattern: drop it with the pattern. Matchers
    // that other threads made for it are never used again (ids are not
    // reused) and go with their thread or the next cache clear.
    if (t_matchers)
        t_matchers->erase(m_id);
}

icu::RegexMatcher *QuoRegex::matcherFor(const icu::UnicodeString &input) const
{
    // The bound keeps matchers of short-lived patterns from piling up.
    MatcherMap &matchers = threadMatchers();
    auto it = matchers.find(m_id);
    if (it == matchers.end()) {
        if (matchers.size() >= 128)
            matchers.clear();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(m_pattern->matcher(status));
        if (U_FAILURE(status) || !m)
            return nullptr;
        m->setTimeLimit(timeLimitSteps, status);
        it = matchers.emplace(m_id, std::move(m)).first;
    }
    it->second->reset(input);
    return it->second.get();
}

bool QuoRegex::checkTime(int status) const
{
    if (status != U_REGEX_TIME_OUT)
        return true;
    if (!m_timedOut.exchange(true))
        qWarning("Quo: the regular expression %s takes too long to match; it is taken as matching nothing",
                 qPrintable(m_source));
    return false;
}

bool QuoRegex::matches(const QString &text) const
{
    return firstMatchRange(text).isPresent();
}

bool QuoRegex::matchesWhole(QStringView text) const
{
    if (!m_pattern || hasTimedOut())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu::RegexMatcher *m = matcherFor(input);
    if (!m)
        return false;
    const bool matched = m->matches(status);
    return checkTime(status) && U_SUCCESS(status) && matched;
}

QuoTextSpan QuoRegex::firstMatchRange(const QString &text) const
{
    if (!m_pattern || hasTimedOut())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = view(text);
    icu::RegexMatcher *m = matcherFor(input);
    if (!m)
        return {};
    const bool found = m->find(status);
    if (!checkTime(status) || !found || U_FAILURE(status))
        return {};
    const int32_t s = m->start(status);
    const int32_t e = m->end(status);
    if (U_FAILURE(status))
        return {};
    return {s, e - s};
}

QList<QuoTextSpan> QuoRegex::allMatchRanges(const QString &text) const
{
    QList<QuoTextSpan> ranges;
    if (!m_pattern || hasTimedOut())
        return ranges;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = view(text);
    icu::RegexMatcher *m = matcherFor(input);
    if (!m)
        return ranges;
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t s = m->start(status);
        const int32_t e = m->end(status);
        if (U_FAILURE(status))
            break;
        ranges.append({s, e - s});
    }
    if (!checkTime(status))
        return {};
    return ranges;
}

std::optional<QString> QuoRegex::firstMatch(const QString &text) const
{
    const QuoTextSpan r = firstMatchRange(text);
    if (!r.isPresent())
        return std::nullopt;
    return text.mid(r.start, r.length);
}

QStringList QuoRegex::allMatches(const QString &text) const
{
    QStringList out;
    for (const QuoTextSpan &r : allMatchRanges(text))
        out.append(text.mid(r.start, r.length));
    return out;
}

QString QuoRegex::replaceAll(const QString &text, const QString &replacement) const
{
    // Built by hand rather than with RegexMatcher::replaceAll so that "$" and
    // "\" in the replacement stay literal.
    const QList<QuoTextSpan> ranges = allMatchRanges(text);
    if (ranges.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + ranges.size() * replacement.size());
    qsizetype pos = 0;
    for (const QuoTextSpan &r : ranges) {
        out += QStringView(text).mid(pos, r.start - pos);
        out += replacement;
        pos = r.end();
    }
    out += QStringView(text).mid(pos);
    return out;
}
