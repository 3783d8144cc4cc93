// SPDX-License-Identifier: MIT
#include "QuoTaskLineGrammar.h"

namespace {

// Pieces of the grammar and their near misses.
const char *const kPieces[] = {
    "x", "X", "x ", "(A)", "(A) ", "(Z)", "(a)", "(", ")", "(AB)", "()",
    "2020-01-05", "2020-02-29", "2021-02-29", "2020-13-01", "2020-04-31", "0000-01-01", "10000-01-01",
    "202-01-01", "2020-1-01", "2020-01-0", "2020-01-011", "2020/01/05",
    "\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa0-\xd9\xa0\xd9\xa1-\xd9\xa0\xd9\xa5",         // Arabic-Indic digits
    "\xf0\x9d\x9f\x90\xf0\x9d\x9f\x8e\xf0\x9d\x9f\x90\xf0\x9d\x9f\x8e-\xf0\x9d\x9f\x8e\xf0\x9d\x9f\x8f-"
    "\xf0\x9d\x9f\x8e\xf0\x9d\x9f\x93",                                               // mathematical bold digits
    "+", "+proj", "++", "+a+b", "a+b", "@", "@ctx", "@@", "a@b", "+@", "@+x",
    "due:", "due:2020-01-05", "due:2021-02-29", "due:2020-01-05x", "Due:2020-01-05", "due:due:2020-01-05",
    "xdue:2020-01-05", "due:10000-01-01",
    "t:", "t:2020-01-05", "t:2021-02-29", "t:2020-01-05x", "tt:2020-01-05", "t:t:2020-01-05",
    "rec:", "rec:1w", "rec:+2d", "rec:2", "rec:+", "rec:++1d", "rec:12B", "rec:0d", "rec:1wx", "REC:1d",
    "rec:\xd9\xa3" "d", "rec:\xf0\x9d\x9f\x8f" "y", "xrec:1d", "rec:rec:1d",
    "h:1", "h:10", "h:1x", "H:1", "hh:1", "h:",
    "key:value", "a:b", ":", "id:42", "http://example.org",
    "Call", "mom", "caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xc5\xbc\xc3\xb3\xc5\x82w",
    "\xe2\x80\xa8", "\xc2\xa0", "\xc2\x85", "\xf0\x9f\x98\x80",
};
// The single space fills four of the nine entries, so it is drawn most often. The empty entry
// joins two pieces into one word, such as "(A)" and "+proj" into "(A)+proj".
const char *const kSeparators[] = {" ", " ", " ", " ", "  ", "\t", "", " \t", "\xc2\xa0"};

} // namespace

namespace QuoTaskLineGrammar {

// The line depends only on the state of rng, so a seed repeats its lines. Adding, removing or
// reordering draws or table entries changes what a known seed produces.
QString randomLine(std::mt19937_64 &rng)
{
    // The array comes in by reference, which keeps its size; as a pointer, sizeof would not give
    // the number of entries.
    auto pick = [&](const auto &array) {
        return QString::fromUtf8(array[rng() % (sizeof(array) / sizeof(array[0]))]);
    };
    QString line;
    // Often start the way real lines start.
    switch (rng() % 6) {
    case 0:
        line = QStringLiteral("x ") + pick(kPieces) + u' ';
        break;
    case 1:
        line = QStringLiteral("x 2020-03-01 ");
        break;
    case 2:
        line = QStringLiteral("(B) ");
        break;
    // Values 3 to 5 end here, so about half of the lines get no set opening.
    default:
        break;
    }
    // Gives 0 to 8 pieces; with 0 and no opening the line may be empty.
    const int count = int(rng() % 9);
    for (int i = 0; i < count; ++i) {
        // An opening already ends in a space and still gets a separator: "(B) ", " " and "mom"
        // make "(B)  mom" with two spaces.
        if (i > 0 || !line.isEmpty())
            line += pick(kSeparators);
        line += pick(kPieces);
    }
    if (rng() % 10 == 0)
        line += u' ';
    // A lone surrogate has no valid UTF-8 form, so it cannot stand in the tables and is added as a
    // QChar. The high one goes last and the low one first, so the two never form a pair, even on
    // an empty line.
    if (rng() % 50 == 0)
        line += QChar(0xD800);   // an unpaired surrogate
    if (rng() % 50 == 0)
        line.prepend(QChar(0xDC00));
    return line;
}

QStringList pieces()
{
    QStringList out;
    for (const char *piece : kPieces)
        out.append(QString::fromUtf8(piece));
    return out;
}

} // namespace QuoTaskLineGrammar
