// SPDX-License-Identifier: MIT
#pragma once
// The one helper over ICU regular expressions. A QuoRegex compiles its pattern
// once (keep instances as function-local statics; a compiled pattern is
// immutable and may be shared by threads). Matching is over the whole text:
// case-sensitive, "^"/"$" at the ends of the text only.
//
// A pattern that does not compile is reported once with qWarning; such a
// QuoRegex is not valid, matches nothing and replaces nothing.
//
// Patterns may come from the user (a filter's MATCHES), so every match runs
// under ICU's time limit: a pattern that exceeds it once (catastrophic
// backtracking, an empty loop such as "^*?") is reported once and from then on
// matches nothing, so a filter over a million tasks costs one timeout, not one
// per task.

#include <QList>
#include <QtGlobal>
#include <atomic>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/model/QuoTaskScanner.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
class UnicodeString;
U_NAMESPACE_END

class QuoRegex {
public:
    enum Flag : unsigned {
        NoFlags = 0,
        UnixLines = 1,         // only LF ends a line ("." and "$" ignore U+2028 etc.)
        CaseInsensitive = 2,
    };
    // Steps of ICU's match engine (roughly milliseconds) a single match may take.
    static constexpr int timeLimitSteps = 200;

    explicit QuoRegex(const QString &pattern, unsigned flags = UnixLines);
    ~QuoRegex();
    QuoRegex(const QuoRegex &) = delete;
    QuoRegex &operator=(const QuoRegex &) = delete;

    bool isValid() const { return m_pattern != nullptr; }

    bool matches(const QString &text) const;
    // Whether the pattern matches the whole of `text`.
    bool matchesWhole(QStringView text) const;
    // Whether a match ran out of time; such a pattern matches nothing from then on.
    bool hasTimedOut() const { return m_timedOut.load(std::memory_order_relaxed); }
    std::optional<QString> firstMatch(const QString &text) const;
    QStringList allMatches(const QString &text) const;
    // Replacement is plain text (no group references).
    QString replaceAll(const QString &text, const QString &replacement) const;

    // Ranges of the whole matches (look-around parts excluded).
    QuoTextSpan firstMatchRange(const QString &text) const;
    QList<QuoTextSpan> allMatchRanges(const QString &text) const;

private:
    // A matcher of this pattern set to `input`, reused per thread so that a
    // match does not allocate one each time. Valid until the next call on
    // this QuoRegex from the same thread.
    icu::RegexMatcher *matcherFor(const icu::UnicodeString &input) const;
    // False, with the one warning, when `status` says the match ran out of time.
    bool checkTime(int status) const;

    std::unique_ptr<icu::RegexPattern> m_pattern;
    quint64 m_id = 0;   // key of the per-thread matchers; never reused
    QString m_source;
    mutable std::atomic<bool> m_timedOut{false};
};
