// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTaskFiltering.h"


// Turns search text into a predicate and filters tasks with it. Each word must occur in the raw
// text, in any order. Text without words gives null, which filteredTasks() takes as no filter.
QuoPredicatePtr QuoTaskFiltering::searchPredicate(const QString &text)
{
    QList<QuoPredicatePtr> words;
    qsizetype start = -1;
    // Runs one step past the end, which counts as a space and closes the last word: "a bc" gives
    // mid(0, 1), then mid(2, 2) at i = 4.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (!space && start < 0)
            start = i;
        if (space && start >= 0) {
            words.append(QuoPredicate::comparison(
                QStringLiteral("rawText"), QuoPredicateOperator::Contains,
                QuoPredicateConstant::text(text.mid(start, i - start)),
                QuoPredicate::CaseInsensitive | QuoPredicate::DiacriticInsensitive));
            start = -1;
        }
    }
    if (words.isEmpty())
        return nullptr;
    return QuoPredicate::allOf(words);
}

QList<QuoTaskPtr> QuoTaskFiltering::filteredTasks(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &predicate)
{
    // Null entries stay in the list here, but are dropped below.
    if (!predicate)
        return tasks;
    QList<QuoTaskPtr> out;
    for (const QuoTaskPtr &t : tasks) {
        if (t && predicate->evaluate(*t))
            out.append(t);
    }
    return out;
}
