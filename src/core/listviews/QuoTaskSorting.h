// SPDX-License-Identifier: MIT
#pragma once
// The names of the sort types and a sorter that caches the collation keys of its text keys.
//
// Text keys (projects, contexts, rawText) compare by ICU collation of the user's locale at
// secondary strength: case is ignored, accents are not. The sort is stable: tasks that tie on
// every key keep their order in the input.

#include "core/listviews/QuoStringViewHash.h"
#include "core/listviews/QuoSortItem.h"
#include "core/listviews/QuoSortType.h"
#include "core/model/QuoTask.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QuoTaskSorting {
public:
    // "File", "Priority", ..., "Alphabetical"; a value that names no type is named "File", as
    // it orders so.
    static QString sortTypeName(QuoSortType sortType);
    // The same name in the user's language, as the status bar shows it.
    static QString localizedSortTypeName(QuoSortType sortType);
    // A number 0 to 8 or a name, compared without case and spaces ("duedate", "Due Date").
    static std::optional<QuoSortType> sortTypeFromText(const QString &text);
};

// Sorts task lists; keeps the collation keys of the tasks it has sorted (by task object, each
// valid while the task's line is the one it was made from), so that sorting the same tasks
// again computes only the keys of changed lines.
class QuoTaskSorter {
public:
    QuoTaskSorter();
    ~QuoTaskSorter();
    QuoTaskSorter(const QuoTaskSorter &) = delete;
    QuoTaskSorter &operator=(const QuoTaskSorter &) = delete;

    // Sorts the tasks by the type's keys (a value that names no type sorts like File). Null
    // entries go last.
    void sort(QList<QuoTaskPtr> &tasks, QuoSortType sortType);
    // The same order for the tasks at `positions` of `tasks`, given as those positions: the
    // tasks stay where they are (no task pointer is copied or moved). Null tasks go last.
    void sortPositions(const QuoTaskPtr *tasks, std::vector<quint32> &positions, QuoSortType sortType);
    // <0, 0 or >0 as a orders before, with or after b under the sort type.
    int compare(const QuoTask &a, const QuoTask &b, QuoSortType sortType);

    // The comparable form of a task under a known type, for a caller that keeps sorted items
    // (with `index` as their tie-break): valid while keyGeneration() stays the same and the
    // task's line is unchanged. wholeKey() is the whole collation key of the task's line,
    // which a comparison of two partial items asks for.
    // prepareKeys() before making a series of items (it may drop keys, see keyGeneration()).
    void prepareKeys() { limitWordKeys(); }
    QuoSortItems::SortItem item(const QuoTask &task, QuoSortType type, quint32 index);
    QByteArrayView wholeKey(const QuoTask &task);
    // The items of `count` tasks at once, item i with index i as item() makes it (a null task
    // gets an empty one); made on all cores for many tasks.
    void makeItems(const QuoTaskPtr *tasks, qsizetype count, QuoSortType type, QuoSortItems::SortItem *out);
    // wholeKey() of tasks[index] for comparisons running on several threads at once.
    QuoSortItems::WholeKey sharedWholeKey(const QuoTaskPtr *tasks);
    // Grows when keys that items point at move or are dropped.
    quint64 keyGeneration() const { return m_keyGeneration; }
    // Drops the keys of tasks not in `live`, once those take far more room than the live ones.
    void trimCache(const QList<QuoTaskPtr> &live);

    // Number of collation keys computed so far (the cache keeps the others; tasks with the
    // same project or context text share one key).
    qint64 collationKeysComputed() const { return m_keysComputed; }

private:
    // The collation key of one task's line, valid while its line is `raw`: `size` bytes at
    // `key` (kept in the cache's arena). It may be only the first bytes of the key
    // (`partial`); `whole` then gets the whole key once a comparison needs it.
    struct CacheEntry {
        const QuoTask *task = nullptr;
        QuoTaskLine raw;
        const char *key = nullptr;
        quint32 size = 0;
        bool have = false;
        bool partial = false;
        QByteArray whole;
    };
    using TextKeyRef = QuoSortItems::TextKeyRef;
    class KeyCache;
    CacheEntry &entryFor(const QuoTask &task);
    TextKeyRef collationKey(CacheEntry &entry, const QuoTask &task);
    TextKeyRef collationKey(const QuoTask &task) { return collationKey(entryFor(task), task); }
    // The key of the task's projects (0) or contexts (1), shared by every task with that text.
    TextKeyRef wordsKey(const QuoTask &task, int which);
    static void joinWords(const QuoTask &task, int which, QVarLengthArray<QChar, 256> &joined);
    void limitWordKeys();
    QByteArrayView wholeCollationKey(CacheEntry &entry);
    QByteArray makeCollationKey(const QString &text);
    void sortByNumbers(QList<QuoTaskPtr> &tasks, QuoSortType type);
    // The positions of the non-null tasks of `in` under a type with a text key, sorted, written
    // to `out`; returns how many.
    qsizetype sortedTextOrder(const QuoTaskPtr *in, qsizetype n, QuoSortType type, quint32 *out);

    // Entries by task; they stay where they are while others come and go.
    std::unique_ptr<KeyCache> m_cache;
    using ViewHash = QuoStringViewHash;
    using ViewEqual = QuoStringViewEqual;
    // Node-based: items point at the keys while they are sorted and kept.
    std::unordered_map<QString, QByteArray, ViewHash, ViewEqual> m_textKeys;
    qint64 m_keysComputed = 0;
    quint64 m_keyGeneration = 0;
    std::unique_ptr<class QuoCollationKeys> m_keys;
    QByteArray m_scratch;   // where a key is made before it is stored
};
