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
// Signals: arrangedObjectsChanged() after every change of the arranged objects (including a
// re-sort that happens to keep the order); selectionChanged() after every change of the
// selection; contentChanged() after every change of the content.

#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoTaskSorting.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/model/QuoTask.h"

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
    void rearrangeObjects();

    // Null = no filter. Rearranges.
    void setFilterPredicate(std::shared_ptr<const QuoPredicate> predicate);
    const std::shared_ptr<const QuoPredicate> &filterPredicate() const { return m_filter; }
    // A type above 8 orders like 0. Rearranges.
    void setSortType(int sortType);
    // Both at once, with one rearrangement.
    void setFilterPredicateAndSortType(std::shared_ptr<const QuoPredicate> predicate, int sortType);
    quint64 sortType() const { return m_sortType; }

    // Views of the raw texts of the content at the last rearrangement, parallel to content(),
    // made when asked for; empty when the content changed through the controller since then.
    // Valid only until a task's text changes: read them at once.
    QList<QStringView> contentTextsAtLastArrangement() const;

    // While on, each rearrangement also counts the metadata of the arranged objects: in the
    // filtering pass when the filter, the sort type or the
    // content list changed, else by recounting only the tasks whose line changed or that came
    // or left (the result equals a fresh count). arrangedObjectsMetadata() is that count, or
    // null when it is off or the arranged objects changed through the controller since then.
    void setCountsArrangedObjects(bool counts);
    const QuoTasklistMetadata *arrangedObjectsMetadata() const;

signals:
    void arrangedObjectsChanged();
    void selectionChanged();
    void contentChanged();

private:
    void arrange();
    void appendToContent(const QList<QuoTaskPtr> &tasks);
    void removeIdentities(const QSet<const QuoTask *> &gone);
    bool setSelectionInternal(QList<qsizetype> indexes);

    QList<QuoTaskPtr> m_content;
    bool m_contentTextsKnown = false;   // the sorter's lines are the content's, by position
    bool m_countsArranged = false;
    bool m_arrangedMetadataValid = false;
    std::shared_ptr<QuoTasklistMetadata> m_arrangedMetadata;
    // The words of the content's tasks by content position, for counting the arranged ones.
    QuoTasklistMetadata::WordCache m_wordCache;
    // What the arranged metadata counted, per content position (valid while m_trackValid):
    // whether the task was arranged, and its due state then.
    bool m_trackValid = false;
    QList<QuoTaskPtr> m_trackContent;
    const QuoPredicate *m_trackFilter = nullptr;
    std::shared_ptr<const QuoPredicate> m_trackFilterRef;
    quint64 m_trackSortType = 0;
    std::vector<quint8> m_trackPasses;
    std::vector<quint8> m_trackDue;
    bool updateArrangedMetadataIncrementally();
    QList<QuoTaskPtr> m_arranged;
    QList<qsizetype> m_selection;   // ascending arranged indexes
    std::shared_ptr<const QuoPredicate> m_filter;
    quint64 m_sortType = 0;
    QuoTaskSorter m_sorter;
};
