// SPDX-License-Identifier: MIT
// The view options of quo-cli's listings and status, arranged by the list-view engine.

#include "cli/CliView.h"

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoListViewEngine.h"
#include "core/listviews/QuoTaskFiltering.h"
#include "core/listviews/QuoTaskSorting.h"

namespace {

// These names keep their leading dashes because main stores option values under "--" plus the
// option name; a lookup without the dashes would find nothing.
const QString kSort = QStringLiteral("--sort");
const QString kPreset = QStringLiteral("--preset");
const QString kSearch = QStringLiteral("--search");

} // namespace

// parseTaskNumber has already refused signs and non-digits, so only the upper bound is left to
// test: "9" gives 9, while "10" and "+1" give nothing.
std::optional<quint64> quoCliPresetFromText(const QString &text)
{
    const std::optional<quint64> n = QuoCli::parseTaskNumber(text);
    if (!n || *n > 9)
        return std::nullopt;
    return n;
}

// An option that is absent from the map is skipped, so an empty map passes. The sort type is
// tested before the preset, and *error is written only when the result is false.
bool quoCliCheckViewOptions(const QMap<QString, QString> &values, QString *error)
{
    if (values.contains(kSort) && !QuoTaskSorting::sortTypeFromText(values.value(kSort))) {
        *error = QuoCliText::tr("unknown sort type \"%1\" (0 to 8, or File, Priority, Project, Context, Due Date, "
                                "Creation Date, Completion Date, Threshold Date, Alphabetical)")
                     .arg(values.value(kSort));
        return false;
    }
    if (values.contains(kPreset) && !quoCliPresetFromText(values.value(kPreset))) {
        *error = QuoCliText::tr("the filter preset must be a number from 0 to 9, not \"%1\"").arg(values.value(kPreset));
        return false;
    }
    return true;
}

QuoCliView quoCliViewFor(QuoSettings &settings, const QMap<QString, QString> &values, const QuoPredicatePtr &terms)
{
    QuoCliView view;
    if (values.contains(kSort)) {
        view.sortType = QuoTaskSorting::sortTypeFromText(values.value(kSort)).value_or(QuoSortType::File);
    } else {
        view.sortType =
            QuoSortTypes::fromStored(settings.integerForKey(QStringLiteral("taskListSortType")));
    }
    // Without --preset the view uses preset 0, whatever the settings hold.
    view.preset = values.contains(kPreset) ? quoCliPresetFromText(values.value(kPreset)).value_or(0) : 0;
    // The search predicate may be null, so allOf is built only when there are both a search and
    // terms; with one of them, that one is used as it is.
    QuoPredicatePtr search = QuoTaskFiltering::searchPredicate(values.value(kSearch));
    if (terms)
        search = search ? QuoPredicate::allOf({search, terms}) : terms;
    view.predicate = QuoDocument::combineFilterPresetPredicate(
        QuoFilterPredicates(settings).getFilterPredicateFromPresetNumber(view.preset), search);
    return view;
}

std::vector<quint32> quoCliShownRows(QuoSettings &settings, const QList<QuoTaskPtr> &tasks,
                                     const QMap<QString, QString> &values, const QuoPredicatePtr &terms,
                                     std::optional<QuoSortType> sortType)
{
    // A given sortType replaces only the order; the preset, the search and the terms still decide
    // which tasks are shown.
    const QuoCliView view = quoCliViewFor(settings, values, terms);
    return QuoListViewEngine::arrangeOnceRows(tasks, view.predicate, sortType.value_or(view.sortType));
}
