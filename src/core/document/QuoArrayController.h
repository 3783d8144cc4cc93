// SPDX-License-Identifier: MIT
#pragma once
// The list view of a document: its content (the document's task list, shared task objects),
// the arranged objects (the tasks that pass the filter predicate, in the order of the sort
// type) and the selection (a subset of the arranged objects, kept in arranged order).
//
// Content changes made through the controller change the controller's own copy of the list;
// the document reads it back with content(). Additions are appended to the content and to
// the end of the arranged objects (unfiltered and unsorted until the next rearrangeObjects())
// and become the whole selection. Removals take the tasks out of the content, the arranged
// objects and the selection.
//
// The arrangement is the list-view engine's (core/listviews/QuoListViewEngine.h): the content
// is held as a task list whose changes the engine's stages follow, so a rearrangement after an
// edit works on what changed.
//
// Signals: arrangedObjectsChanged(change) after every change of the arranged objects (also a
// re-sort that happens to keep the order), with what happened to the rows; selectionChanged()
// after every change of the selection; contentChanged() after every change of the content.

#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoArrangedChange.h"
#include "core/listviews/QuoListViewEngine.h"
#include "core/listviews/QuoSortType.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/model/QuoTask.h"
#include "core/model/QuoTaskList.h"

#include <QList>
#include <QObject>

#include <memory>

class QuoArrayController : public QObject {
    Q_OBJECT
public:
    explicit QuoArrayController(QObject *parent = nullptr);
    ~QuoArrayController() override;

    // Replaces the content and rearranges; the selection keeps the tasks still arranged.
    void setContent(const QList<QuoTaskPtr> &tasks);
    const QList<QuoTaskPtr> &content() const { return m_content; }

    const QList<QuoTaskPtr> &arrangedObjects() const { return m_arranged; }
    QList<QuoTaskPtr> selectedObjects() const;
    QList<qsizetype> selectionIndexes() const { return m_selection; }
    // Indexes outside the arranged objects are ignored; returns whether the selection changed.
    bool setSelectionIndexes(const QList<qsizetype> &indexes);
    // Selects those of the given task objects that are arranged (by identity).
    bool setSelectedObjects(const QList<QuoTaskPtr> &tasks);

    void addObject(const QuoTaskPtr &task);
    void addObjects(const QList<QuoTaskPtr> &tasks);
    // Removes every task equal to one of the given ones (same rawText and taskId).
    void removeObject(const QuoTask &equalTo);
    void removeObjects(const QList<QuoTask> &equalTo);
    // Removes the task objects at those arranged indexes (out-of-range indexes are ignored).
    void removeObjectsAtArrangedObjectIndexes(const QList<qsizetype> &indexes);

    // Re-filters and re-sorts the content; the selection keeps the task objects still arranged.
    // The content's tasks may have been edited in place since the last one.
    void rearrangeObjects();

    // Null = no filter. Rearranges.
    void setFilterPredicate(std::shared_ptr<const QuoPredicate> predicate);
    const std::shared_ptr<const QuoPredicate> &filterPredicate() const { return m_filter; }
    // A value that names no type orders like File. Rearranges.
    void setSortType(QuoSortType sortType);
    // Both at once, with one rearrangement.
    void setFilterPredicateAndSortType(std::shared_ptr<const QuoPredicate> predicate, QuoSortType sortType);
    // The type the arranged objects are ordered by (always a known one).
    QuoSortType sortType() const { return m_sortType; }

    // The metadata of the content and of the arranged objects, as counted at the last
    // rearrangement (each equal to a fresh count of them then); null when the content or the
    // arranged objects changed through the controller since.
    const QuoTasklistMetadata *contentMetadata() const;
    const QuoTasklistMetadata *arrangedObjectsMetadata() const;

signals:
    void arrangedObjectsChanged(const QuoArrangedChange &change);
    void selectionChanged();
    void contentChanged();

private:
    void arrange();
    // Hands the changes of the content since the last arrangement to the task list the engine
    // follows: slots whose task object or line changed, and tasks that came or went.
    void syncTaskList();
    void appendToContent(const QList<QuoTaskPtr> &tasks);
    void removeIdentities(const QSet<const QuoTask *> &gone);
    bool setSelectionInternal(QList<qsizetype> indexes);
    // The arranged indexes of those task objects (by identity), ascending.
    QList<qsizetype> arrangedIndexesOf(const QList<QuoTaskPtr> &tasks) const;

    QList<QuoTaskPtr> m_content;
    QuoTaskList m_taskList;
    // Per slot of m_taskList, the line and task id its task had when it was handed over.
    std::vector<QString> m_knownLines;
    std::vector<quint64> m_knownIds;
    QuoListViewEngine m_engine;
    // The arranged objects differ from the engine's arrangement (tasks added or removed
    // through the controller since the last rearrangement).
    bool m_diverged = false;
    QList<QuoTaskPtr> m_arranged;
    QList<qsizetype> m_selection;   // ascending arranged indexes
    std::shared_ptr<const QuoPredicate> m_filter;
    QuoSortType m_sortType = QuoSortType::File;
};
