// SPDX-License-Identifier: MIT
#include "core/stats/QuoTaskStatistics.h"

#include "core/model/QuoDateUtility.h"
#include "core/model/QuoTaskScanner.h"

#include <algorithm>

namespace {

// A task keeps 9999-12-31 as its creation and due date when it has none (or an impossible
// one); a line that really says 9999-12-31 counts as having none, which no week shows anyway.
const QDate kNoDate(9999, 12, 31);

bool isRealDate(const std::optional<QDate> &date)
{
    return date && date->isValid() && *date != kNoDate;
}

// Most first; equal counts by name ignoring case, then by case, so the order never depends on
// the order of the tasks.
bool comesBefore(const QuoNamedCount &a, const QuoNamedCount &b)
{
    if (a.count != b.count)
        return a.count > b.count;
    if (const int c = a.name.compare(b.name, Qt::CaseInsensitive); c != 0)
        return c < 0;
    return a.name < b.name;
}

// The `top` names with the most tasks of `counts`.
QList<QuoNamedCount> topNames(const QHash<QuoTextView, qsizetype> &counts, int top)
{
    QList<QuoNamedCount> all;
    all.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        all.append(QuoNamedCount{it.key().toString(), it.value()});
    const qsizetype kept = std::min<qsizetype>(std::max(top, 0), all.size());
    std::partial_sort(all.begin(), all.begin() + kept, all.end(), comesBefore);
    all.resize(kept);
    return all;
}

// Adds 1 for each distinct word of words[first, last) of the task.
template <typename WordAt>
void countDistinctWords(QHash<QuoTextView, qsizetype> &counts, qsizetype n, WordAt wordAt)
{
    for (qsizetype i = 0; i < n; ++i) {
        const QuoTextView word = wordAt(i);
        bool seen = false;
        for (qsizetype j = 0; j < i && !seen; ++j)
            seen = wordAt(j) == word;
        if (!seen)
            ++counts[word];
    }
}

} // namespace

void QuoTaskDayCounts::count(const QDate &completion, const QDate &creation)
{
    ++m_taskCount;
    if (completion.isValid())
        ++m_completed[completion.toJulianDay()];
    if (creation.isValid())
        ++m_created[creation.toJulianDay()];
    else
        ++m_withoutCreationDate;
}

void QuoTaskDayCounts::addTask(const QuoTask &task)
{
    if (task.isBlank())
        return;
    const std::optional<QDate> creation = task.creationDate();
    count(task.isCompleted() ? task.completionDate().value_or(QDate()) : QDate(),
          isRealDate(creation) ? *creation : QDate());
}

void QuoTaskDayCounts::addLine(QStringView line)
{
    // A task's line holds no CR or LF (a task made from this line would drop them).
    QString stored;
    if (line.contains(u'\r') || line.contains(u'\n')) {
        stored = line.toString();
        stored.remove(u'\r');
        stored.remove(u'\n');
    } else {
        stored = QString::fromRawData(line.data(), line.size());
    }
    if (stored.isEmpty())
        return;
    // The same reading as QuoTask's: completed only with a real completion date, and then the
    // creation date is the one right after it.
    const QuoTaskScan scan = QuoTaskScanner::scan(stored);
    const QStringView text(stored);
    auto dateAt = [&](const QuoTextSpan &span) {
        return span.isPresent() ? QuoDateUtility::dateFromText(text.mid(span.start, span.length)) : QDate();
    };
    const QDate completion = scan.completedForm ? dateAt(scan.completionDate) : QDate();
    const QDate creation = dateAt(completion.isValid() ? scan.completedCreationDate : scan.creationDate);
    count(completion, creation != kNoDate ? creation : QDate());
}

QDate QuoTaskStatistics::weekStartOf(const QDate &day, Qt::DayOfWeek firstDayOfWeek)
{
    return day.addDays(-qint64((day.dayOfWeek() - int(firstDayOfWeek) + 7) % 7));
}

QuoTaskStatistics QuoTaskStatistics::compute(const QList<QuoTaskPtr> &tasks, const QuoArchiveCounts &archive,
                                             const QuoStatisticsOptions &options)
{
    QuoTaskStatistics s;
    s.today = options.today;
    s.firstDayOfWeek = options.firstDayOfWeek;
    s.archiveRead = archive.read;
    s.archiveTaskCount = archive.days.taskCount();
    s.archiveNote = archive.note;
    if (!options.today.isValid())
        return s;

    const int weekCount = std::max(options.weekCount, 1);
    const QDate first = weekStartOf(options.today, options.firstDayOfWeek).addDays(-7 * qint64(weekCount - 1));
    const qint64 firstDay = first.toJulianDay();
    const qint64 endDay = firstDay + 7 * qint64(weekCount);
    s.weeks.resize(weekCount);
    for (int w = 0; w < weekCount; ++w)
        s.weeks[w].weekStart = first.addDays(7 * qint64(w));
    auto weekOf = [&](qint64 day) -> QuoWeekCounts * {
        return day >= firstDay && day < endDay ? &s.weeks[(day - firstDay) / 7] : nullptr;
    };

    // The archive comes as counts per day; the list's tasks are counted here in the same walk
    // that counts the open tasks.
    for (auto it = archive.days.completedByDay().cbegin(); it != archive.days.completedByDay().cend(); ++it)
        if (QuoWeekCounts *week = weekOf(it.key()))
            week->completed += it.value();
    for (auto it = archive.days.createdByDay().cbegin(); it != archive.days.createdByDay().cend(); ++it)
        if (QuoWeekCounts *week = weekOf(it.key()))
            week->created += it.value();
    s.withoutCreationDate = archive.days.withoutCreationDate();

    QHash<QuoTextView, qsizetype> projects;
    QHash<QuoTextView, qsizetype> contexts;
    qsizetype byPriority[27] = {};   // 'A'..'Z', then none
    for (const QuoTaskPtr &taskPtr : tasks) {
        const QuoTask &task = *taskPtr;
        if (task.isBlank())
            continue;
        const std::optional<QDate> creation = task.creationDate();
        if (isRealDate(creation)) {
            if (QuoWeekCounts *week = weekOf(creation->toJulianDay()))
                ++week->created;
        } else {
            ++s.withoutCreationDate;
        }
        if (task.isCompleted()) {
            if (QuoWeekCounts *week = weekOf(task.completionDate()->toJulianDay()))
                ++week->completed;
            continue;
        }
        if (task.isHidden())
            continue;

        ++s.openTasks;
        const std::optional<QDate> due = task.dueDate();
        if (isRealDate(due)) {
            if (*due < options.today)
                ++s.overdue;
            else if (*due == options.today)
                ++s.dueToday;
        }
        if (task.hasProjects())
            countDistinctWords(projects, task.projectCount(), [&](qsizetype i) { return task.projectAt(i); });
        else
            ++s.openWithoutProject;
        if (task.hasContexts())
            countDistinctWords(contexts, task.contextCount(), [&](qsizetype i) { return task.contextAt(i); });
        else
            ++s.openWithoutContext;
        const char16_t p = task.priority();
        ++byPriority[p >= u'A' && p <= u'Z' ? p - u'A' : 26];
    }

    for (const QuoWeekCounts &week : s.weeks) {
        s.completedInWeeks += week.completed;
        s.createdInWeeks += week.created;
    }
    s.projects = topNames(projects, options.topCount);
    s.projectCount = projects.size();
    s.contexts = topNames(contexts, options.topCount);
    s.contextCount = contexts.size();
    for (int i = 0; i < 27; ++i)
        if (byPriority[i] > 0)
            s.priorities.append(QuoPriorityCount{i < 26 ? char16_t(u'A' + i) : u'~', byPriority[i]});
    return s;
}
