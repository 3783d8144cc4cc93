// SPDX-License-Identifier: MIT
// The document's list-view operations: sorting, the active filter and its observations, the
// metadata of all and of the shown tasks, and the status bar text.
#include "core/document/QuoDocument.h"

#include "core/document/QuoArrayController.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoTaskFiltering.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/settings/QuoSettings.h"

namespace {

const QString kSortTypeKey = QStringLiteral("taskListSortType");
const QString kFilterPredicatePrefix = QStringLiteral("filterPredicate");

} // namespace

// ----- Sorting -----------------------------------------------------------------------------

void QuoDocument::sortTaskList(QuoSortType sortType)
{
    // The controller, the document's active sort type and the stored setting all receive the same
    // value here. The recount comes last because the shown-task counts may be taken from what the
    // controller arranged.
    m_arrayController->setSortType(sortType);
    setActiveSortType(sortType);
    m_settings.setInteger(QuoSortTypes::number(sortType), kSortTypeKey);
    // A failed write stays pending and is tried again at the next change or at exit.
    QString error;
    if (!m_settings.sync(&error))
        m_settings.reportProblem(error);
    updateTaskListMetadata();
}

// ----- Filtering ---------------------------------------------------------------------------

std::shared_ptr<const QuoPredicate> QuoDocument::combineFilterPresetPredicate(
    const std::shared_ptr<const QuoPredicate> &presetPredicate,
    const std::shared_ptr<const QuoPredicate> &searchFilterPredicate)
{
    // With both given, a task has to pass the preset and the search; with one, that one is
    // returned as it is; with neither, the result is null.
    if (presetPredicate && searchFilterPredicate)
        return QuoPredicate::allOf({presetPredicate, searchFilterPredicate});
    return presetPredicate ? presetPredicate : searchFilterPredicate;
}

// Switches to a preset without dropping the current search. The combined predicate, search part
// included, is also handed to the stored presets, where applyStoredListViewSettings() reads the
// active predicate from.
void QuoDocument::changeActiveFilterPredicateToPreset(quint64 number)
{
    QuoFilterPredicates presets(m_settings);
    const QuoPredicatePtr preset = presets.getFilterPredicateFromPresetNumber(number);
    const QuoPredicatePtr combined = combineFilterPresetPredicate(preset, m_searchFieldPredicate);
    setActiveFilterPredicate(combined);
    presets.setActiveFilterPredicate(combined);
    presets.setActiveFilterPredicatePresetNumber(number);
    // Has to precede updateStatusBarText(), because statusBarValues() reads this number.
    setActiveFilterPredicateNumber(number);
    recountTaskListMetadata();
    updateStatusBarText();
}

// Keeps the document's copy and the controller's filter in step. Nothing is recounted here, so
// callers refresh the metadata and the status bar themselves.
void QuoDocument::setActiveFilterPredicate(const std::shared_ptr<const QuoPredicate> &predicate)
{
    m_activeFilterPredicate = predicate;
    m_arrayController->setFilterPredicate(predicate);
}

// Until startObservingListViews() has run, the predicate is only stored; after that, each call
// also reapplies the active filter.
void QuoDocument::setSearchFieldPredicate(const std::shared_ptr<const QuoPredicate> &predicate)
{
    m_searchFieldPredicate = predicate;
    if (m_observingListViews)
        observeValueForKeyPath(QStringLiteral("searchFieldPredicate"));
}

void QuoDocument::setSearchText(const QString &text)
{
    setSearchFieldPredicate(QuoTaskFiltering::searchPredicate(text));
}

void QuoDocument::visualRefreshIfFilterChangedAtPreset(qint32 number)
{
    // The sign is tested before the cast: -1 as quint64 would become 18446744073709551615 instead
    // of being rejected.
    if (number >= 0 && quint64(number) == m_activeFilterPredicateNumber)
        visualRefreshOnly();
}

// Maps a key to its reaction; unknown keys are ignored. It is reached from the controller's
// selection signal, from changed settings and directly from setSearchFieldPredicate().
void QuoDocument::observeValueForKeyPath(const QString &keyPath)
{
    if (keyPath == u"selection") {
        updateStatusBarText();
    } else if (keyPath == u"searchFieldPredicate") {
        reapplyActiveFilterPredicate();
    } else if (keyPath == u"levelsOfUndo") {
        const qint64 levels = m_settings.integerForKey(keyPath);
        // Clamped while still 64 bits wide, so that a huge stored value cannot wrap in the cast to
        // int: -5 gives 0 and 4294967296 gives 1000000.
        m_undoManager->setLevelsOfUndo(levels < 0 ? 0 : levels > 1000000 ? 1000000 : int(levels));
    } else if (keyPath.size() == kFilterPredicatePrefix.size() + 1 && keyPath.startsWith(kFilterPredicatePrefix)) {
        const QChar digit = keyPath.back();
        if (digit >= u'1' && digit <= u'9')
            visualRefreshIfFilterChangedAtPreset(digit.unicode() - u'0');
    }
}

void QuoDocument::startObservingListViews()
{
    // A second call would connect the signals again, and every change would then be handled twice.
    if (m_observingListViews)
        return;
    m_observingListViews = true;
    connect(m_arrayController, &QuoArrayController::selectionChanged, this,
            [this] { observeValueForKeyPath(QStringLiteral("selection")); });
    // levelsOfUndo is followed by the document from its creation on.
    connect(&m_settings, &QuoSettings::valueChanged, this, [this](const QString &key) {
        // Only a coarse test by prefix; observeValueForKeyPath() decides whether the key names a
        // numbered preset.
        if (key.startsWith(kFilterPredicatePrefix))
            observeValueForKeyPath(key);
    });
}

void QuoDocument::applyStoredListViewSettings()
{
    const QuoSortType sortType = QuoSortTypes::fromStored(m_settings.integerForKey(kSortTypeKey));
    setActiveSortType(sortType);
    sortTaskList(sortType);
    // Set after sorting, so the counts sortTaskList() has just taken do not reflect this filter
    // yet; the update below takes them again.
    setActiveFilterPredicate(QuoFilterPredicates(m_settings).activeFilterPredicate());
    updateTaskListMetadata();
}

// ----- Metadata and status bar -------------------------------------------------------------

const QuoTasklistMetadata &QuoDocument::tasklistMetadata() const
{
    // Created on first use, so the reference can be returned even before any count. Later recounts
    // assign into this same object, which keeps references and pointers to it current.
    if (!m_tasklistMetadata)
        m_tasklistMetadata = std::make_shared<QuoTasklistMetadata>();
    return *m_tasklistMetadata;
}

const QuoTasklistMetadata &QuoDocument::filteredTasklistMetadata() const
{
    if (!m_filteredTasklistMetadata)
        m_filteredTasklistMetadata = std::make_shared<QuoTasklistMetadata>();
    return *m_filteredTasklistMetadata;
}

void QuoDocument::updateTaskListMetadata()
{
    recountTaskListMetadata();
    updateStatusBarText();
}

void QuoDocument::recountTaskListMetadata()
{
    // Called for their side effect: both objects must exist before the pointers are dereferenced
    // below.
    tasklistMetadata();
    filteredTasklistMetadata();
    // The background arrangement counts; its counts are taken when it is adopted.
    if (isArranging())
        return;
    // The list view counts all tasks and the shown ones as it arranges them (equal to a fresh
    // count);
    // after tasks were added or removed through it, until it arranges again, they are counted here.
    const QuoTasklistMetadata *all = m_arrayController->contentMetadata();
    if (all)
        *m_tasklistMetadata = *all;
    else
        m_tasklistMetadata->updateMetadataFromTaskArray(taskList());
    // The same choice for the shown tasks: the controller's own counts when it has them, otherwise
    // a count over its arranged objects.
    if (const QuoTasklistMetadata *counted = m_arrayController->arrangedObjectsMetadata())
        *m_filteredTasklistMetadata = *counted;
    else
        m_filteredTasklistMetadata->updateMetadataFromTaskArray(m_arrayController->arrangedObjects());
}

// Without `now`, a call during an action only marks the text as pending, so one action with many
// changes need not build it repeatedly. With `now`, it is built at once.
void QuoDocument::updateStatusBarText(bool now)
{
    if (!now && isInAction()) {
        m_pending.statusBarText = true;
        return;
    }
    const QString format = m_settings.stringForKey(QStringLiteral("statusBarFormat"));
    // While arranging, recountTaskListMetadata() returns early and leaves the old counts in place,
    // so a placeholder is shown instead of numbers that no longer fit.
    const QString text = isArranging()
        ? tr("Counting…")
        : QuoDocumentStatusBarText(statusBarValues(), format, m_settings).statusBarText();
    // Listeners are told only of a real change of text.
    if (text == m_statusBarText)
        return;
    m_statusBarText = text;
    emit statusBarTextChanged(m_statusBarText);
}

QuoStatusBarValues QuoDocument::statusBarValues() const
{
    QuoStatusBarValues v;
    // Pointers to the document's own metadata, not copies: the values follow later recounts and
    // must not outlive those objects.
    v.allTasks = &tasklistMetadata();
    v.shownTasks = &filteredTasklistMetadata();
    v.filterPreset = activeFilterPredicateNumber();
    v.sortType = activeSortType();
    v.selected = m_arrayController->selectionIndexes().size();
    return v;
}

// Explains why the list is empty, the first matching reason winning: no tasks at all, a preset
// still without rules, then search, filter or both. The hint is empty as soon as one task is
// shown.
QString QuoDocument::emptyListHint() const
{
    if (m_arrayController->arrangedObjectCount() > 0)
        return QString();
    if (taskList().isEmpty())
        return tr("No tasks yet. Type one in the field above and press Return.");
    // With list views disabled the preset counts as 0, which rules out the preset message and
    // leaves only the two hide settings as a filter.
    const quint64 preset = m_listViewsEnabled ? m_activeFilterPredicateNumber : 0;
    if (const std::optional<QString> key = QuoFilterPredicates::keyFromPresetNumber(preset);
        key && preset >= 1 && preset <= 9
        && m_settings.stringForKey(*key) == QuoFilterPredicates::defaultFilterPredicateData())
        return tr("Filter Preset %1 has no rules yet. Filter ▸ Edit Filters… sets them.").arg(preset);
    const bool searching = m_searchFieldPredicate != nullptr;
    const QuoFilterPredicates presets(m_settings);
    // The hide settings can empty the list even without a preset, so they count as filtering too.
    const bool filtering = preset != 0 || presets.hideFutureTasks() || presets.hideHiddenTasks();
    const qsizetype count = taskList().size();
    // The sentence is built in two parts: 12 tasks and a search give "All 12 tasks are hidden by
    // the search."
    const QString tasks = count == 1 ? tr("The one task is") : tr("All %1 tasks are").arg(count);
    if (searching && filtering)
        return tr("%1 hidden by the filter or the search.").arg(tasks);
    if (searching)
        return tr("%1 hidden by the search.").arg(tasks);
    return tr("%1 hidden by the filter.").arg(tasks);
}
