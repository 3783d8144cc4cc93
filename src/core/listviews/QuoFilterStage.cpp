// SPDX-License-Identifier: MIT
#include "core/listviews/QuoFilterStage.h"

#include "core/parallel/QuoParallel.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr quint8 kFails = 0, kHolds = 1, kUnknown = 2;
// Conditions of earlier predicates kept with their results.
constexpr size_t kRetiredConditions = 8;
// Slots a range of the parallel pass holds at least: fewer are evaluated on one thread.
constexpr qsizetype kSlotsPerChunk = 4096;

// The conditions a task must meet to pass: the children of all-of nodes, taken apart.
void collectConditions(const QuoPredicatePtr &p, std::vector<QuoPredicatePtr> &out)
{
    if (!p)
        return;
    if (p->kind() == QuoPredicate::Kind::AllOf) {
        for (const QuoPredicatePtr &c : p->children())
            collectConditions(c, out);
        return;
    }
    out.push_back(p);
}

// Folds one condition's results into what is settled per slot: `pass` stays 1 where every
// condition so far holds; `open` gets bit 1 where one fails and bit 0 where one is unknown.
void settle(const quint8 *__restrict results, quint8 *__restrict pass, quint8 *__restrict open, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const quint8 r = results[i];
        pass[i] &= quint8(r == kHolds);
        open[i] |= quint8(quint8(r == kFails) << 1) | quint8(r == kUnknown);
    }
}

// Sets `to` to `known` where `from` has it.
void takeKnown(const quint8 *__restrict from, quint8 *__restrict to, size_t n, quint8 known)
{
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i] == known ? known : to[i];
}

// Appends `first` + i for each i below `count` where `open[i]` is 1, in order. Most ranges
// have long runs of settled slots: sixteen are looked at a time, and only the open ones are
// written.
void openSlotsOf(const quint8 *open, size_t count, quint32 first, std::vector<quint32> &out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(open + i));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, one)));
        while (mask) {
            out.push_back(first + quint32(i + unsigned(__builtin_ctz(mask))));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < count; ++i) {
        if (open[i] == 1)
            out.push_back(first + quint32(i));
    }
}

// A slot without a task: it fails, and has no result.
constexpr quint8 kNoTask = 3;
} // namespace

// Bytes that are not set to zero when a vector grows: the results of a new condition are
// written by the pass over every slot, on all cores, instead of first by one thread.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U> &) noexcept
    {
    }
    template <typename U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// One condition of a predicate and its result per slot: 0 fails, 1 holds, 2 not known.
struct QuoFilterStage::Condition {
    QuoPredicatePtr predicate;
    bool textOnly = false;   // reads only the line
    std::vector<quint8, UninitializedAllocator<quint8>> results;
};

QuoFilterStage::QuoFilterStage() = default;
QuoFilterStage::~QuoFilterStage() = default;

void QuoFilterStage::setPredicate(const QuoPredicatePtr &predicate)
{
    m_predicate = predicate;
    m_predicateChanged = true;
}

void QuoFilterStage::resize(size_t n)
{
    m_revisions.assign(n, 0);
    m_passes.assign(n, 0);
    for (Condition &c : m_conditions)
        c.results.assign(n, kUnknown);
    m_retired.clear();
    for (QuoFoldedLines &lines : m_foldedLines) {
        if (lines.positions() || lines.options())
            lines.reset(n, lines.options());
    }
    m_everySlot = true;
    m_dirtyUnknown = true;
    m_revisionsUnknown = true;
}

void QuoFilterStage::insertSlots(size_t at, size_t count)
{
    at = std::min(at, m_revisions.size());
    m_dirtyUnknown = true;
    m_revisionsUnknown = true;
    m_revisions.insert(m_revisions.begin() + qsizetype(at), count, 0);
    m_passes.insert(m_passes.begin() + qsizetype(at), count, 0);
    for (std::vector<Condition> *list : {&m_conditions, &m_retired}) {
        for (Condition &c : *list)
            c.results.insert(c.results.begin() + qsizetype(at), count, kUnknown);
    }
    for (QuoFoldedLines &lines : m_foldedLines) {
        if (lines.positions() == m_revisions.size() - count)
            lines.insert(at, count);
    }
}

void QuoFilterStage::removeSlots(size_t at, size_t count)
{
    at = std::min(at, m_revisions.size());
    count = std::min(count, m_revisions.size() - at);
    m_dirtyUnknown = true;
    const auto from = qsizetype(at), to = qsizetype(at + count);
    m_revisions.erase(m_revisions.begin() + from, m_revisions.begin() + to);
    m_passes.erase(m_passes.begin() + from, m_passes.begin() + to);
    for (std::vector<Condition> *list : {&m_conditions, &m_retired}) {
        for (Condition &c : *list)
            c.results.erase(c.results.begin() + from, c.results.begin() + to);
    }
    for (QuoFoldedLines &lines : m_foldedLines) {
        if (lines.positions() == m_revisions.size() + count)
            lines.remove(at, count);
    }
}

void QuoFilterStage::forgetSlot(size_t slot)
{
    if (slot >= m_revisions.size())
        return;
    if (!m_dirtyUnknown) {
        m_dirty.push_back(quint32(slot));
        // Many changes: one walk over the revisions finds them as fast.
        if (m_dirty.size() > m_revisions.size() / 16 + 64) {
            m_dirty.clear();
            m_dirtyUnknown = true;
        }
    }
    m_revisions[slot] = 0;
    m_revisionsUnknown = true;
    for (std::vector<Condition> *list : {&m_conditions, &m_retired}) {
        for (Condition &c : *list)
            c.results[slot] = kUnknown;
    }
    for (QuoFoldedLines &lines : m_foldedLines)
        lines.forget(slot);
}

void QuoFilterStage::apply(const QuoTaskListBatch &batch)
{
    for (const QuoTaskListChange &change : batch.changes) {
        const size_t first = size_t(std::max<qsizetype>(0, change.first));
        const size_t count = size_t(std::max<qsizetype>(0, change.count));
        switch (change.kind) {
        case QuoTaskListChange::Kind::Reset: resize(count); break;
        case QuoTaskListChange::Kind::Inserted: insertSlots(first, count); break;
        case QuoTaskListChange::Kind::Removed: removeSlots(first, count); break;
        case QuoTaskListChange::Kind::Changed:
            for (size_t i = first; i < first + count; ++i)
                forgetSlot(i);
            break;
        }
    }
}

void QuoFilterStage::setUpConditions()
{
    const size_t n = m_revisions.size();
    std::vector<QuoPredicatePtr> parts;
    collectConditions(m_predicate, parts);
    // What is known: the conditions of the last predicate, then those of earlier ones, latest
    // first (deleting a letter gives back the word typed before it).
    std::vector<Condition> old = std::move(m_conditions);
    for (Condition &r : m_retired)
        old.push_back(std::move(r));
    m_retired.clear();
    // A condition equal to a known one takes its results; a new one starts from what a known
    // one it implies or is implied by shows (a letter typed into or deleted from a search
    // word: the tasks without the shorter word lack the longer one, those with the longer
    // one have the shorter one).
    std::vector<qsizetype> same(parts.size(), -1);
    std::vector<bool> taken(old.size(), false);
    for (size_t p = 0; p < parts.size(); ++p) {
        for (size_t j = 0; j < old.size(); ++j) {
            if (!taken[j] && old[j].results.size() == n && old[j].predicate->isEqual(*parts[p])) {
                same[p] = qsizetype(j);
                taken[j] = true;
                break;
            }
        }
    }
    // A new condition's results are written by the next pass over every slot, range by range:
    // not known, then what the known conditions show (in this order, as one after another).
    m_unwritten.clear();
    m_derivations.clear();
    std::vector<Condition> next(parts.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        Condition &c = next[p];
        c.predicate = parts[p];
        c.textOnly = parts[p]->readsOnlyRawText();
        if (same[p] >= 0)
            continue;
        c.results.resize(n);
        m_unwritten.push_back(p);
        for (const Condition &o : old) {
            if (o.results.size() != n)
                continue;
            const bool narrower = parts[p]->implies(*o.predicate);
            if (!narrower && !o.predicate->implies(*parts[p]))
                continue;
            m_derivations.push_back({p, o.results.data(), narrower ? kFails : kHolds});
        }
    }
    for (size_t p = 0; p < parts.size(); ++p) {
        if (same[p] >= 0)
            next[p].results = std::move(old[size_t(same[p])].results);
    }
    m_conditions = std::move(next);
    // The known conditions not taken stay known for a while, in their order; those that go
    // are kept until the pass has read what it takes from them.
    m_sources.clear();
    for (size_t j = 0; j < old.size(); ++j) {
        if (taken[j] || old[j].results.size() != n)
            continue;
        if (m_retired.size() < kRetiredConditions)
            m_retired.push_back(std::move(old[j]));
        else
            m_sources.push_back(std::move(old[j]));
    }
}

void QuoFilterStage::update(const QuoTaskList &list)
{
    const size_t n = size_t(list.size());
    if (m_revisions.size() != n)
        resize(n);
    bool all = m_everySlot;
    m_everySlot = false;
    if (m_predicateChanged) {
        setUpConditions();
        m_predicateChanged = false;
        all = true;
    }
    m_flips.all = all;
    m_flips.positions.clear();
    m_flips.flipped = m_flips.passing = 0;
    // Numbers of passes, unique among all filter stages of the process.
    static std::atomic<quint64> lastPassesId{0};
    m_flips.before = m_passesId;
    m_flips.after = m_passesId = lastPassesId.fetch_add(1, std::memory_order_relaxed) + 1;
    const QuoTaskPtr *tasks = list.tasks().constData();

    const size_t conditionCount = m_conditions.size();
    QVarLengthArray<quint8 *, 8> results;
    QVarLengthArray<const QuoPredicate *, 8> predicates;
    QVarLengthArray<bool, 8> textOnly;
    // A search word is evaluated on the line folded under its options, kept per slot.
    QVarLengthArray<QuoFoldedLines *, 8> folded;
    QVarLengthArray<const QuoTextSearch *, 8> searches;
    for (Condition &cond : m_conditions) {
        results.append(cond.results.data());
        predicates.append(cond.predicate.get());
        textOnly.append(cond.textOnly);
        QuoFoldedLines *lines = nullptr;
        const QuoTextSearch *search = cond.predicate->rawTextSearch();
        if (search) {
            lines = &m_foldedLines[search->options() - 1];
            if (lines->positions() != n || lines->options() != search->options())
                lines->reset(n, search->options());
        }
        folded.append(lines);
        searches.append(search);
    }
    auto prefetchTask = [](const QuoTask *task) {
        const char *p = reinterpret_cast<const char *>(task);
        for (size_t offset = 0; p && offset < sizeof(QuoTask); offset += 64)
            __builtin_prefetch(p + offset);
    };
    // Runs the conditions not known at slot i (while the known ones hold); the slot passes
    // when all hold. `foldedAt(j, i, task)` gives slot i's line folded for condition j.
    auto evaluate = [&](size_t i, auto &&foldedAt) {
        const QuoTask *t = tasks[i].get();
        m_passes[i] = 0;
        if (!t)
            return;
        for (size_t j = 0; j < conditionCount; ++j) {
            if (results[j][i] == kFails)
                return;
        }
        for (size_t j = 0; j < conditionCount; ++j) {
            quint8 &r = results[j][i];
            if (r == kUnknown) {
                // A kept folded line is used without reading the task.
                r = folded[j]     ? searches[j]->isInFolded(foldedAt(j, i, *t))
                    : textOnly[j] ? t->rawTextView().withUtf16([&](QStringView line) {
                          return predicates[j]->evaluateRawText(line);
                      })
                                  : predicates[j]->evaluate(*t);
            }
            if (r == kFails)
                return;
        }
        m_passes[i] = 1;
    };
    auto keptFolded = [&](size_t j, size_t i, const QuoTask &t) {
        return folded[j]->knows(i) ? folded[j]->at(i, QStringView())
                                   : t.rawTextView().withUtf16([&](QStringView line) { return folded[j]->at(i, line); });
    };
    constexpr size_t ahead = 16;   // tasks are scattered in memory: ask for them early

    const bool dirtyKnown = !m_dirtyUnknown;
    std::vector<quint32> dirty = std::move(m_dirty);
    m_dirty.clear();
    m_dirtyUnknown = false;
    if (!all) {
        // Only the slots whose task changed since they were evaluated: those noted when they
        // were forgotten, or all with no revision when slots came or went.
        if (dirtyKnown) {
            std::sort(dirty.begin(), dirty.end());
            dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
            for (const quint32 i : dirty) {
                if (i < n && m_revisions[i] == 0)
                    m_flips.positions.push_back(qsizetype(i));
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                if (m_revisions[i] == 0)
                    m_flips.positions.push_back(qsizetype(i));
            }
        }
        for (const qsizetype s : m_flips.positions) {
            evaluate(size_t(s), keptFolded);
            m_revisions[size_t(s)] = list.revisionAt(s);
        }
        m_revisionsUnknown = false;
        return;
    }

    // Every slot, in ranges of slots on all cores (each slot's state is its own): what the
    // kept results settle is worked out for a whole range at once (a few bytes each); only
    // the slots left open are evaluated, one condition at a time over all of them (a slot
    // meets a condition only while the ones before it hold, as when evaluated one by one),
    // so that a search word runs over the kept folded lines in one tight loop. Lines folded
    // on the way are kept afterwards.
    m_open.resize(n);
    m_passes.resize(n);
    const int chunks = QuoParallel::chunkCount(qsizetype(n), kSlotsPerChunk);
    constexpr size_t kLineSets = std::extent_v<decltype(m_foldedLines)>;
    std::vector<QuoFoldedLines::Batch> batches(size_t(std::max(chunks, 1)) * kLineSets);
    QVarLengthArray<size_t, 8> lineSet;
    for (size_t j = 0; j < conditionCount; ++j)
        lineSet.append(folded[j] ? size_t(folded[j] - m_foldedLines) : 0);
    for (int c = 0; c < chunks; ++c) {
        for (size_t k = 0; k < kLineSets; ++k)
            batches[size_t(c) * kLineSets + k] = m_foldedLines[k].batch();
    }
    const bool revisionsUnknown = m_revisionsUnknown;
    std::vector<std::pair<size_t, size_t>> chunkFlips(size_t(std::max(chunks, 1)));
    QuoParallel::forChunks(qsizetype(n), kSlotsPerChunk, [&](int chunk, qsizetype begin, qsizetype end) {
        const size_t from = size_t(begin), count = size_t(end - begin);
        // The new conditions' results of the range: not known, then what known ones show.
        for (const size_t j : m_unwritten)
            std::fill_n(results[j] + from, count, kUnknown);
        // The closest known condition comes first (the word before the last letter); once the
        // range's results are all known, further ones tell nothing.
        for (size_t k = 0; k < m_derivations.size(); ++k) {
            const Derivation &d = m_derivations[k];
            quint8 *to = results[d.target] + from;
            if (k > 0 && m_derivations[k - 1].target == d.target && !std::memchr(to, kUnknown, count))
                continue;
            takeKnown(d.from + from, to, count, d.known);
        }
        quint8 *pass = m_passes.data() + from;
        quint8 *unsettled = m_open.data() + from;
        // The passes before, to tell how many flip.
        thread_local std::vector<quint8> before;
        before.assign(pass, pass + count);
        std::fill_n(pass, count, quint8(1));
        std::fill_n(unsettled, count, quint8(0));
        for (size_t j = 0; j < conditionCount; ++j)
            settle(results[j] + from, pass, unsettled, count);
        // 1: some result unknown and none failing.
        thread_local std::vector<quint32> todo;
        todo.clear();
        todo.reserve(count);
        openSlotsOf(unsettled, count, quint32(from), todo);
        QuoFoldedLines::Batch *chunkBatches = batches.data() + size_t(chunk) * kLineSets;
        for (size_t j = 0; j < conditionCount && !todo.empty(); ++j) {
            quint8 *r = results[j];
            // A condition known for every slot of the range was settled above: the open
            // slots are those it holds for.
            if (!std::memchr(r + from, kUnknown, count))
                continue;
            const QuoTextSearch *search = searches[j];
            const QuoFoldedLines *lines = folded[j];
            QuoFoldedLines::Batch &b = chunkBatches[lineSet[j]];
            const QuoPredicate *predicate = predicates[j];
            const size_t open = todo.size();
            quint32 *openSlots = todo.data();
            // Slot i's result, evaluated from its task (or its line folded now); kNoTask for
            // a slot without a task (it fails, and has no result).
            auto evaluateTask = [&](size_t k, size_t i) -> quint8 {
                if (k + ahead < open)
                    prefetchTask(tasks[openSlots[k + ahead]].get());
                const QuoTask *t = tasks[i].get();
                if (!t)
                    return kNoTask;
                if (lines) {
                    return t->rawTextView().withUtf16(
                        [&](QStringView text) { return search->isInFolded(b.at(i, text)); });
                }
                if (textOnly[j]) {
                    return t->rawTextView().withUtf16(
                        [&](QStringView text) { return predicate->evaluateRawText(text); });
                }
                return predicate->evaluate(*t);
            };
            // A word of one ASCII unit: the units a kept line has tell.
            const bool unitsTell = lines && search->oneAsciiUnit();
            size_t kept = 0;
            for (size_t k = 0; k < open; ++k) {
                const size_t i = openSlots[k];
                quint8 result = r[i];
                if (result == kUnknown) {
                    if (lines && lines->knows(i)) {
                        // The open slots are scattered: where their lines are told is asked
                        // for first, the lines themselves once that has come.
                        if (k + 2 * ahead < open)
                            lines->prefetchSpan(openSlots[k + 2 * ahead]);
                        if (k + ahead < open)
                            lines->prefetch(openSlots[k + ahead]);
                        if (!search->hasUnitsOf(lines->unitsAt(i))) {
                            result = kFails;
                        } else if (unitsTell) {
                            result = kHolds;
                        } else {
                            const QuoFoldedLines::KeptLine line = lines->keptLine(i);
                            result = quint8(search->isInText(line.data, line.size, line.wide));
                        }
                    } else {
                        result = evaluateTask(k, i);
                        if (result == kNoTask)
                            continue;
                    }
                    r[i] = result;
                }
                openSlots[kept] = quint32(i);
                kept += result == kHolds;
            }
            todo.resize(kept);
        }
        // Left: the slots every condition holds for (a slot without a task never got this far:
        // it has no result, and no folded line is kept for it).
        for (const quint32 i : todo)
            m_passes[i] = 1;
        if (conditionCount == 0 || revisionsUnknown) {
            for (size_t i = from; i < size_t(end); ++i) {
                if (conditionCount == 0 && !tasks[i])
                    m_passes[i] = 0;
                if (m_revisions[i] == 0)
                    m_revisions[i] = list.revisionAt(qsizetype(i));
            }
        }
        size_t flipped = 0, passing = 0;
        for (size_t i = 0; i < count; ++i) {
            flipped += before[i] != pass[i];
            passing += pass[i];
        }
        chunkFlips[size_t(chunk)] = {flipped, passing};
    });
    for (const auto &[flipped, passing] : chunkFlips) {
        m_flips.flipped += flipped;
        m_flips.passing += passing;
    }
    m_unwritten.clear();
    m_derivations.clear();
    m_sources.clear();
    m_revisionsUnknown = false;
    for (QuoFoldedLines &lines : m_foldedLines)
        lines.commit(batches);
}
