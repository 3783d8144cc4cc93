// SPDX-License-Identifier: MIT
#pragma once
// The filter stage of a list view: which slots of a task list hold a task that passes the
// active predicate (the filter preset with the search).
//
// Its state is per slot of the list and is kept up to date by the list's change batches:
// inserted slots are not known, removed ones go, changed ones are forgotten. The predicate's
// conditions (the parts of its all-of nodes) keep their results per slot, so update() runs
// a condition only on the slots it does not know; a new predicate starts from what equal
// conditions of the last few predicates showed, and from what conditions it implies or is
// implied by show (a letter typed into or deleted from a search word). Search words are
// matched against the slot's line folded once under their options.

#include "core/filters/QuoFoldedLines.h"
#include "core/filters/QuoPredicate.h"
#include "core/model/QuoTaskList.h"

#include <vector>

class QuoFilterStage {
public:
    QuoFilterStage();
    ~QuoFilterStage();
    QuoFilterStage(const QuoFilterStage &) = delete;
    QuoFilterStage &operator=(const QuoFilterStage &) = delete;

    // Null: every task passes.
    void setPredicate(const QuoPredicatePtr &predicate);
    const QuoPredicatePtr &predicate() const { return m_predicate; }

    // Applies the list's changes to the per-slot state (in the order they were made).
    void apply(const QuoTaskListBatch &batch);
    // Evaluates what is not known, so that passes() is the list's. The list must be the one
    // whose batches were applied (its size is checked: another size starts afresh).
    void update(const QuoTaskList &list);

    // Per slot, 1 when its task passes (after update()).
    const std::vector<quint8> &passes() const { return m_passes; }
    // The slots whose pass may differ from the one before the last update() (ascending), or
    // every slot when `all` is set (a new predicate, or a list read afresh).
    struct Flips {
        bool all = true;
        std::vector<qsizetype> positions;
        // The update before (0: none) and this one, by a number of their own among all filter
        // stages: `positions` tell what changed since `before`, so a follower of the passes
        // that did not see that update looks at every slot.
        quint64 before = 0, after = 0;
        // With `all`: how many slots' pass differs from the one before, and how many pass.
        size_t flipped = 0, passing = 0;
    };
    const Flips &lastFlips() const { return m_flips; }
    // The revision of each slot's task when it was last evaluated (0: not since it changed).
    quint64 revisionAt(qsizetype slot) const { return m_revisions[size_t(slot)]; }

private:
    struct Condition;
    void resize(size_t n);
    void insertSlots(size_t at, size_t count);
    void removeSlots(size_t at, size_t count);
    void forgetSlot(size_t slot);
    void setUpConditions();

    // The results of a new condition taken from a known one it implies or is implied by
    // (`known` where the known one has it), done by the next update's pass over every slot.
    struct Derivation {
        size_t target;
        const quint8 *from;
        quint8 known;
    };

    QuoPredicatePtr m_predicate;
    quint64 m_passesId = 0;   // Flips::after of the last update
    bool m_predicateChanged = true;
    bool m_everySlot = true;   // the next update() evaluates every slot
    std::vector<quint64> m_revisions;
    bool m_revisionsUnknown = true;   // some slot has no revision (0) since the last update
    std::vector<quint8> m_passes;
    Flips m_flips;
    // The conditions of the predicate, and those of earlier ones with their results (kept up
    // to date like the current ones), latest first.
    std::vector<Condition> m_conditions;
    std::vector<Condition> m_retired;
    // Set up with the conditions: the conditions whose results the next pass starts as not
    // known (their bytes are not yet written), what it takes from known ones, and the known
    // ones no longer kept that it still reads.
    std::vector<size_t> m_unwritten;
    std::vector<Derivation> m_derivations;
    std::vector<Condition> m_sources;
    // Lines folded for search words, by fold options (case 1, marks 2, both 3).
    QuoFoldedLines m_foldedLines[3];
    std::vector<quint8> m_open;    // per slot, during an update
    // The slots forgotten since the last update while no slot came or went (so that an update
    // after a few changes visits those only); `m_dirtyUnknown` when slots came or went.
    std::vector<quint32> m_dirty;
    bool m_dirtyUnknown = true;
};
