#pragma once
// The one helper over ICU regular expressions. A QuoRegex compiles its pattern
// once (keep instances as function-local statics; a compiled pattern is
// immutable and may be shared by threads). Matching is over the whole text:
// case-sensitive, "^"/"$" at the ends of the text only.
//
// A pattern that does not compile is reported once with qWarning; such a
// QuoRegex is not valid, matches nothing and replaces nothing.

#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "model/QuoTaskScanner.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
class UnicodeString;
U_NAMESPACE_END

class QuoRegex {
public:
    explicit QuoRegex(const QString &pattern);
    ~QuoRegex();
    QuoRegex(const QuoRegex &) = delete;
    QuoRegex &operator=(const QuoRegex &) = delete;

    bool isValid() const { return m_pattern != nullptr; }

    bool matches(const QString &text) const;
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

    std::unique_ptr<icu::RegexPattern> m_pattern;
    quint64 m_id = 0;   // key of the per-thread matchers; never reused
};
