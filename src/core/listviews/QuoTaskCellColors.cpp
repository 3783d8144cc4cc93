#include "listviews/QuoTaskCellColors.h"

#include "app/QuoUserDefaults.h"

namespace {

QuoColor chosenColor(const QuoUserDefaults &settings, const QString &switchKey,
                     const QString &colorKey, const QuoColor &builtIn)
{
    if (!settings.boolForKey(switchKey))
        return builtIn;
    return settings.colorForKey(colorKey).value_or(builtIn);
}

} // namespace

QuoDisplayColors QuoTaskCellColors::displayColors(const QuoUserDefaults &s)
{
    const QuoColor darkGray = QuoColor::darkGrayColor();
    QuoDisplayColors colors;
    colors.completedColor = QuoColor::lightGrayColor();
    colors.dueTodayColor = chosenColor(s, QStringLiteral("useCustomColorForDueTodayTasks"),
                                       QStringLiteral("dueTodayColor"), QuoColor::redColor());
    colors.overdueColor = chosenColor(s, QStringLiteral("useCustomColorForOverdueTasks"),
                                      QStringLiteral("overdueColor"), QuoColor::purpleColor());
    colors.projectColor = chosenColor(s, QStringLiteral("useCustomColorForProjects"),
                                      QStringLiteral("projectColor"), darkGray);
    colors.contextColor = chosenColor(s, QStringLiteral("useCustomColorForContexts"),
                                      QStringLiteral("contextColor"), darkGray);
    colors.tagColor = chosenColor(s, QStringLiteral("useCustomColorForTags"),
                                  QStringLiteral("tagColor"), darkGray);
    colors.dueDateColor = chosenColor(s, QStringLiteral("useCustomColorForDueDates"),
                                      QStringLiteral("dueDateColor"), darkGray);
    colors.thresholdDateColor = chosenColor(s, QStringLiteral("useCustomColorForThresholdDates"),
                                            QStringLiteral("thresholdDateColor"), darkGray);
    colors.creationDateColor = chosenColor(s, QStringLiteral("useCustomColorForCreationDates"),
                                           QStringLiteral("creationDateColor"), darkGray);
    return colors;
}

QuoDisplayColors QuoTaskCellColors::displayColorsFromSettings()
{
    return displayColors(QuoUserDefaults::standard());
}
