// SPDX-License-Identifier: MIT
#pragma once
// The nine orderings of a window's task list (sort types 0 to 8) and a sorter that caches the
// collation keys of its text keys.
//
// Text keys (projects, contexts, rawText) compare by ICU collation of the user's locale at
// secondary strength: case is ignored, accents are not. The sort is stable: tasks that tie on
// every key keep their order in the input.

#include "core/filters/QuoFoldedLines.h"
#include "core/model/QuoTask.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QuoTaskSorting {
public:
    static constexpr quint64 sortTypeCount = 9;
    // "File", "Priority", ..., "Alphabetical"; a type above 8 is named "File", as it orders so.
    static QString sortTypeName(quint64 sortType);
    // The same name in the user's language, as the status bar shows it.
    static QString localizedSortTypeName(quint64 sortType);
    // A number 0 to 8 or a name, compared without case and spaces ("duedate", "Due Date").
    static std::optional<quint64> sortTypeFromText(const QString &text);
};

class QuoTaskSorter {
public:
    QuoTaskSorter();
    ~QuoTaskSorter();
    QuoTaskSorter(const QuoTaskSorter &) = delete;
    QuoTaskSorter &operator=(const QuoTaskSorter &) = delete;

    // Sorts the tasks by the type's keys; a type above 8 sorts like 0. Null entries go last.
    void sort(QList<QuoTaskPtr> &tasks, quint64 sortType);
    // The tasks of `content` for which `filter` holds (all when null), sorted: the same as
    // filtering and then sort().
    // The sorted order of the whole content is kept between calls: called again with the same
    // content list (or one with a few tasks added, removed or changed) and sort type, only the
    // tasks whose line or task id changed are placed again (by binary search, with the same
    // tie-break as the full sort, so the order is the one a full sort gives), and the filter
    // runs over the kept order. A task's sort keys are taken to follow from its line and task
    // id alone (the task sets its derived fields only when its line is set).
    // The filter's conditions (the parts of its all-of nodes) keep their results per position
    // for the next call on the same content: a condition equal to one of the last filter is
    // evaluated only for tasks whose line or task id changed, and a new one that implies an
    // old one (or is implied by it) only where the old result leaves it open
    // (QuoPredicate::implies()).
    // `previous`, when given, is the caller's previous result, handed over to be emptied: its
    // entries are moved into the new result where they fit, which spares touching the task
    // objects (it helps only when the caller held the one reference to that list).
    QList<QuoTaskPtr> filterAndSort(const QList<QuoTaskPtr> &content,
                                    const std::shared_ptr<const class QuoPredicate> &filter, quint64 sortType,
                                    QList<QuoTaskPtr> *previous = nullptr);
    // About the last filterAndSort() that sorted (not a list returned as it was): per content
    // position whether its task passed the filter; whether the content held the same task
    // objects at the same positions as in the call before, and then the positions whose line
    // or task id changed since, ascending, with their lines before.
    const std::vector<quint8> &lastPasses() const { return m_passes; }
    bool lastCallKeptPositions() const { return m_keptPositions; }
    const std::vector<qsizetype> &lastChangedPositions() const { return m_changedPositions; }
    const std::vector<QString> &lastChangedOldLines() const { return m_changedOldLines; }
    // The lines of the content of the last filterAndSort() by position (what its tasks had
    // then), or null when that call returned the list as it was.
    const std::vector<QString> *lastLines() const;
    // <0, 0 or >0 as a orders before, with or after b under the sort type.
    int compare(const QuoTask &a, const QuoTask &b, quint64 sortType);

    // Number of tasks placed into the kept sorted order so far (all of them for a full sort).
    qint64 itemsPlaced() const { return m_itemsPlaced; }
    // Number of collation keys computed so far (the cache keeps the others; tasks with the
    // same project or context text share one key).
    qint64 collationKeysComputed() const { return m_keysComputed; }
    void clearCache();

private:
    // The collation key of one task's line, valid while its line is `raw`: `size` bytes at
    // `key` (kept in the cache's arena). It may be only the first bytes of the key
    // (`partial`); `whole` then gets the whole key once a comparison needs it.
    struct CacheEntry {
        const QuoTask *task = nullptr;
        QString raw;
        const char *key = nullptr;
        quint32 size = 0;
        bool have = false;
        bool partial = false;
        QByteArray whole;
    };
    struct TextKeyRef {
        const char *data;
        quint32 size;
        bool partial;
    };
    class KeyCache;
    CacheEntry &entryFor(const QuoTask &task);
    TextKeyRef collationKey(CacheEntry &entry, const QuoTask &task);
    TextKeyRef collationKey(const QuoTask &task) { return collationKey(entryFor(task), task); }
    // The key of the task's projects (0) or contexts (1), shared by every task with that text.
    TextKeyRef wordsKey(const QuoTask &task, int which);
    void limitWordKeys();
    QByteArrayView wholeCollationKey(CacheEntry &entry);
    QByteArray makeCollationKey(const QString &text);
    void trimCache(const QList<QuoTaskPtr> &live);
    struct OrderCache;
    // Makes the kept order the sorted order of the whole of `content` under `type` (0 to 8).
    // Also runs the conditions over the content (see filterAndSort()): `passes` gets 1 at
    // every position whose task meets them all.
    void updateOrder(const QList<QuoTaskPtr> &content, quint64 type, std::vector<quint8> &passes);
    // Makes the filter's conditions those run by the next updateOrder(), with what the last
    // filter's conditions showed for a content of `n` positions.
    void setUpConditions(const std::shared_ptr<const class QuoPredicate> &filter, size_t n);
    void invalidateOrder();
    void sortByNumbers(QList<QuoTaskPtr> &tasks, quint64 type);

    // Entries by task; they stay where they are while others come and go.
    std::unique_ptr<KeyCache> m_cache;
    // The entries of the last content list given to filterAndSort(), by position, so that
    // sorting the same list again needs no look-ups.
    QList<QuoTaskPtr> m_slotsContent;
    std::vector<CacheEntry *> m_slots;
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(QStringView v) const noexcept { return qHash(v); }
    };
    struct ViewEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    // Node-based: items point at the keys while they are sorted and kept.
    std::unordered_map<QString, QByteArray, ViewHash, ViewEqual> m_textKeys;
    qint64 m_keysComputed = 0;
    qint64 m_itemsPlaced = 0;
    std::unique_ptr<OrderCache> m_order;
    std::vector<quint8> m_passes;
    std::vector<quint8> m_lastPasses;   // m_passes of the call before
    // One condition of the filter and its result per content position: 0 fails, 1 holds,
    // 2 not known (not evaluated, or the line changed).
    struct Condition {
        std::shared_ptr<const class QuoPredicate> predicate;
        bool textOnly = false;   // reads only the line
        std::vector<quint8> results;
    };
    std::vector<Condition> m_conditions;
    // Conditions of earlier filters with their results (kept up to date like the current
    // ones), latest first.
    static constexpr size_t kRetiredConditions = 8;
    std::vector<Condition> m_retired;
    bool m_linesKnown = false;   // the kept order's lines are those of the last call's content
    std::vector<quint8> m_open;     // per position, during a filter pass
    std::vector<quint32> m_todo;    // positions to evaluate, during a filter pass
    // Lines folded for search words, by fold options (case 1, marks 2, both 3).
    QuoFoldedLines m_foldedLines[3];
    bool m_keptPositions = false;
    std::vector<qsizetype> m_changedPositions;
    std::vector<QString> m_changedOldLines;
    std::unique_ptr<class QuoCollationKeys> m_keys;
    QByteArray m_scratch;   // where a key is made before it is stored
};
