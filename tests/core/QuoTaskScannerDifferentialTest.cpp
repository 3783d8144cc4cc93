// SPDX-License-Identifier: MIT
// The fast scanner must find exactly what the ICU patterns find. Both run on
// a large generated task list and on random lines built from the grammar's
// pieces, including the near misses around each piece.

#include "core/model/QuoTask.h"
#include "core/model/QuoTaskScanner.h"

#include "QuoTaskLineGrammar.h"
#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Runs two scanners over the same lines and demands identical results, first as positions in the
// line and then as the fields of the tasks built from them. The lines come from a generated list,
// from random combinations of grammar pieces, and from each piece placed in a few fixed
// surroundings. sameFields() does the comparison and reports a difference itself, and the tests
// stop at the first line that fails. The other helpers write scans and lines as readable text for
// that report.
std::string spans(const QVarLengthArray<QuoTextSpan, 4> &list)
{
    std::string out;
    for (const QuoTextSpan &s : list)
        out += std::to_string(s.start) + ":" + std::to_string(s.length) + " ";
    return out;
}

std::string span(const QuoTextSpan &s)
{
    // An absent span prints as "-", which keeps it apart from a present span of length zero, such
    // as "5:0".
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
    // Equal scans do not yet prove equal tasks, so both ways of building a task are compared as
    // well, including the dates and states derived from the texts.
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

} // namespace

TEST(QuoTaskScannerDifferential, GeneratedTaskList)
{
    // Due and threshold states depend on the current day, so a fixed one keeps them the same from
    // run to run.
    QuoTestClock clock(QDate(2026, 1, 1));
    const QStringList lines = QuoTaskListGenerator::lines(30000, 20260101);
    int compared = 0;
    for (const QString &line : lines) {
        if (!sameFields(line))
            break;
        ++compared;
    }
    // The count falls short when the loop stops early, so it also tells how many lines agreed
    // before the first difference.
    EXPECT_EQ(compared, lines.size());
}

TEST(QuoTaskScannerDifferential, RandomGrammarLines)
{
    QuoTestClock clock(QDate(2020, 1, 5));
    // A constant seed makes the engine deliver the same numbers on each run, so a failing line can
    // be reproduced.
    std::mt19937_64 rng(1234567);
    int compared = 0;
    for (int i = 0; i < 40000; ++i) {
        if (!sameFields(QuoTaskLineGrammar::randomLine(rng)))
            break;
        ++compared;
    }
    EXPECT_EQ(compared, 40000);
}

TEST(QuoTaskScannerDifferential, EveryPieceAloneAndInEveryLeadingPosition)
{
    for (const QString &p : QuoTaskLineGrammar::pieces()) {
        // For a piece "+a" the lines are "+a", "x 2020-01-01 +a", "(A) +a", "a +a b", "+a+a" and
        // "+a +a". The doubled forms test a piece that touches its twin and one that is merely
        // repeated.
        for (const QString &line : {p, QStringLiteral("x 2020-01-01 ") + p, QStringLiteral("(A) ") + p,
                                    QStringLiteral("a ") + p + QStringLiteral(" b"), p + p, p + u' ' + p}) {
            // Returning is enough here, because sameFields() has already recorded the failure.
            if (!sameFields(line))
                return;
        }
    }
}
