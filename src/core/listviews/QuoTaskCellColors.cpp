// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTaskCellColors.h"

#include "core/settings/QuoSettings.h"

namespace {

// Works out the colours of a task's display text from the settings and the palette.
// displayColors() answers from its last result on the same thread and calls readDisplayColors()
// only when the settings object, its revision or a palette colour differs. readDisplayColors()
// starts from builtInColors() and passes colours through chosenColor(), where a stored colour
// replaces the built-in one if its switch is on. The contrast adjustment happens in
// builtInColors() alone, so a stored colour is passed on as it is.
QuoColor chosenColor(const QuoSettings &settings, const QString &switchKey,
                     const QString &colorKey, const QuoColor &builtIn)
{
    // With the switch off a stored colour is ignored, not removed, so it applies again once the
    // switch is back on.
    if (!settings.boolForKey(switchKey))
        return builtIn;
    return settings.colorForKey(colorKey).value_or(builtIn);
}

} // namespace

QuoDisplayColors QuoTaskCellColors::builtInColors(const QuoCellPalette &palette)
{
    const bool dark = palette.window.isDark();
    // The light set is the classic one; the dark set keeps each hue but lifts
    // it so that it reads on a dark background.
    const QuoColor completed = dark ? QuoColor{140, 140, 140, 255} : QuoColor::lightGrayColor();
    const QuoColor dueToday = dark ? QuoColor{255, 110, 110, 255} : QuoColor::redColor();
    const QuoColor overdue = dark ? QuoColor{220, 140, 255, 255} : QuoColor::purpleColor();
    const QuoColor metadata = dark ? QuoColor::lightGrayColor() : QuoColor::darkGrayColor();
    // Contrast is measured against the base, although the window chose the set, so a result may
    // differ from the colours listed above.
    auto readable = [&](const QuoColor &c) { return c.readableOn(palette.base, minimumContrast); };
    QuoDisplayColors colors;
    colors.completedColor = readable(completed);
    colors.dueTodayColor = readable(dueToday);
    colors.overdueColor = readable(overdue);
    // These six share one grey and differ from each other only where a setting replaces one.
    colors.projectColor = colors.contextColor = colors.tagColor = colors.dueDateColor =
        colors.thresholdDateColor = colors.creationDateColor = readable(metadata);
    return colors;
}

QuoDisplayColors QuoTaskCellColors::displayColors(const QuoSettings &s,
                                                  const QuoCellPalette &palette)
{
    // Every painted row asks; the answer is kept until the settings or the palette change.
    struct Remembered {
        quint64 identity = 0;
        quint64 revision = 0;
        QuoCellPalette palette;
        QuoDisplayColors colors;
    };
    // One result per thread, so no lock is needed; calls that alternate between two palettes
    // recompute every time.
    thread_local Remembered remembered;
    // Taken before the colours are read: if a setting changes meanwhile, the result is kept under
    // the older revision and the next call reads again.
    const quint64 revision = s.revision();
    // The identity is compared too, because two settings objects can both be at, say, revision 3
    // with different colours.
    if (remembered.identity == s.identity() && remembered.revision == revision
        && remembered.palette.window == palette.window && remembered.palette.base == palette.base)
        return remembered.colors;
    remembered = {s.identity(), revision, palette, readDisplayColors(s, palette)};
    return remembered.colors;
}

QuoDisplayColors QuoTaskCellColors::readDisplayColors(const QuoSettings &s,
                                                      const QuoCellPalette &palette)
{
    const QuoDisplayColors builtIn = builtInColors(palette);
    // Copying the whole set gives completedColor its value, as no switch below covers it.
    QuoDisplayColors colors = builtIn;
    colors.dueTodayColor = chosenColor(s, QStringLiteral("useCustomColorForDueTodayTasks"),
                                       QStringLiteral("dueTodayColor"), builtIn.dueTodayColor);
    colors.overdueColor = chosenColor(s, QStringLiteral("useCustomColorForOverdueTasks"),
                                      QStringLiteral("overdueColor"), builtIn.overdueColor);
    colors.projectColor = chosenColor(s, QStringLiteral("useCustomColorForProjects"),
                                      QStringLiteral("projectColor"), builtIn.projectColor);
    colors.contextColor = chosenColor(s, QStringLiteral("useCustomColorForContexts"),
                                      QStringLiteral("contextColor"), builtIn.contextColor);
    colors.tagColor = chosenColor(s, QStringLiteral("useCustomColorForTags"),
                                  QStringLiteral("tagColor"), builtIn.tagColor);
    colors.dueDateColor = chosenColor(s, QStringLiteral("useCustomColorForDueDates"),
                                      QStringLiteral("dueDateColor"), builtIn.dueDateColor);
    colors.thresholdDateColor = chosenColor(s, QStringLiteral("useCustomColorForThresholdDates"),
                                            QStringLiteral("thresholdDateColor"),
                                            builtIn.thresholdDateColor);
    colors.creationDateColor = chosenColor(s, QStringLiteral("useCustomColorForCreationDates"),
                                           QStringLiteral("creationDateColor"),
                                           builtIn.creationDateColor);
    return colors;
}
