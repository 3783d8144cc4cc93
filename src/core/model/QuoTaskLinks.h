// SPDX-License-Identifier: MIT
#pragma once
// Web and file addresses written in a task's text: http://, https:// and file:// followed by
// at least one character, up to the next white space (or punctuation outside ASCII, as in
// "https://a.jp/x。次"). The address starts at the start of the
// text or after a character that is no letter, digit or '+' (so "xhttp://a" and
// "git+https://a" hold none). Punctuation that ends a sentence or closes a quote is not part
// of it ("see https://a.org." links "https://a.org"), nor is a closing bracket without its
// opening one inside the address ("(https://a.org)" links "https://a.org", while
// "https://w.org/A_(b)" keeps its brackets). The text is only read, never changed.

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

struct QuoTaskLink {
    qsizetype start = 0;    // UTF-16 units into the text
    qsizetype length = 0;
    friend bool operator==(const QuoTaskLink &, const QuoTaskLink &) = default;
};

class QuoTaskLinks {
public:
    // Every address in `text`, in text order, not overlapping.
    static QList<QuoTaskLink> find(QStringView text);
    // The address as a URL the desktop can open (non-ASCII characters are encoded as a URL
    // needs them); invalid when the text does not make one.
    static QUrl url(QStringView text, const QuoTaskLink &link);
    // The link that covers the UTF-16 position `position`, if any (nullptr otherwise).
    static const QuoTaskLink *linkAt(const QList<QuoTaskLink> &links, qsizetype position);
};
