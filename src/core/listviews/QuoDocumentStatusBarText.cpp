// SPDX-License-Identifier: MIT
#include "core/listviews/QuoDocumentStatusBarText.h"

#include "core/listviews/QuoTasklistMetadata.h"
#include "core/listviews/QuoTaskSorting.h"
#include "core/settings/QuoSettings.h"

#include <QCoreApplication>

#include <iterator>

// Turns a format string into status bar text by replacing the tags it holds with current values.
// The tag list fixes an order that the value list and the translatable names both follow, so a
// tag, its value and its display name are joined by position alone. A call to statusBarText() asks
// documentMetadata() for the pairs of tag and value, which in turn reads the counts, the sort type
// and the two settings, and then substitutes them one after another in a copy of the format. The
// object holds the settings by reference and the metadata by pointer, while the format is its own
// copy.
QuoDocumentStatusBarText::QuoDocumentStatusBarText(const QuoStatusBarValues &values, const QString &format,
                                                   const QuoSettings &settings)
    : m_values(values), m_settings(settings), m_format(format)
{
}

// The order here is a contract: documentMetadata() and tagDisplayName() index their own lists with
// positions from this one. A tag added, removed or moved must be changed at the same place in all
// three. For example, "{Shown Tasks}" is at index 10 and "{Selected}" at 23 in each.
const QStringList &QuoDocumentStatusBarText::availableTags()
{
    // Built once, at the first call, so the returned reference stays valid for later callers.
    static const QStringList tags = {
        QStringLiteral("{All Tasks}"), QStringLiteral("{All Completed}"), QStringLiteral("{All Incomplete}"),
        QStringLiteral("{All Due Today}"), QStringLiteral("{All Overdue}"), QStringLiteral("{All Not Due}"),
        QStringLiteral("{All No Due Date}"), QStringLiteral("{All Priorities}"), QStringLiteral("{All Projects}"),
        QStringLiteral("{All Contexts}"), QStringLiteral("{Shown Tasks}"), QStringLiteral("{Shown Completed}"),
        QStringLiteral("{Shown Incomplete}"), QStringLiteral("{Shown Due Today}"), QStringLiteral("{Shown Overdue}"),
        QStringLiteral("{Shown Not Due}"), QStringLiteral("{Shown No Due Date}"), QStringLiteral("{Shown Priorities}"),
        QStringLiteral("{Shown Projects}"), QStringLiteral("{Shown Contexts}"), QStringLiteral("{Filter Preset}"),
        QStringLiteral("{Sort Preset}"), QStringLiteral("{Sort Name}"), QStringLiteral("{Selected}"),
        QStringLiteral("{Hide Future Tasks}"), QStringLiteral("{Hide Hidden Tasks}"),
    };
    return tags;
}

// Looked up at each call rather than kept in a static, so the result follows the translation
// installed at that time.
QString QuoDocumentStatusBarText::defaultFormat()
{
    //: The words around the tags are translated; the {…} tags stay as they are.
    return QCoreApplication::translate(
        "QuoDocumentStatusBarText",
        "Filter #: {Filter Preset} | Sort: {Sort Name} | Tasks: {Shown Tasks} of {All Tasks} | "
        "Incomplete: {Shown Incomplete} | Due Today: {Shown Due Today} | "
        "Overdue: {Shown Overdue} | Hide Future Tasks: {Hide Future Tasks}");
}

QString QuoDocumentStatusBarText::sortName(QuoSortType sortType)
{
    return QuoTaskSorting::localizedSortTypeName(sortType);
}

// Finds the tag's position in availableTags() and translates the name at the same position. The
// lookup is case-sensitive, unlike the replacement in statusBarText().
QString QuoDocumentStatusBarText::tagDisplayName(const QString &tag)
{
    // The tag with its meaning in the user's language; the tag itself is
    // what a format holds, in every language.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Tasks}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Completed}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Incomplete}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Due Today}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Overdue}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Not Due}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All No Due Date}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Priorities}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Projects}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{All Contexts}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Tasks}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Completed}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Incomplete}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Due Today}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Overdue}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Not Due}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown No Due Date}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Priorities}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Projects}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Shown Contexts}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Filter Preset}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Sort Preset}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Sort Name}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Selected}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Hide Future Tasks}"),
        QT_TRANSLATE_NOOP("QuoDocumentStatusBarText", "{Hide Hidden Tasks}"),
    };
    // Stops the build when the number of names changes, but checks neither their order nor the
    // length of availableTags().
    static_assert(std::size(names) == 26);
    const qsizetype index = availableTags().indexOf(tag);
    // A text that is not a listed tag has index -1 and comes back unchanged.
    if (index < 0 || index >= qsizetype(std::size(names)))
        return tag;
    // The literals above are only marked for translation; the actual lookup happens here, with the
    // same context, and yields the English text when there is no translation.
    return QCoreApplication::translate("QuoDocumentStatusBarText", names[index]);
}

static QString yesNo(bool on)
{
    return on ? QCoreApplication::translate("QuoDocumentStatusBarText", "Yes")
              : QCoreApplication::translate("QuoDocumentStatusBarText", "No");
}

QString QuoDocumentStatusBarText::hideFutureTasks() const
{
    return yesNo(m_settings.boolForKey(QStringLiteral("hideFutureTasks")));
}

QString QuoDocumentStatusBarText::hideHiddenTasks() const
{
    return yesNo(m_settings.boolForKey(QStringLiteral("hideHiddenTasks")));
}

// Computes all the values at each call, whichever tags the format uses.
QList<std::pair<QString, QVariant>> QuoDocumentStatusBarText::documentMetadata() const
{
    const QuoStatusBarValues &v = m_values;
    // Stands in for a missing metadata object, so a null pointer in the values gives the counts of
    // a default-constructed one.
    static const QuoTasklistMetadata empty;
    const QuoTasklistMetadata &all = v.allTasks ? *v.allTasks : empty;
    const QuoTasklistMetadata &shown = v.shownTasks ? *v.shownTasks : empty;
    const QStringList &tags = availableTags();
    // Must follow the order of availableTags() and be at least as long, since the loop below reads
    // vals[i] for each tag. The sort type appears twice: as a number for "{Sort Preset}" at index
    // 21 and as a localized name for "{Sort Name}" at 22.
    const QList<QVariant> vals = {
        all.allTaskCount(), all.completedTaskCount(), all.incompleteTaskCount(), all.dueTodayTaskCount(),
        all.overdueTaskCount(), all.notDueTaskCount(), all.noDueDateTaskCount(), all.prioritiesCount(),
        all.projectsCount(), all.contextsCount(),
        shown.allTaskCount(), shown.completedTaskCount(), shown.incompleteTaskCount(), shown.dueTodayTaskCount(),
        shown.overdueTaskCount(), shown.notDueTaskCount(), shown.noDueDateTaskCount(), shown.prioritiesCount(),
        shown.projectsCount(), shown.contextsCount(),
        QVariant::fromValue(v.filterPreset), QVariant::fromValue(QuoSortTypes::number(v.sortType)), sortName(v.sortType),
        QVariant::fromValue(v.selected), hideFutureTasks(), hideHiddenTasks(),
    };
    QList<std::pair<QString, QVariant>> map;
    map.reserve(tags.size());
    for (qsizetype i = 0; i < tags.size(); ++i)
        map.append({tags[i], vals[i]});
    return map;
}

// With 10 tasks of which 3 are shown, "{shown tasks} of {All Tasks}" first becomes "{shown tasks}
// of 10", then "3 of 10", as tags are replaced in list order and not in the order of the format.
QString QuoDocumentStatusBarText::statusBarText() const
{
    QString text = m_format;
    // Without a brace there can be no tag, so no value is computed.
    if (!text.contains(QLatin1Char('{')))
        return text;
    // The closing brace is part of each tag, so no tag matches inside a longer one. Every
    // occurrence of a tag is replaced, and a value is made into text only when its tag is present.
    for (const auto &[tag, value] : documentMetadata()) {
        if (text.contains(tag, Qt::CaseInsensitive))
            text.replace(tag, value.toString(), Qt::CaseInsensitive);
    }
    return text;
}
