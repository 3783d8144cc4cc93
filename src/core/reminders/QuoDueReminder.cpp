// SPDX-License-Identifier: MIT
#include "core/reminders/QuoDueReminder.h"

#include <algorithm>
#include <vector>

// Picks the tasks a reminder covers, counts them and words the notification. summarize() runs
// isReminded() on the listed tasks, and its QuoDueSummary feeds summaryText() and bodyText().
// filterPredicate() states the same condition for the filter, so a change to isReminded() has to
// be made there too.
bool QuoDueReminder::isReminded(const QuoTask &task, const QDate &today)
{
    if (task.isBlank() || task.isCompleted() || task.isHidden())
        return false;
    const DueState state = task.dueStateOn(today);
    return state == DueState::DueToday || state == DueState::Overdue;
}

QuoDueSummary QuoDueReminder::summarize(const QList<QuoTaskPtr> &tasks, const QDate &today, int shown)
{
    // Only the first `shown` reminded tasks are kept, in order, while the list is walked: a
    // million tasks are summarised without a list or a sort of all those due.
    struct Kept {
        QDate due;
        const QuoTask *task;
    };
    QuoDueSummary summary;
    // Sorted by due date, list order among equal dates. It holds at most `wanted` entries between
    // rounds and one more just after an insert, hence the reserve.
    std::vector<Kept> first;
    const size_t wanted = size_t(std::max(0, shown));
    first.reserve(wanted + 1);
    for (const QuoTaskPtr &task : tasks) {
        if (!task || !isReminded(*task, today))
            continue;
        if (task->dueStateOn(today) == DueState::Overdue)
            ++summary.overdue;
        else
            ++summary.dueToday;
        // The counts above are still needed, but first.back() below must not be reached with an
        // empty vector.
        if (wanted == 0)
            continue;
        const QDate due = task->dueDate().value_or(QDate());
        // With 3 wanted and the 1st, 3rd and 5th kept, another task due on the 5th is skipped,
        // while one due on the 4th goes in before the 5th, which then drops off the end.
        if (first.size() == wanted && !(due < first.back().due))
            continue;   // not earlier than the last kept, and later in the file
        // After the kept ones of the same date: those come first in the file.
        const auto at = std::upper_bound(first.begin(), first.end(), due,
                                         [](const QDate &d, const Kept &k) { return d < k.due; });
        first.insert(at, Kept{due, task.get()});
        if (first.size() > wanted)
            first.pop_back();
    }
    for (const Kept &k : first)
        summary.firstTasks << k.task->rawText();
    return summary;
}

QString QuoDueReminder::summaryText(const QuoDueSummary &summary)
{
    const int today = summary.dueToday;
    const int overdue = summary.overdue;
    if (today > 0 && overdue > 0) {
        // One task has its own string because %n without a loaded translation only inserts the
        // number and chooses no plural form.
        const QString due = today == 1 ? tr("1 task due today") : tr("%n tasks due today", nullptr, today);
        const QString late = overdue == 1 ? tr("1 overdue") : tr("%n overdue", nullptr, overdue);
        //: "3 tasks due today" and "1 overdue" joined
        return tr("%1, %2").arg(due, late);
    }
    if (today > 0)
        return today == 1 ? tr("1 task due today") : tr("%n tasks due today", nullptr, today);
    if (overdue > 0)
        return overdue == 1 ? tr("1 task overdue") : tr("%n tasks overdue", nullptr, overdue);
    return {};
}

QString QuoDueReminder::bodyText(const QuoDueSummary &summary, const QString &listName, bool markup)
{
    auto text = [markup](const QString &plain) { return markup ? plain.toHtmlEscaped() : plain; };
    QStringList lines;
    lines << text(listName);
    for (const QString &task : summary.firstTasks) {
        QString shown = task.simplified();
        if (shown.size() > shownTaskLength) {
            // Leaves room for the "…": 79 units and the sign make 80. When the 79th unit is the
            // first half of a surrogate pair, the cut moves to 78 so that no half character stays.
            qsizetype cut = shownTaskLength - 1;
            if (shown.at(cut - 1).isHighSurrogate())
                --cut;
            shown = shown.left(cut) + u'…';
        }
        // Escaped after the cut, so that an entity such as "&amp;" is not split and the limit
        // counts what is shown.
        lines << QStringLiteral("• ") + text(shown);
    }
    // The counts include the tasks shown: 3 due today and 1 overdue with 3 texts leave "and 1
    // more".
    const int more = summary.dueToday + summary.overdue - int(summary.firstTasks.size());
    if (more > 0)
        lines << text(more == 1 ? tr("and 1 more") : tr("and %n more", nullptr, more));
    return lines.join(u'\n');
}

QuoPredicatePtr QuoDueReminder::filterPredicate(const QDate &today)
{
    using Op = QuoPredicateOperator;
    return QuoPredicate::allOf({
        QuoPredicate::comparison(QStringLiteral("isBlank"), Op::EqualTo, QuoPredicateConstant::flag(false)),
        QuoPredicate::comparison(QStringLiteral("completed"), Op::EqualTo, QuoPredicateConstant::flag(false)),
        QuoPredicate::comparison(QStringLiteral("isHidden"), Op::EqualTo, QuoPredicateConstant::flag(false)),
        QuoPredicate::comparison(QStringLiteral("dueDate"), Op::LessThanOrEqualTo, QuoPredicateConstant::date(today)),
    });
}

QTime QuoDueReminder::timeOfDayFromSetting(const QString &text)
{
    // Text that does not fit, such as "25:00", gives an invalid time and so the default.
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    return time.isValid() ? time : defaultTimeOfDay();
}

QString QuoDueReminder::settingFromTimeOfDay(const QTime &time)
{
    return (time.isValid() ? time : defaultTimeOfDay()).toString(QStringLiteral("HH:mm"));
}
