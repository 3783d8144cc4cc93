// SPDX-License-Identifier: MIT
#include "core/reminders/QuoDueReminder.h"

#include <algorithm>

bool QuoDueReminder::isReminded(const QuoTask &task, const QDate &today)
{
    if (task.isBlank() || task.isCompleted() || task.isHidden())
        return false;
    const DueState state = task.dueStateOn(today);
    return state == DueState::DueToday || state == DueState::Overdue;
}

QuoDueSummary QuoDueReminder::summarize(const QList<QuoTaskPtr> &tasks, const QDate &today, int shown)
{
    QuoDueSummary summary;
    QList<const QuoTask *> reminded;
    for (const QuoTaskPtr &task : tasks) {
        if (!task || !isReminded(*task, today))
            continue;
        if (task->dueStateOn(today) == DueState::Overdue)
            ++summary.overdue;
        else
            ++summary.dueToday;
        reminded.append(task.get());
    }
    std::stable_sort(reminded.begin(), reminded.end(), [](const QuoTask *a, const QuoTask *b) {
        return a->dueDate().value_or(QDate()) < b->dueDate().value_or(QDate());
    });
    for (qsizetype i = 0; i < reminded.size() && i < shown; ++i)
        summary.firstTasks << reminded[i]->rawText();
    return summary;
}

QString QuoDueReminder::summaryText(const QuoDueSummary &summary)
{
    const int today = summary.dueToday;
    const int overdue = summary.overdue;
    if (today > 0 && overdue > 0) {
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
            qsizetype cut = shownTaskLength - 1;
            if (shown.at(cut - 1).isHighSurrogate())
                --cut;
            shown = shown.left(cut) + u'…';
        }
        lines << QStringLiteral("• ") + text(shown);
    }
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
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    return time.isValid() ? time : defaultTimeOfDay();
}

QString QuoDueReminder::settingFromTimeOfDay(const QTime &time)
{
    return (time.isValid() ? time : defaultTimeOfDay()).toString(QStringLiteral("HH:mm"));
}
