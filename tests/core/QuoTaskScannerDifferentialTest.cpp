// SPDX-License-Identifier: MIT
// The fast scanner must find exactly what the ICU patterns find. Both run on
// a large generated task list and on random lines built from the grammar's
// pieces, including the near misses around each piece.

#include "core/model/QuoTask.h"
#include "core/model/QuoTaskScanner.h"

#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <gtest/gtest.h>
#include <random>

namespace {

std::string spans(const QVarLengthArray<QuoTextSpan, 4> &list)
{
    std::string out;
    for (const QuoTextSpan &s : list)
        out += std::to_string(s.start) + ":" + std::to_string(s.length) + " ";
    return out;
}

std::string span(const QuoTextSpan &s)
{
    return s.isPresent() ? std::to_string(s.start) + ":" + std::to_string(s.length) : "-";
}

std::string describe(const QuoTaskScan &s)
{
    return "completion " + span(s.completionDate) + " completed " + std::to_string(s.completedForm) + " priority "
        + std::to_string(s.prioritized) + " completedCreation " + span(s.completedCreationDate) + " creation "
        + span(s.creationDate) + " due " + span(s.dueDate) + " threshold " + span(s.thresholdDate) + " rec "
        + span(s.recurrence) + " hidden " + std::to_string(s.hidden) + " projects " + spans(s.projects)
        + " contexts " + spans(s.contexts);
}

std::string escaped(const QString &line)
{
    std::string out;
    for (const QChar c : line) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += char(c.unicode());
        else
            out += "\\u" + QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString();
    }
    return out;
}

// Compares the two scans and the tasks built from them; returns false (after
// reporting) on the first difference, so a broken scanner does not flood the
// log.
bool sameFields(const QString &line)
{
    const QuoTaskScan fast = QuoTaskScanner::scan(line);
    const QuoTaskScan icu = QuoTaskScanner::scanWithPatterns(line);
    if (!(fast == icu)) {
        ADD_FAILURE() << "line \"" << escaped(line) << "\"\n scanner: " << describe(fast)
                      << "\n patterns: " << describe(icu);
        return false;
    }
    const QuoTask a(line);
    const QuoTask b = QuoTask::parsedWithPatterns(line);
    const bool same = a.isCompleted() == b.isCompleted() && a.completionDateText() == b.completionDateText()
        && a.completionDate() == b.completionDate() && a.fullPriorityText() == b.fullPriorityText()
        && a.priority() == b.priority() && a.creationDateText() == b.creationDateText()
        && a.creationDate() == b.creationDate() && a.dueDateText() == b.dueDateText() && a.dueDate() == b.dueDate()
        && a.thresholdDateText() == b.thresholdDateText() && a.thresholdDate() == b.thresholdDate()
        && a.projectsArray() == b.projectsArray() && a.contextsArray() == b.contextsArray()
        && a.dueState() == b.dueState() && a.thresholdState() == b.thresholdState()
        && a.recurrencePattern() == b.recurrencePattern() && a.isHidden() == b.isHidden();
    if (!same)
        ADD_FAILURE() << "task fields differ for \"" << escaped(line) << "\"";
    return same;
}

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
const char *const kSeparators[] = {" ", " ", " ", " ", "  ", "\t", "", " \t", "\xc2\xa0"};

QString randomLine(std::mt19937_64 &rng)
{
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
    default:
        break;
    }
    const int pieces = int(rng() % 9);
    for (int i = 0; i < pieces; ++i) {
        if (i > 0 || !line.isEmpty())
            line += pick(kSeparators);
        line += pick(kPieces);
    }
    if (rng() % 10 == 0)
        line += u' ';
    if (rng() % 50 == 0)
        line += QChar(0xD800);   // an unpaired surrogate
    if (rng() % 50 == 0)
        line.prepend(QChar(0xDC00));
    return line;
}

} // namespace

TEST(QuoTaskScannerDifferential, GeneratedTaskList)
{
    QuoTestClock clock(QDate(2026, 1, 1));
    const QStringList lines = QuoTaskListGenerator::lines(30000, 20260101);
    int compared = 0;
    for (const QString &line : lines) {
        if (!sameFields(line))
            break;
        ++compared;
    }
    EXPECT_EQ(compared, lines.size());
}

TEST(QuoTaskScannerDifferential, RandomGrammarLines)
{
    QuoTestClock clock(QDate(2020, 1, 5));
    std::mt19937_64 rng(1234567);
    int compared = 0;
    for (int i = 0; i < 40000; ++i) {
        if (!sameFields(randomLine(rng)))
            break;
        ++compared;
    }
    EXPECT_EQ(compared, 40000);
}

TEST(QuoTaskScannerDifferential, EveryPieceAloneAndInEveryLeadingPosition)
{
    for (const char *piece : kPieces) {
        const QString p = QString::fromUtf8(piece);
        for (const QString &line : {p, QStringLiteral("x 2020-01-01 ") + p, QStringLiteral("(A) ") + p,
                                    QStringLiteral("a ") + p + QStringLiteral(" b"), p + p, p + u' ' + p}) {
            if (!sameFields(line))
                return;
        }
    }
}
