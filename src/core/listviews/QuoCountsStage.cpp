// SPDX-License-Identifier: MIT
#include "core/listviews/QuoCountsStage.h"

#include "core/parallel/QuoParallel.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

QuoCountsStage::QuoCountsStage() = default;
QuoCountsStage::~QuoCountsStage() = default;

quint32 QuoCountsStage::Words::numberOf(QStringView word)
{
    const auto it = numbers.find(word);
    if (it != numbers.end())
        return it->second;
    const quint32 number = quint32(texts.size());
    texts.append(word.toString());
    numbers.emplace(texts.back(), number);
    return number;
}

void QuoCountsStage::reset(size_t n)
{
    m_entries.assign(n, Entry());
    m_shownAt.assign(n, 0);
    m_shownArePasses = false;
    m_uncounted.clear();
    m_uncountedUnknown = true;
    m_ids.clear();
    m_liveIds = 0;
    for (Tally *t : {&m_all, &m_shown}) {
        Tally &tally = *t;
        tally.clear();
        std::fill(tally.projects.begin(), tally.projects.end(), 0);
        std::fill(tally.contexts.begin(), tally.contexts.end(), 0);
        tally.rebuild = true;
    }
}

void QuoCountsStage::fill(Entry &e, const QuoTask &task)
{
    e.due = quint8(task.dueState());
    const char16_t p = task.isPrioritized() ? task.priority() : 0;
    e.priority = p >= u'A' && p <= u'Z' ? quint8(p - u'A' + 1) : 0;
    e.flags = quint8(Counted | (task.isCompleted() ? Completed : 0) | (task.isHidden() ? Hidden : 0));
    e.first = quint32(m_ids.size());
    e.projects = quint32(task.projectCount());
    e.contexts = quint32(task.contextCount());
    for (qsizetype i = 0; i < task.projectCount(); ++i)
        m_ids.push_back(task.projectAt(i).withUtf16([this](QStringView w) { return m_projectWords.numberOf(w); }));
    for (qsizetype i = 0; i < task.contextCount(); ++i)
        m_ids.push_back(task.contextAt(i).withUtf16([this](QStringView w) { return m_contextWords.numberOf(w); }));
    m_liveIds += e.projects + e.contexts;
}

void QuoCountsStage::countStates(States &t, const Entry &e, qint64 sign)
{
    // Every entry adds to one due counter and one priority counter (the first: none), and to
    // the completed and hidden ones by its flags: no branch on what it holds.
    t.n[States::Tasks] += sign;
    t.n[States::Completed] += sign * ((e.flags / Completed) & 1);
    t.n[States::Hidden] += sign * ((e.flags / Hidden) & 1);
    t.n[States::Due + (e.due & 3)] += sign;
    t.n[States::Priority + e.priority] += sign;
}

void QuoCountsStage::count(Tally &t, const Entry &e, int sign)
{
    countStates(t, e, sign);
    if (e.priority)
        t.touchedPriorities |= quint32(1) << (e.priority - 1);
    // Grows the counts to the words known and notes the word as touched.
    auto touch = [&t](std::vector<qint64> &counts, std::vector<quint8> &touched, std::vector<quint32> &list,
                      size_t words, quint32 number) {
        if (counts.size() < words)
            counts.resize(words, 0);
        if (touched.size() < words)
            touched.resize(words, 0);
        if (!t.rebuild && !touched[number]) {
            touched[number] = 1;
            list.push_back(number);
        }
    };
    const quint32 *ids = m_ids.data() + e.first;
    for (quint32 k = 0; k < e.projects; ++k) {
        touch(t.projects, t.projectTouched, t.touchedProjects, size_t(m_projectWords.texts.size()), ids[k]);
        t.projects[ids[k]] += sign;
    }
    ids += e.projects;
    for (quint32 k = 0; k < e.contexts; ++k) {
        touch(t.contexts, t.contextTouched, t.touchedContexts, size_t(m_contextWords.texts.size()), ids[k]);
        t.contexts[ids[k]] += sign;
    }
}

void QuoCountsStage::uncount(size_t slot)
{
    Entry &e = m_entries[slot];
    if (!(e.flags & Counted))
        return;
    count(m_all, e, -1);
    if (e.flags & Shown)
        count(m_shown, e, -1);
    m_liveIds -= e.projects + e.contexts;
    e = Entry();
    m_shownAt[slot] = 0;
}

void QuoCountsStage::apply(const QuoTaskListBatch &batch)
{
    if (!batch.changes.isEmpty())
        m_shownArePasses = false;
    for (const QuoTaskListChange &change : batch.changes) {
        const size_t n = m_entries.size();
        const size_t first = std::min(size_t(std::max<qsizetype>(0, change.first)), n);
        const size_t count = size_t(std::max<qsizetype>(0, change.count));
        const size_t last = std::min(first + count, n);
        switch (change.kind) {
        case QuoTaskListChange::Kind::Reset: reset(count); break;
        case QuoTaskListChange::Kind::Inserted:
            m_entries.insert(m_entries.begin() + qsizetype(first), count, Entry());
            m_shownAt.insert(m_shownAt.begin() + qsizetype(first), count, quint8(0));
            m_uncounted.clear();
            m_uncountedUnknown = true;
            break;
        case QuoTaskListChange::Kind::Removed:
            for (size_t i = first; i < last; ++i)
                uncount(i);
            m_entries.erase(m_entries.begin() + qsizetype(first), m_entries.begin() + qsizetype(last));
            m_shownAt.erase(m_shownAt.begin() + qsizetype(first), m_shownAt.begin() + qsizetype(last));
            m_uncounted.clear();
            m_uncountedUnknown = true;
            break;
        case QuoTaskListChange::Kind::Changed:
            for (size_t i = first; i < last; ++i) {
                uncount(i);
                if (!m_uncountedUnknown)
                    m_uncounted.push_back(quint32(i));
            }
            if (m_uncounted.size() > m_entries.size() / 16 + 64) {
                m_uncounted.clear();
                m_uncountedUnknown = true;
            }
            break;
        }
    }
}

void QuoCountsStage::compactIds()
{
    std::vector<quint32> ids;
    ids.reserve(m_liveIds);
    for (Entry &e : m_entries) {
        if (!(e.flags & Counted))
            continue;
        const quint32 first = quint32(ids.size());
        ids.insert(ids.end(), m_ids.begin() + e.first, m_ids.begin() + e.first + e.projects + e.contexts);
        e.first = first;
    }
    m_ids = std::move(ids);
    m_liveIds = m_ids.size();
}

void QuoCountsStage::update(const QuoTaskList &list, const std::vector<quint8> &passes,
                            const QuoFilterStage::Flips &flips)
{
    const size_t n = size_t(list.size());
    if (m_entries.size() != n)
        reset(n);
    // Word numbers of changed lines are left behind: start afresh once most are stale.
    if (m_ids.size() > 2 * m_liveIds + 4096)
        compactIds();
    const QuoTaskPtr *tasks = list.tasks().constData();
    if (m_uncountedUnknown) {
        constexpr size_t ahead = 8;   // tasks are scattered in memory: ask for them early
        for (size_t i = 0; i < n; ++i) {
            Entry &e = m_entries[i];
            if (e.flags & Counted)
                continue;
            if (i + ahead < n && !(m_entries[i + ahead].flags & Counted))
                __builtin_prefetch(tasks[i + ahead].get());
            if (!tasks[i])
                continue;
            fill(e, *tasks[i]);
            count(m_all, e, 1);
        }
    } else {
        // Only the slots changed since: in slot order, as the walk over all of them would.
        std::sort(m_uncounted.begin(), m_uncounted.end());
        for (const quint32 i : m_uncounted) {
            if (i >= n || (m_entries[i].flags & Counted) || !tasks[i])
                continue;
            Entry &e = m_entries[i];
            fill(e, *tasks[i]);
            count(m_all, e, 1);
        }
    }
    m_uncounted.clear();
    m_uncountedUnknown = false;
    const bool known = passes.size() == n;
    auto setShown = [&](size_t i) {
        Entry &e = m_entries[i];
        const bool want = known && passes[i] && (e.flags & Counted);
        if (want == bool(e.flags & Shown))
            return;
        count(m_shown, e, want ? 1 : -1);
        e.flags = quint8(want ? (e.flags | Shown) : (e.flags & ~Shown));
        m_shownAt[i] = quint8(want);
    };
    // The slots whose pass may have changed are those the filter tells when its update before
    // was seen here; else any may have. When the shown states are that update's passes, the
    // filter tells how many change.
    const bool seen = flips.before == m_passesSeen;
    const bool all = flips.all || !seen;
    const bool told = flips.all && seen && m_shownArePasses && flips.before != 0;
    if (known && all && countShownChanges(passes.data(), flips, told)) {
        // Counted by the slots whose shown state changed: fewer than those shown.
    } else if (all || !known) {
        // Counted afresh: far cheaper than one change at a time when most may differ.
        Tally &s = m_shown;
        s.clear();
        std::fill(s.projects.begin(), s.projects.end(), 0);
        std::fill(s.contexts.begin(), s.contexts.end(), 0);
        s.rebuild = true;
        countShownAfresh(passes.data(), known);
    } else {
        for (const qsizetype slot : flips.positions)
            setShown(size_t(slot));
    }
    // After a look at every slot, each slot's shown state is its pass (a slot that passes has
    // a task, and every task is counted).
    m_passesSeen = flips.after;
    m_shownArePasses = known && all;
    publish(m_all);
    publish(m_shown);
}

void QuoCountsStage::countShownAfresh(const quint8 *passes, bool known)
{
    // In ranges of slots on all cores, each with counts of its own, added up afterwards. The
    // word counts of a range are as long as the words known, so ranges are made long enough
    // for adding them up to cost little beside the counting.
    const size_t n = m_entries.size();
    const size_t projectWords = size_t(m_projectWords.texts.size());
    const size_t contextWords = size_t(m_contextWords.texts.size());
    const qsizetype minChunk = std::max<qsizetype>(4096, qsizetype(4 * (projectWords + contextWords)));
    struct Part : States {
        std::vector<qint64> projects, contexts;
    };
    std::vector<Part> parts(size_t(std::max(1, QuoParallel::chunkCount(qsizetype(n), minChunk))));
    QuoParallel::forChunks(qsizetype(n), minChunk, [&](int chunk, qsizetype begin, qsizetype end) {
        Part &part = parts[size_t(chunk)];
        part.projects.assign(projectWords, 0);
        part.contexts.assign(contextWords, 0);
        for (size_t i = size_t(begin); i < size_t(end); ++i) {
            Entry &e = m_entries[i];
            const bool want = known && passes[i] && (e.flags & Counted);
            e.flags = quint8(want ? (e.flags | Shown) : (e.flags & ~Shown));
            m_shownAt[i] = quint8(want);
            if (!want)
                continue;
            countStates(part, e, 1);
            const quint32 *ids = m_ids.data() + e.first;
            for (quint32 k = 0; k < e.projects; ++k)
                ++part.projects[ids[k]];
            ids += e.projects;
            for (quint32 k = 0; k < e.contexts; ++k)
                ++part.contexts[ids[k]];
        }
    });
    Tally &s = m_shown;
    s.projects.resize(std::max(s.projects.size(), projectWords), 0);
    s.contexts.resize(std::max(s.contexts.size(), contextWords), 0);
    for (const Part &part : parts) {
        s.add(part);
        for (size_t w = 0; w < part.projects.size(); ++w)
            s.projects[w] += part.projects[w];
        for (size_t w = 0; w < part.contexts.size(); ++w)
            s.contexts[w] += part.contexts[w];
    }
}

bool QuoCountsStage::countShownChanges(const quint8 *passes, const QuoFilterStage::Flips &flips, bool told)
{
    // How many slots change their shown state, and how many are shown afterwards: what the
    // filter tells when the shown states follow its passes before, else found on all cores
    // over one byte per slot each. A slot shown is counted (uncounting one hides it).
    const size_t n = m_entries.size();
    const quint8 *shownAt = m_shownAt.data();
    // The word counts of a range are as long as the words known, so ranges are made long
    // enough for adding them up to cost little beside the counting (as when counting afresh).
    const size_t projectWords = size_t(m_projectWords.texts.size());
    const size_t contextWords = size_t(m_contextWords.texts.size());
    const qsizetype minChunk = std::max<qsizetype>(16384, qsizetype(4 * (projectWords + contextWords)));
    const int chunks = std::max(1, QuoParallel::chunkCount(qsizetype(n), minChunk));
    std::vector<size_t> changes;   // per range, when found here
    size_t d = flips.flipped, s = flips.passing;
    if (!told) {
        changes.assign(size_t(chunks), 0);
        std::vector<size_t> shownAfter(size_t(chunks), 0);
        QuoParallel::forChunkCount(chunks, qsizetype(n), [&](int chunk, qsizetype begin, qsizetype end) {
            size_t dc = 0, sc = 0;
            for (size_t i = size_t(begin); i < size_t(end); ++i) {
                const quint8 want = passes[i] != 0;
                dc += want != shownAt[i];
                sc += want;
            }
            changes[size_t(chunk)] = dc;
            shownAfter[size_t(chunk)] = sc;
        });
        d = s = 0;
        for (int c = 0; c < chunks; ++c) {
            d += changes[size_t(c)];
            s += shownAfter[size_t(c)];
        }
    }
    // Counting afresh reads every slot's entry and counts the shown ones; counting the changes
    // reads only the entries that change, each at a place of its own.
    if (d > n / 8 + s - s / 8)
        return false;
    // Each range adds what changed into counts of its own, added up afterwards (in range
    // order, as a walk over all slots would).
    struct Part : States {
        std::vector<qint64> projects, contexts;
    };
    std::vector<Part> parts(static_cast<size_t>(chunks));
    QuoParallel::forChunkCount(chunks, qsizetype(n), [&](int chunk, qsizetype begin, qsizetype end) {
        if (!changes.empty() && changes[size_t(chunk)] == 0)
            return;
        Part &part = parts[size_t(chunk)];
        part.projects.assign(projectWords, 0);
        part.contexts.assign(contextWords, 0);
        auto change = [&](size_t i) {
            const quint8 want = passes[i] != 0;
            if (want == m_shownAt[i])
                return;
            Entry &e = m_entries[i];
            if (want && !(e.flags & Counted))
                return;   // no task: never shown
            const qint64 sign = want ? 1 : -1;
            e.flags = quint8(want ? (e.flags | Shown) : (e.flags & ~Shown));
            m_shownAt[i] = want;
            countStates(part, e, sign);
            const quint32 *ids = m_ids.data() + e.first;
            for (quint32 k = 0; k < e.projects; ++k)
                part.projects[ids[k]] += sign;
            ids += e.projects;
            for (quint32 k = 0; k < e.contexts; ++k)
                part.contexts[ids[k]] += sign;
        };
        size_t i = size_t(begin);
#if defined(__SSE2__)
        // Sixteen slots at a time: only those whose pass differs from their shown state (both
        // 0 or 1) are visited.
        for (; i + 16 <= size_t(end); i += 16) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(passes + i));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(shownAt + i));
            unsigned differ = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(p, v))) ^ 0xFFFFu;
            while (differ) {
                change(i + unsigned(__builtin_ctz(differ)));
                differ &= differ - 1;
            }
        }
#endif
        for (; i < size_t(end); ++i)
            change(i);
    });
    Tally &t = m_shown;
    t.projects.resize(std::max(t.projects.size(), projectWords), 0);
    t.contexts.resize(std::max(t.contexts.size(), contextWords), 0);
    for (const Part &part : parts) {
        t.add(part);
        for (size_t w = 0; w < part.projects.size(); ++w)
            t.projects[w] += part.projects[w];
        for (size_t w = 0; w < part.contexts.size(); ++w)
            t.contexts[w] += part.contexts[w];
    }
    // The names are made again from the counts (many may have changed).
    t.rebuild = true;
    return true;
}

void QuoCountsStage::publish(Tally &t)
{
    QuoTasklistMetadata &m = t.metadata;
    const size_t changedWords = t.touchedProjects.size() + t.touchedContexts.size();
    if (!t.rebuild && changedWords > 64 && changedWords > size_t(m.m_projectsArray.size() + m.m_contextsArray.size()) / 4)
        t.rebuild = true;
    auto priorityName = [](int i) { return QString(QChar(char16_t(u'A' + i))); };
    if (t.rebuild) {
        m.initialize();
        for (size_t w = 0; w < t.projects.size(); ++w) {
            if (t.projects[w] > 0)
                m.m_projectTaskCounts.insert(m_projectWords.texts[qsizetype(w)], t.projects[w]);
        }
        for (size_t w = 0; w < t.contexts.size(); ++w) {
            if (t.contexts[w] > 0)
                m.m_contextTaskCounts.insert(m_contextWords.texts[qsizetype(w)], t.contexts[w]);
        }
        for (int i = 0; i < 26; ++i) {
            if (t.priority(i) > 0)
                m.m_priorityTaskCounts.insert(priorityName(i), t.priority(i));
        }
        m.rebuildNamesFromCounts();
    } else {
        for (const quint32 w : t.touchedProjects)
            m.setNameCount(0, m_projectWords.texts[qsizetype(w)], t.projects[w]);
        for (const quint32 w : t.touchedContexts)
            m.setNameCount(1, m_contextWords.texts[qsizetype(w)], t.contexts[w]);
        for (int i = 0; i < 26; ++i) {
            if (t.touchedPriorities & (quint32(1) << i))
                m.setNameCount(2, priorityName(i), t.priority(i));
        }
    }
    for (const quint32 w : t.touchedProjects)
        t.projectTouched[w] = 0;
    for (const quint32 w : t.touchedContexts)
        t.contextTouched[w] = 0;
    t.touchedProjects.clear();
    t.touchedContexts.clear();
    t.touchedPriorities = 0;
    t.rebuild = false;
    m.m_allTaskCount = t.n[States::Tasks];
    m.m_completedTaskCount = t.n[States::Completed];
    m.m_incompleteTaskCount = t.n[States::Tasks] - t.n[States::Completed];
    m.m_dueTodayTaskCount = t.due(DueState::DueToday);
    m.m_overdueTaskCount = t.due(DueState::Overdue);
    m.m_notDueTaskCount = t.due(DueState::NotDue);
    m.m_noDueDateTaskCount = t.due(DueState::NoDueDate);
    m.m_hiddenCount = t.n[States::Hidden];
    m.m_projectsCount = m.m_projectsSet.size();
    m.m_contextsCount = m.m_contextsSet.size();
    m.m_prioritiesCount = m.m_prioritiesSet.size();
}
