// SPDX-License-Identifier: MIT
#pragma once
// The counts stage of a list view: the metadata of all tasks of a task list and of the tasks
// that pass the filter stage, kept up to date by the list's change batches.
//
// Per slot it keeps what its task counts (states, priority, the numbers of its words), made
// when the slot's task is new to it; a removed or changed slot takes what it counted away
// again without reading any task. The metadata objects change only where a count changed.

#include "core/listviews/QuoStringViewHash.h"
#include "core/listviews/QuoFilterStage.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/model/QuoTaskList.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

class QuoCountsStage {
public:
    QuoCountsStage();
    ~QuoCountsStage();
    QuoCountsStage(const QuoCountsStage &) = delete;
    QuoCountsStage &operator=(const QuoCountsStage &) = delete;

    void apply(const QuoTaskListBatch &batch);
    // Counts what is not counted: every task into all(), and into shown() the tasks of the
    // slots `passes` marks (as long as the list), as `flips` tells which may have changed. The
    // list must be the one whose batches were applied (another size counts afresh).
    void update(const QuoTaskList &list, const std::vector<quint8> &passes, const QuoFilterStage::Flips &flips);

    const QuoTasklistMetadata &all() const { return m_all.metadata; }
    const QuoTasklistMetadata &shown() const { return m_shown.metadata; }

private:
    // What one slot counts: 20 bytes, its word numbers kept in m_ids.
    struct Entry {
        quint32 first = 0;      // index of its first word number in m_ids
        quint32 projects = 0;   // project word numbers, then the context ones
        quint32 contexts = 0;
        quint8 due = 0;         // a DueState
        quint8 priority = 0;    // 1 to 26 for 'A' to 'Z', or 0
        quint8 flags = 0;
    };
    enum : quint8 { Counted = 1, Completed = 2, Hidden = 4, Shown = 8 };
    // The counts of one set of tasks but those of words, by counter: the tasks, the completed
    // and the hidden ones, one per due state and one per priority (the first for none).
    struct States {
        enum : int { Tasks, Completed, Hidden, Due, Priority = Due + 4, Counters = Priority + 27 };
        qint64 n[Counters] = {};
        qint64 priority(int letter) const { return n[Priority + 1 + letter]; }
        qint64 due(DueState state) const { return n[Due + int(state)]; }
        void add(const States &other)
        {
            for (int k = 0; k < Counters; ++k)
                n[k] += other.n[k];
        }
        void clear() { std::fill(std::begin(n), std::end(n), 0); }
    };
    // The counts of one set of tasks, and the metadata object made from them.
    struct Tally : States {
        std::vector<qint64> projects;   // by word number
        std::vector<qint64> contexts;
        // The words and priorities whose count changed since the metadata was made, or
        // `rebuild` when it is to be made afresh.
        bool rebuild = true;
        std::vector<quint32> touchedProjects, touchedContexts;
        std::vector<quint8> projectTouched, contextTouched;   // by word number
        quint32 touchedPriorities = 0;                         // bit per letter
        QuoTasklistMetadata metadata;
    };
    using ViewHash = QuoStringViewHash;
    using ViewEqual = QuoStringViewEqual;
    struct Words {
        std::unordered_map<QString, quint32, ViewHash, ViewEqual> numbers;
        QList<QString> texts;   // by number
        quint32 numberOf(QStringView word);
    };

    void reset(size_t n);
    void fill(Entry &entry, const QuoTask &task);
    static void countStates(States &states, const Entry &entry, qint64 sign);
    void count(Tally &tally, const Entry &entry, int sign);
    // The shown counts from nothing (they are zero): the slots `passes` marks, when `known`.
    void countShownAfresh(const quint8 *passes, bool known);
    // The shown counts changed by the slots whose pass differs from their shown state, when
    // that is cheaper than counting afresh (else false, and nothing changed).
    // `flips` gives how many change and how many are shown, when `told`.
    bool countShownChanges(const quint8 *passes, const QuoFilterStage::Flips &flips, bool told);
    void uncount(size_t slot);
    void publish(Tally &tally);
    void compactIds();

    std::vector<Entry> m_entries;   // by slot
    std::vector<quint8> m_shownAt;  // by slot: 1 when its entry is counted as shown
    // The slots made uncounted since the last update while no slot came (so that an update
    // after a few changes visits those only); `m_uncountedUnknown` when slots came.
    std::vector<quint32> m_uncounted;
    bool m_uncountedUnknown = true;
    // The filter update seen last (QuoFilterStage::Flips::after), and whether the shown
    // states are still its passes (no batch came since).
    quint64 m_passesSeen = 0;
    bool m_shownArePasses = false;
    std::vector<quint32> m_ids;
    size_t m_liveIds = 0;
    Words m_projectWords;
    Words m_contextWords;
    Tally m_all;
    Tally m_shown;
};
