// SPDX-License-Identifier: MIT
// quo-cli stats: the numbers of the editor's statistics window, as text or as one JSON object.

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/model/QuoDateUtility.h"
#include "core/stats/QuoStatisticsArchive.h"
#include "core/stats/QuoTaskStatistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// Turns the counts of a task list and its archive into one report on context.out. quoCliStats
// settles the day and the start of the week, reads the list and the archive, and has
// QuoTaskStatistics::compute join them into one result. json() and text() only lay out that result
// and do no counting of their own, so both forms give the same numbers. Messages go to
// context.err, which keeps the output fit for a parser.
void write(const QuoCliContext &context, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), context.out);
}

// A date the utility cannot convert becomes an empty string, so the report goes on without it.
QString dateText(const QDate &date)
{
    return QuoDateUtility::convertDateToString(date).value_or(QString());
}

// u'~' marks tasks without a priority. json() tests for it as well, because it writes null there
// and not an empty string.
QString priorityName(char16_t priority)
{
    return priority == u'~' ? QString() : QString(QChar(priority));
}

QByteArray json(const QuoTaskStatistics &s, const QString &archivePath)
{
    // Indexed by Qt::DayOfWeek, where Monday is 1 and Sunday is 7; the empty entry fills index 0.
    // The words are fixed English, unlike the locale's day name in text(), so a script reads the
    // same values under any locale.
    static const char *const dayNames[] = {"", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    QJsonArray weeks;
    for (const QuoWeekCounts &w : s.weeks)
        weeks.append(QJsonObject{{"weekStart", dateText(w.weekStart)},
                                 {"completed", qint64(w.completed)},
                                 {"created", qint64(w.created)}});
    auto named = [](const QList<QuoNamedCount> &counts) {
        QJsonArray out;
        for (const QuoNamedCount &c : counts)
            out.append(QJsonObject{{"name", c.name}, {"count", qint64(c.count)}});
        return out;
    };
    QJsonArray priorities;
    for (const QuoPriorityCount &p : s.priorities)
        priorities.append(QJsonObject{{"priority", p.priority == u'~' ? QJsonValue() : QJsonValue(priorityName(p.priority))},
                                      {"count", qint64(p.count)}});
    // A default QJsonValue is null, so an empty note still leaves its key in the object.
    const QJsonObject archive{{"path", archivePath},
                              {"read", s.archiveRead},
                              {"tasks", qint64(s.archiveTaskCount)},
                              {"note", s.archiveNote.isEmpty() ? QJsonValue() : QJsonValue(s.archiveNote)}};
    // QJsonObject keeps its keys sorted, so the output starts with "archive" whatever the order
    // written here.
    const QJsonObject object{
        {"today", dateText(s.today)},
        {"firstDayOfWeek", QLatin1String(dayNames[int(s.firstDayOfWeek)])},
        {"weeks", weeks},
        {"completedInWeeks", qint64(s.completedInWeeks)},
        {"createdInWeeks", qint64(s.createdInWeeks)},
        {"withoutCreationDate", qint64(s.withoutCreationDate)},
        {"openTasks", qint64(s.openTasks)},
        {"overdue", qint64(s.overdue)},
        {"dueToday", qint64(s.dueToday)},
        {"projects", named(s.projects)},
        {"projectCount", qint64(s.projectCount)},
        {"openWithoutProject", qint64(s.openWithoutProject)},
        {"contexts", named(s.contexts)},
        {"contextCount", qint64(s.contextCount)},
        {"openWithoutContext", qint64(s.openWithoutContext)},
        {"priorities", priorities},
        {"archive", archive},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// "   12 name" lines, the counts right-aligned as `uniq -c` prints them.
QString countLines(const QList<QPair<qsizetype, QString>> &rows)
{
    // The widest count sets the width of the whole block: with 5 and 120 it is 3, so the 5 gets
    // two spaces of padding after the two of the pattern.
    int width = 1;
    for (const auto &row : rows)
        width = std::max(width, int(QString::number(row.first).size()));
    QString out;
    // The name is filled in last, so a "%1" inside a project name is printed as it stands.
    for (const auto &row : rows)
        out += QStringLiteral("  %1 %2\n").arg(row.first, width).arg(row.second);
    return out;
}

QString text(const QuoTaskStatistics &s, const QString &displayPath)
{
    const QLocale locale;
    // A single arg() call fills all three places in one pass; chained calls would replace a "%2"
    // that is part of the path.
    QString out = QuoCliText::tr("Statistics of %1 on %2 (weeks start on %3)\n")
                      .arg(displayPath, dateText(s.today), locale.dayName(int(s.firstDayOfWeek)));
    out += u'\n';

    const QString weekHeader = QuoCliText::tr("week of");
    const QString completedHeader = QuoCliText::tr("completed");
    const QString createdHeader = QuoCliText::tr("created");
    const QString totalLabel = QuoCliText::tr("%1 weeks").arg(s.weeks.size());
    // 10 is the length of a yyyy-MM-dd date.
    const int dateWidth = std::max({int(weekHeader.size()), int(totalLabel.size()), 10});
    // Only the header and the total are measured. A longer weekly count would not be cut, since
    // rightJustified only pads, but it would push its line out of the column.
    const int completedWidth = std::max(int(completedHeader.size()), int(QString::number(s.completedInWeeks).size()));
    const int createdWidth = std::max(int(createdHeader.size()), int(QString::number(s.createdInWeeks).size()));
    auto row = [&](const QString &label, const QString &completed, const QString &created) {
        return label.leftJustified(dateWidth) + QStringLiteral("  ") + completed.rightJustified(completedWidth)
             + QStringLiteral("  ") + created.rightJustified(createdWidth) + u'\n';
    };
    out += row(weekHeader, completedHeader, createdHeader);
    for (const QuoWeekCounts &w : s.weeks)
        out += row(dateText(w.weekStart), QString::number(w.completed), QString::number(w.created));
    out += row(totalLabel, QString::number(s.completedInWeeks), QString::number(s.createdInWeeks));
    if (s.withoutCreationDate > 0)
        out += QuoCliText::tr("tasks without creation date, not counted as created: %1\n").arg(s.withoutCreationDate);
    out += u'\n';

    // The three counts go in as one block so that they share a width.
    out += countLines({{s.openTasks, QuoCliText::tr("open tasks")},
                       {s.overdue, QuoCliText::tr("overdue")},
                       {s.dueToday, QuoCliText::tr("due today")}});

    // The row for tasks without such a word comes last even if its count is the largest, and is
    // left out at zero.
    auto words = [&](const QString &title, const QList<QuoNamedCount> &top, qsizetype without, const QString &none) {
        QList<QPair<qsizetype, QString>> rows;
        for (const QuoNamedCount &c : top)
            rows.append({c.count, c.name});
        if (without > 0)
            rows.append({without, none});
        return u'\n' + title + u'\n' + countLines(rows);
    };
    // The size counts the named rows only; the "(no project)" row is in neither number.
    out += words(QuoCliText::tr("open tasks by project (%1 of %2):").arg(s.projects.size()).arg(s.projectCount),
                 s.projects, s.openWithoutProject, QuoCliText::tr("(no project)"));
    out += words(QuoCliText::tr("open tasks by context (%1 of %2):").arg(s.contexts.size()).arg(s.contextCount),
                 s.contexts, s.openWithoutContext, QuoCliText::tr("(no context)"));

    QList<QPair<qsizetype, QString>> priorities;
    for (const QuoPriorityCount &p : s.priorities)
        priorities.append({p.count, p.priority == u'~' ? QuoCliText::tr("(no priority)")
                                                       : QStringLiteral("(%1)").arg(QChar(p.priority))});
    out += u'\n' + QuoCliText::tr("open tasks by priority:") + u'\n' + countLines(priorities);
    return out;
}

} // namespace

// Returns QuoCliOk once the report is written, a usage error for an argument or an unreadable
// --today, and QuoCliFileError if the list cannot be read.
int quoCliStats(QuoCliContext &context)
{
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("%1 takes no arguments").arg(context.commandName));
    QuoStatisticsOptions options;
    options.today = QuoDateUtility::today();
    if (context.values.contains(QStringLiteral("--today"))) {
        const std::optional<QDate> day = QuoCli::parseDate(context.values.value(QStringLiteral("--today")));
        if (!day)
            return QuoCli::usage(context, QuoCliText::tr("%1: --today %2: not a date (yyyy-MM-dd or a word such as yesterday)")
                                              .arg(context.commandName, context.values.value(QStringLiteral("--today"))));
        options.today = *day;
    }
    // The locale decides where weeks begin, so the same list can give different weekly counts for
    // two users; both reports name the day used.
    options.firstDayOfWeek = QLocale().firstDayOfWeek();

    QList<QuoTaskPtr> &tasks = *new QList<QuoTaskPtr>;   // left for the exit, as ls does
    // The reader has already written its reason to context.err, so only the exit code is left to
    // give.
    if (!QuoCli::readTasksForListing(context, &tasks))
        return QuoCliFileError;
    const QuoArchiveCounts archive = QuoStatisticsArchive::read(context.archivePath);
    const QuoTaskStatistics s = QuoTaskStatistics::compute(tasks, archive, options);
    // A note about the archive does not fail the command: the report still follows. text() does
    // not show the note, so this line is where its reader learns of it.
    if (!s.archiveNote.isEmpty())
        std::fputs(("quo-cli: " + s.archiveNote + u'\n').toUtf8().constData(), context.err);
    if (context.flags.contains(QStringLiteral("--json"))) {
        const QByteArray bytes = json(s, context.archivePath);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), context.out);
    } else {
        write(context, text(s, context.displayPath));
    }
    return QuoCliOk;
}
