// SPDX-License-Identifier: MIT
#include "core/app/QuoDefaultsTable.h"

#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/model/QuoColor.h"

#include <QHash>

namespace {

// Keeps the default of each setting in one constant table that is built on first use and then
// shared by all lookups. The builder appends the entries in order and, in the same step, fills a
// hash from key to list position and the list of keys that a reset touches, so the three members
// describe the same entries. The public functions only read the table, so the references and
// pointers they return stay valid until static objects are destroyed at exit.
struct Table {
    QList<QuoDefaultEntry> entries;
    QHash<QString, qsizetype> index;
    QStringList resetKeys;
};

const Table &table()
{
    // C++ runs this initialiser once, even if several threads make the first call together.
    // Nothing called from it may lead back to table(), because entering it again before it has
    // finished is undefined.
    static const Table t = [] {
        Table t;
        using T = QuoSettingType;
        const QString filter = QuoFilterPredicates::defaultFilterPredicateData();
        auto add = [&t](const QString &key, T type, const QVariant &value, bool resettable) {
            // The size before the append is the position the new entry will take: 0 for the first
            // key, 1 for the second. With the append first, each index would be one too high.
            t.index.insert(key, t.entries.size());
            t.entries.append({key, type, value, resettable});
            if (resettable)
                t.resetKeys.append(key);
        };
        auto flag = [&](const char *key, bool value) { add(QLatin1String(key), T::Boolean, value, true); };
        auto color = [&](const char *key, const QuoColor &c) {
            add(QLatin1String(key), T::Color, c.toText(), true);
        };
        flag("prependDateOnNewTasks", false);
        // The cast makes the QVariant hold qint64 and not int, which is the type the header
        // promises for Integer.
        add(QStringLiteral("taskListSortType"), T::Integer, qint64(1), true);
        add(QStringLiteral("activeFilterPredicate"), T::Filter, filter, false);
        add(QStringLiteral("activeFilterPreset"), T::Integer, qint64(0), true);
        // filterPredicate1 to filterPredicate9 start with the same text as activeFilterPredicate.
        // These ten keys are the only ones marked not resettable, so resetKeys() leaves them out.
        for (int n = 1; n <= 9; ++n)
            add(QStringLiteral("filterPredicate%1").arg(n), T::Filter, filter, false);
        add(QStringLiteral("archiveFilePath"), T::Text, QString(), true);
        flag("archiveTasksUponCompletion", false);
        flag("useUserFont", false);
        flag("moveToTaskListAfterTaskCreation", false);
        flag("useHighlightColorsInTaskList", true);
        flag("useCustomColorForOverdueTasks", false);
        flag("useCustomColorForDueTodayTasks", false);
        flag("useCustomColorForProjects", false);
        flag("useCustomColorForContexts", false);
        flag("useCustomColorForTags", false);
        flag("useCustomColorForDueDates", false);
        flag("useCustomColorForThresholdDates", false);
        flag("useCustomColorForCreationDates", false);
        color("dueTodayColor", QuoColor::redColor());
        color("overdueColor", QuoColor::purpleColor());
        color("projectColor", QuoColor::darkGrayColor());
        color("contextColor", QuoColor::darkGrayColor());
        color("tagColor", QuoColor::darkGrayColor());
        color("dueDateColor", QuoColor::darkGrayColor());
        color("thresholdDateColor", QuoColor::darkGrayColor());
        color("creationDateColor", QuoColor::darkGrayColor());
        flag("escapeKeyCancelsAllTextChanges", false);
        flag("openDefaultTodoFileOnStartup", false);
        add(QStringLiteral("defaultTodoFilePath"), T::Text, QString(), true);
        flag("showStatusBar", true);
        add(QStringLiteral("statusBarFormat"), T::Text, QuoDefaultsTable::defaultStatusBarFormat(), true);
        add(QStringLiteral("levelsOfUndo"), T::Integer, qint64(0), true);
        flag("allowUndoOfArchiveCommand", true);
        flag("hideFutureTasks", false);
        flag("closingLastWindowClosesApplication", false);
        flag("hideHiddenTasks", false);
        // The history of versions of each list: how many days back, and how large at most.
        add(QStringLiteral("historyKeepDays"), T::Integer, qint64(90), true);
        add(QStringLiteral("historyMaxMegabytes"), T::Integer, qint64(100), true);
        // Desktop reminders of due tasks: at start, at the day's change and at this time.
        flag("remindersEnabled", true);
        add(QStringLiteral("reminderTimeOfDay"), T::Text, QStringLiteral("09:00"), true);
        return t;
    }();
    return t;
}

} // namespace

const QList<QuoDefaultEntry> &QuoDefaultsTable::entries()
{
    return table().entries;
}

const QuoDefaultEntry *QuoDefaultsTable::entry(const QString &key)
{
    const Table &t = table();
    const auto it = t.index.constFind(key);
    // Indexing through a const list does not detach it, so the pointer leads into the shared
    // table, not into a copy.
    return it == t.index.cend() ? nullptr : &t.entries[*it];
}

const QStringList &QuoDefaultsTable::resetKeys()
{
    return table().resetKeys;
}

QString QuoDefaultsTable::defaultStatusBarFormat()
{
    return QuoDocumentStatusBarText::defaultFormat();
}
