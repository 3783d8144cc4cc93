// SPDX-License-Identifier: MIT
#include "core/model/QuoTaskLinks.h"

#include <QStringList>

namespace {

constexpr QStringView kSchemes[] = {u"https://", u"http://", u"file://"};

// A character before the scheme that makes it part of a longer word.
bool joinsWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.' || c == u'_';
}

// Where an address ends: white space, or punctuation outside ASCII (。、「」… and the like), which
// addresses written by hand do not hold but texts in many languages put right after them.
bool endsAddress(QChar c)
{
    if (c.isSpace())
        return true;
    if (c.unicode() < 0x80)
        return false;
    switch (c.category()) {
    case QChar::Punctuation_Other:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        return false;
    }
}

QChar openingOf(QChar closing)
{
    switch (closing.unicode()) {
    case u')': return u'(';
    case u']': return u'[';
    case u'}': return u'{';
    case u'>': return u'<';
    default: return QChar();
    }
}

// ASCII punctuation that ends a sentence or a quotation rather than an address.
bool isTrailingPunctuation(QChar c)
{
    return QStringView(u".,;:!?'\"*").contains(c);
}

qsizetype trimmedEnd(QStringView text, qsizetype bodyStart, qsizetype end)
{
    while (end > bodyStart) {
        const QChar last = text.at(end - 1);
        if (isTrailingPunctuation(last)) {
            --end;
            continue;
        }
        const QChar opening = openingOf(last);
        if (!opening.isNull()) {
            const QStringView inside = text.mid(bodyStart, end - 1 - bodyStart);
            if (inside.count(opening) <= inside.count(last)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

} // namespace

QList<QuoTaskLink> QuoTaskLinks::find(QStringView text)
{
    QList<QuoTaskLink> links;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype found = text.indexOf(u"://", i);
        if (found < 0)
            break;
        // The scheme ends where "://" starts; look back for one of ours.
        qsizetype start = -1;
        qsizetype schemeLength = 0;
        for (QStringView scheme : kSchemes) {
            const qsizetype candidate = found + 3 - scheme.size();
            if (candidate >= i
                && text.mid(candidate, scheme.size()).compare(scheme, Qt::CaseInsensitive) == 0) {
                start = candidate;
                schemeLength = scheme.size();
                break;
            }
        }
        if (start < 0 || (start > 0 && joinsWord(text.at(start - 1)))) {
            i = found + 3;
            continue;
        }
        qsizetype end = found + 3;
        while (end < n && !endsAddress(text.at(end)))
            ++end;
        const qsizetype bodyStart = start + schemeLength;
        const qsizetype linkEnd = trimmedEnd(text, bodyStart, end);
        if (linkEnd > bodyStart)
            links.append({start, linkEnd - start});
        i = end;
    }
    return links;
}

QUrl QuoTaskLinks::url(QStringView text, const QuoTaskLink &link)
{
    return QUrl(text.mid(link.start, link.length).toString(), QUrl::TolerantMode);
}

const QuoTaskLink *QuoTaskLinks::linkAt(const QList<QuoTaskLink> &links, qsizetype position)
{
    for (const QuoTaskLink &link : links) {
        if (position >= link.start && position < link.start + link.length)
            return &link;
    }
    return nullptr;
}
