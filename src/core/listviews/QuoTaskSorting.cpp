// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTaskSorting.h"

#include <QCoreApplication>

#include "core/listviews/QuoCollationKeys.h"
#include "core/listviews/QuoSortOrder.h"
#include "core/listviews/QuoSortItem.h"
#include "core/parallel/QuoParallel.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <cstring>
#include <atomic>
#include <deque>
#include <thread>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

using namespace QuoSortItems;

namespace {

// Tasks a range of the work on all cores holds at least: fewer stay on one thread.
constexpr qsizetype kItemsPerChunk = 8192;

// A list of `n` tasks whose elements `make(k, at)` constructs at `at`, on all cores: the
// memory of a long list is first touched by the threads that fill it, where a list made with
// its size would first be filled with null pointers on one thread. `make` must not throw.
template <typename Make>
QList<QuoTaskPtr> listMadeInParallel(qsizetype n, const Make &make);

// Puts tasks[order[k]] at place k for k below `count`, the rest of the list null, on all
// cores: moved when the list is its own, else copied (the list shared with another stays as
// it is). Tasks of one read share one count, which threads copying at once would fight over:
// such a list is detached first, on one thread, and then moved.
void placeTasks(QList<QuoTaskPtr> &tasks, const quint32 *order, qsizetype count)
{
    const qsizetype n = tasks.size();
    const QuoTaskPtr *const in = std::as_const(tasks).constData();
    auto oneOwner = [&] {
        const QuoTaskPtr &a = in[0], &b = in[n / 2], &c = in[n - 1];
        return a && b && c && !a.owner_before(b) && !b.owner_before(a) && !a.owner_before(c) && !c.owner_before(a);
    };
    if (!tasks.isDetached() && n > 0 && oneOwner())
        tasks.detach();
    const bool own = tasks.isDetached();
    QuoTaskPtr *const from = own ? tasks.data() : nullptr;
    QList<QuoTaskPtr> sorted = listMadeInParallel(n, [&](qsizetype k, QuoTaskPtr *at) {
        if (k >= count) {
            new (at) QuoTaskPtr();
        } else if (own) {
            if (k + 16 < count)
                __builtin_prefetch(from + order[k + 16]);
            new (at) QuoTaskPtr(std::move(from[order[k]]));
        } else {
            // Each copy counts on the task's control block, which a task made on its own has
            // right before the task: ask for that memory early.
            if (k + 16 < count)
                __builtin_prefetch(reinterpret_cast<const void *>(quintptr(in[order[k + 16]].get()) - 16), 1);
            new (at) QuoTaskPtr(in[order[k]]);
        }
    });
    tasks.swap(sorted);
}

template <typename Make>
QList<QuoTaskPtr> listMadeInParallel(qsizetype n, const Make &make)
{
    if (n <= 0)
        return {};
    auto [header, data] = QTypedArrayData<QuoTaskPtr>::allocate(n);
    if (!header)
        throw std::bad_alloc();
    QuoParallel::forChunks(n, kItemsPerChunk, [&, data = data](int, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            make(k, data + k);
    });
    return QList<QuoTaskPtr>(QArrayDataPointer<QuoTaskPtr>(header, data, n));
}

// English names (read by sortTypeFromText), marked for the translated names
// the status bar shows.
const char *const kSortNames[] = {
    QT_TRANSLATE_NOOP("QuoTaskSorting", "File"),          QT_TRANSLATE_NOOP("QuoTaskSorting", "Priority"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Project"),       QT_TRANSLATE_NOOP("QuoTaskSorting", "Context"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Due Date"),      QT_TRANSLATE_NOOP("QuoTaskSorting", "Creation Date"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Completion Date"), QT_TRANSLATE_NOOP("QuoTaskSorting", "Threshold Date"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Alphabetical")};

} // namespace

QString QuoTaskSorting::sortTypeName(QuoSortType sortType)
{
    return QString::fromLatin1(kSortNames[QuoSortTypes::number(QuoSortTypes::ordering(sortType))]);
}

QString QuoTaskSorting::localizedSortTypeName(QuoSortType sortType)
{
    return QCoreApplication::translate("QuoTaskSorting", kSortNames[QuoSortTypes::number(QuoSortTypes::ordering(sortType))]);
}

std::optional<QuoSortType> QuoTaskSorting::sortTypeFromText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return QuoSortTypes::fromIndex(n);
    QString squeezed;
    for (const QChar c : t) {
        if (!c.isSpace())
            squeezed += c.toLower();
    }
    for (const QuoSortType type : QuoSortTypes::all) {
        if (QString::fromLatin1(kSortNames[QuoSortTypes::number(type)]).remove(QLatin1Char(' ')).toLower() == squeezed)
            return type;
    }
    return std::nullopt;
}


// The per-task entries: a deque (entries never move), an open-addressing index by task
// pointer, and the key bytes in large blocks instead of one allocation per key.
class QuoTaskSorter::KeyCache {
public:
    qsizetype size() const { return qsizetype(m_count); }

    CacheEntry &entryFor(const QuoTask *task)
    {
        writeEmptySlots();
        if (2 * (m_count + 1) > m_capacity)
            rehash(std::max<size_t>(1024, 2 * m_capacity));
        size_t i = slotOf(task);
        while (m_slots[i].task) {
            if (m_slots[i].task == task)
                return *m_slots[i].entry;
            i = (i + 1) & m_mask;
        }
        CacheEntry *e;
        if (!m_free.empty()) {
            e = m_free.back();
            m_free.pop_back();
        } else {
            e = &m_storage.emplace_back();
        }
        e->task = task;
        m_slots[i] = {task, e};
        ++m_count;
        return *e;
    }

    // The task's entry, or null; changes nothing. Threads may look up at once.
    const CacheEntry *find(const QuoTask *task) const
    {
        if (m_count == 0)
            return nullptr;
        size_t i = slotOf(task);
        for (;;) {
            const QuoTask *at = std::atomic_ref<const QuoTask *>(const_cast<const QuoTask *&>(m_slots[i].task))
                                    .load(std::memory_order_acquire);
            if (!at)
                return nullptr;
            if (at == task)
                return std::atomic_ref<CacheEntry *>(const_cast<CacheEntry *&>(m_slots[i].entry)).load(std::memory_order_acquire);
            i = (i + 1) & m_mask;
        }
    }

    // Many new entries entered at once go by the region of the table in which their look-up
    // starts: each region is filled by one thread, in memory of a size the core's cache holds,
    // without atomic operations.
    static constexpr int kRegions = 64;
    struct Pending {
        const QuoTask *task;
        CacheEntry *entry;
    };
    // New entries of tasks that have none (from entries given to adoptEntries()), sorted by
    // region: region r's are pending[start[r]] up to pending[start[r + 1]].
    struct PendingGroup {
        std::vector<Pending> pending;
        std::array<quint32, kRegions + 1> start{};
    };
    // Sorts `entries` (new ones, of tasks) into a group; the room must have been reserved.
    PendingGroup group(std::vector<CacheEntry> &entries) const
    {
        PendingGroup g;
        std::array<quint32, kRegions + 1> &start = g.start;
        for (const CacheEntry &e : entries)
            ++start[size_t(regionOf(e.task)) + 1];
        for (int r = 0; r < kRegions; ++r)
            start[size_t(r) + 1] += start[size_t(r)];
        std::array<quint32, kRegions> at;
        std::copy(start.begin(), start.begin() + kRegions, at.begin());
        g.pending.resize(entries.size());
        for (CacheEntry &e : entries)
            g.pending[at[size_t(regionOf(e.task))]++] = {e.task, &e};
        return g;
    }
    // Enters the groups' entries (on all cores for many); returns those not entered because
    // their task got one from another (the same task twice in a list), for release().
    std::vector<CacheEntry *> enterMany(const std::vector<PendingGroup> &groups, bool parallel)
    {
        const size_t regionSize = m_capacity / kRegions;
        std::array<std::vector<Pending>, kRegions> deferred;
        std::array<std::vector<CacheEntry *>, kRegions> twice;
        std::array<size_t, kRegions> entered{};
        auto enterRegion = [&](int r) {
            // A look-up that runs past the region's last slot is left for afterwards: the slots
            // beyond are another thread's.
            const size_t end = size_t(r + 1) * regionSize;
            if (m_unwritten)
                std::fill(m_slots.get() + size_t(r) * regionSize, m_slots.get() + end, Slot{nullptr, nullptr});
            for (const PendingGroup &g : groups) {
                for (quint32 k = g.start[size_t(r)]; k < g.start[size_t(r) + 1]; ++k) {
                    const Pending p = g.pending[k];
                    size_t i = slotOf(p.task);
                    while (i < end && m_slots[i].task && m_slots[i].task != p.task)
                        ++i;
                    if (i == end) {
                        deferred[size_t(r)].push_back(p);
                    } else if (m_slots[i].task) {
                        twice[size_t(r)].push_back(p.entry);
                    } else {
                        m_slots[i] = {p.task, p.entry};
                        ++entered[size_t(r)];
                    }
                }
            }
        };
        if (parallel) {
            QuoParallel::forChunkCount(kRegions, kRegions, [&](int, qsizetype begin, qsizetype end) {
                for (qsizetype r = begin; r < end; ++r)
                    enterRegion(int(r));
            });
        } else {
            for (int r = 0; r < kRegions; ++r)
                enterRegion(r);
        }
        m_unwritten = false;
        std::vector<CacheEntry *> notEntered;
        for (int r = 0; r < kRegions; ++r) {
            m_count += entered[size_t(r)];
            notEntered.insert(notEntered.end(), twice[size_t(r)].begin(), twice[size_t(r)].end());
        }
        for (const auto &left : deferred) {
            for (const Pending &p : left) {
                size_t i = slotOf(p.task);
                while (m_slots[i].task && m_slots[i].task != p.task)
                    i = (i + 1) & m_mask;
                if (m_slots[i].task) {
                    notEntered.push_back(p.entry);
                } else {
                    m_slots[i] = {p.task, p.entry};
                    ++m_count;
                }
            }
        }
        return notEntered;
    }
    void adoptEntries(std::vector<CacheEntry> entries) { m_entryChunks.push_back(std::move(entries)); }
    // Gives an entry that was not entered back for reuse.
    void release(CacheEntry *e)
    {
        m_liveBytes -= e->size;
        *e = CacheEntry();
        m_free.push_back(e);
    }

    // Takes a block of key bytes made elsewhere; `live` of them belong to entries.
    void adopt(std::unique_ptr<char[]> block, size_t size)
    {
        m_blocks.push_back(std::move(block));
        m_arenaBytes += size;
    }
    void addLive(size_t bytes) { m_liveBytes += bytes; }

    // Asks the memory for where the task's entry is looked up.
    void prefetch(const QuoTask *task) const
    {
        if (m_capacity)
            __builtin_prefetch(&m_slots[slotOf(task)]);
    }

    // Room for `n` entries. With `forMany` an empty table's slots may be left unwritten until
    // enterMany() writes them region by region (each thread first touching memory it then
    // fills, and that stays in its cache).
    void reserve(size_t n, bool forMany = false)
    {
        if (forMany && m_count == 0) {
            size_t capacity = 1024;
            while (2 * n > capacity)
                capacity *= 2;
            if (capacity > m_capacity || m_unwritten) {
                m_slots = {static_cast<Slot *>(allocateLarge(capacity * sizeof(Slot))), FreeSlots{capacity}};
                m_capacity = capacity;
                m_mask = capacity - 1;
                m_unwritten = true;
            }
            return;
        }
        writeEmptySlots();
        size_t capacity = std::max<size_t>(1024, m_capacity);
        while (2 * n > capacity)
            capacity *= 2;
        if (capacity > m_capacity)
            rehash(capacity);
    }

    // Stores a key's bytes; they stay until the cache is compacted or cleared.
    const char *store(const char *bytes, size_t n)
    {
        if (n > m_left) {
            const size_t block = std::max<size_t>(n, 1 << 20);
            m_blocks.push_back(std::make_unique<char[]>(block));
            m_next = m_blocks.back().get();
            m_left = block;
            m_arenaBytes += block;
        }
        char *at = m_next;
        std::memcpy(at, bytes, n);
        m_next += n;
        m_left -= n;
        m_liveBytes += n;
        return at;
    }

    void reset(CacheEntry &e)
    {
        m_liveBytes -= e.size;
        const QuoTask *task = e.task;
        e = CacheEntry();
        e.task = task;
    }

    // Whether entries of gone tasks or bytes of replaced keys take far more than the live ones.
    bool wantsTrim(qsizetype liveTasks) const
    {
        return qsizetype(m_count) > 2 * liveTasks + 1024 || m_arenaBytes > 2 * m_liveBytes + (size_t(4) << 20);
    }

    // Frees the entries of tasks not in `alive`; moves the live keys into fresh blocks when
    // most of the stored bytes belong to keys no longer used. Returns whether key bytes moved.
    bool trim(const QSet<const QuoTask *> &alive)
    {
        writeEmptySlots();
        std::vector<CacheEntry *> live;
        live.reserve(m_count);
        for (size_t i = 0; i < m_capacity; ++i) {
            const Slot slot = m_slots[i];
            if (!slot.task)
                continue;
            if (alive.contains(slot.task)) {
                live.push_back(slot.entry);
            } else {
                reset(*slot.entry);
                slot.entry->task = nullptr;
                m_free.push_back(slot.entry);
            }
        }
        std::fill(m_slots.get(), m_slots.get() + m_capacity, Slot{nullptr, nullptr});
        m_count = 0;
        for (CacheEntry *e : live) {
            size_t i = slotOf(e->task);
            while (m_slots[i].task)
                i = (i + 1) & m_mask;
            m_slots[i] = {e->task, e};
            ++m_count;
        }
        if (m_arenaBytes <= 2 * m_liveBytes + (size_t(4) << 20))
            return false;
        // Copy the live keys out of the old blocks into new ones.
        std::vector<std::unique_ptr<char[]>> old;
        old.swap(m_blocks);
        m_next = nullptr;
        m_left = 0;
        m_arenaBytes = 0;
        m_liveBytes = 0;
        for (CacheEntry *e : live) {
            if (e->key)
                e->key = store(e->key, e->size);
        }
        return true;
    }

private:
    size_t slotOf(const QuoTask *task) const
    {
        return size_t((quintptr(task) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & m_mask;
    }
    int regionOf(const QuoTask *task) const { return int(slotOf(task) / (m_capacity / kRegions)); }

    // One slot holds a task and its entry, so that a look-up reads one place in memory.
    struct Slot {
        const QuoTask *task;
        CacheEntry *entry;
    };
    struct FreeSlots {
        FreeSlots(size_t slotCount = 0) noexcept : count(slotCount) {}
        size_t count;
        void operator()(Slot *table) const { freeLarge(table, count * sizeof(Slot)); }
    };

    void writeEmptySlots()
    {
        if (!m_unwritten)
            return;
        Slot *const table = m_slots.get();
        QuoParallel::forChunks(qsizetype(m_capacity), 65536, [table](int, qsizetype begin, qsizetype end) {
            std::fill(table + begin, table + end, Slot{nullptr, nullptr});
        });
        m_unwritten = false;
    }

    void rehash(size_t capacity)
    {
        writeEmptySlots();
        // The empty slots are written on all cores for a large table: its pages are then first
        // touched by a write (a read of fresh zeroed memory first maps a shared zero page,
        // which every thread's first write must then replace).
        std::unique_ptr<Slot[], FreeSlots> table(static_cast<Slot *>(allocateLarge(capacity * sizeof(Slot))),
                                                 FreeSlots{capacity});
        Slot *const fresh = table.get();
        QuoParallel::forChunks(qsizetype(capacity), 65536, [fresh](int, qsizetype begin, qsizetype end) {
            std::fill(fresh + begin, fresh + end, Slot{nullptr, nullptr});
        });
        table.swap(m_slots);
        const size_t old = m_capacity;
        m_capacity = capacity;
        m_mask = capacity - 1;
        for (size_t i = 0; i < old; ++i) {
            if (!table[i].task)
                continue;
            size_t j = slotOf(table[i].task);
            while (m_slots[j].task)
                j = (j + 1) & m_mask;
            m_slots[j] = table[i];
        }
    }

    std::deque<CacheEntry> m_storage;
    std::vector<std::vector<CacheEntry>> m_entryChunks;
    std::vector<CacheEntry *> m_free;
    std::unique_ptr<Slot[], FreeSlots> m_slots{nullptr, FreeSlots(0)};
    size_t m_capacity = 0;
    size_t m_mask = 0;
    bool m_unwritten = false;   // the slots are not written yet (see reserve())
    size_t m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    size_t m_left = 0;
    size_t m_arenaBytes = 0;
    size_t m_liveBytes = 0;
};

QuoTaskSorter::QuoTaskSorter() : m_cache(std::make_unique<KeyCache>()), m_keys(std::make_unique<QuoCollationKeys>())
{
}

QByteArray QuoTaskSorter::makeCollationKey(const QString &text)
{
    ++m_keysComputed;
    return m_keys->sortKey(text);
}

QuoTaskSorter::CacheEntry &QuoTaskSorter::entryFor(const QuoTask &task)
{
    return m_cache->entryFor(&task);
}

TextKeyRef QuoTaskSorter::collationKey(CacheEntry &e, const QuoTask &task)
{
    // An entry belongs to one task object; its key stands while the task's line is the one
    // the key was made from.
    const QuoTaskLine &raw = task.rawLine();
    if (e.raw != raw || e.raw.isNull() != raw.isNull()) {
        m_cache->reset(e);
        e.raw = raw;
    }
    if (!e.have) {
        // The start of the key will do while it tells the line from the others; the whole
        // key is made when a comparison needs it.
        ++m_keysComputed;
        e.partial = !raw.view().withUtf16([&](QStringView line) {
            return m_keys->keyPrefix(line, m_scratch, kPartialKeyBytes);
        });
        e.key = m_cache->store(m_scratch.constData(), size_t(m_scratch.size()));
        e.size = quint32(m_scratch.size());
        e.have = true;
    }
    return {e.key, e.size, e.partial};
}

void QuoTaskSorter::joinWords(const QuoTask &task, int which, QVarLengthArray<QChar, 256> &joined)
{
    const qsizetype count = which == 0 ? task.projectCount() : task.contextCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (i) {
            joined.append(u',');
            joined.append(u' ');
        }
        const QuoTextView word = which == 0 ? task.projectAt(i) : task.contextAt(i);
        const qsizetype at = joined.size();
        joined.resize(at + word.size());
        word.widen(reinterpret_cast<char16_t *>(joined.data() + at));
    }
}

TextKeyRef QuoTaskSorter::wordsKey(const QuoTask &task, int which)
{
    // The projects (contexts) joined with ", ", without making a string for the look-up:
    // many tasks share their text, and each distinct text has one key.
    QVarLengthArray<QChar, 256> joined;
    joinWords(task, which, joined);
    const QStringView text(joined.constData(), joined.size());
    auto it = m_textKeys.find(text);
    if (it == m_textKeys.end()) {
        const QString copy = text.toString();
        it = m_textKeys.emplace(copy, makeCollationKey(copy)).first;
    }
    return {it->second.constData(), quint32(it->second.size()), false};
}

void QuoTaskSorter::limitWordKeys()
{
    // Items made before point into the keys: dropping them makes those items stale.
    if (m_textKeys.size() > 100000) {
        ++m_keyGeneration;
        m_textKeys.clear();
    }
}

QByteArrayView QuoTaskSorter::wholeCollationKey(CacheEntry &e)
{
    if (!e.partial)
        return QByteArrayView(e.key, e.size);
    if (e.whole.isEmpty())
        e.whole = makeCollationKey(e.raw.toString());
    return e.whole;
}

int QuoTaskSorter::compare(const QuoTask &a, const QuoTask &b, QuoSortType sortType)
{
    auto keyOf = [this](const QuoTask &t) {
        return [this, &t](int which) { return which == 2 ? collationKey(t) : wordsKey(t, which); };
    };
    const SortItem ia = makeItem(a, sortType, 0, keyOf(a));
    const SortItem ib = makeItem(b, sortType, 1, keyOf(b));
    const WholeKey whole = [this, &a, &b](quint32 index) {
        return wholeCollationKey(entryFor(index == 0 ? a : b));
    };
    return compareItems(ia, ib, &whole, knownTextBytes(sortType));
}

QuoTaskSorter::~QuoTaskSorter() = default;

void QuoTaskSorter::makeItems(const QuoTaskPtr *tasks, qsizetype n, QuoSortType sortType, SortItem *out)
{
    const QuoSortType type = QuoSortTypes::ordering(sortType);
    const int chunks = QuoParallel::chunkCount(n, kItemsPerChunk);
    auto empty = [](qsizetype i) { return SortItem{0, 0, 0, 0, 0, nullptr, 0, 0, quint32(i)}; };
    auto serially = [&] {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = tasks[i] ? item(*tasks[i], type, quint32(i)) : empty(i);
    };
    // On one thread the keys of a long list are made as on several (in one range): its entries
    // are then entered region by region, which misses the caches far less than one by one.
    if (chunks <= 1 && (type != QuoSortType::Alphabetical || n < 2 * kItemsPerChunk)) {
        serially();
        return;
    }
    constexpr qsizetype ahead = 8;   // tasks are scattered in memory: ask for them early
    if (type == QuoSortType::Project || type == QuoSortType::Context) {
        // Each distinct text of words has one key: the texts known are looked up on all
        // cores, the new ones are keyed one by one afterwards (usually few).
        const int which = type == QuoSortType::Project ? 0 : 1;
        // Per range: the texts not known, each once (by number), and the tasks that have one.
        struct Range {
            std::unordered_map<QString, quint32, ViewHash, ViewEqual> numbers;
            std::vector<QString> texts;
            std::vector<std::pair<qsizetype, quint32>> waiting;
            std::vector<TextKeyRef> keys;
        };
        std::vector<Range> ranges(static_cast<size_t>(chunks));
        const bool anyKnown = !m_textKeys.empty();
        QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
            Range &range = ranges[size_t(chunk)];
            for (qsizetype i = begin; i < end; ++i) {
                if (i + ahead < end)
                    __builtin_prefetch(tasks[i + ahead].get());
                const QuoTask *t = tasks[i].get();
                if (!t) {
                    out[i] = empty(i);
                    continue;
                }
                QVarLengthArray<QChar, 256> joined;
                joinWords(*t, which, joined);
                const QStringView text(joined.constData(), joined.size());
                if (anyKnown) {
                    const auto it = m_textKeys.find(text);
                    if (it != m_textKeys.end()) {
                        const TextKeyRef key{it->second.constData(), quint32(it->second.size()), false};
                        out[i] = makeItem(*t, type, quint32(i), [&key](int) { return key; });
                        continue;
                    }
                }
                auto known = range.numbers.find(text);
                if (known == range.numbers.end()) {
                    range.texts.push_back(text.toString());
                    known = range.numbers.emplace(range.texts.back(), quint32(range.texts.size() - 1)).first;
                }
                range.waiting.emplace_back(i, known->second);
            }
        });
        // The new texts, each once, keyed (on all cores when there are many).
        std::vector<QString> fresh;
        {
            std::unordered_map<QString, bool, ViewHash, ViewEqual> seen;
            for (const Range &range : ranges) {
                for (const QString &text : range.texts) {
                    if (m_textKeys.find(text) == m_textKeys.end() && seen.emplace(text, true).second)
                        fresh.push_back(text);
                }
            }
        }
        std::vector<QByteArray> freshKeys(fresh.size());
        const int keyChunks = QuoParallel::chunkCount(qsizetype(fresh.size()), 256);
        std::vector<std::unique_ptr<QuoCollationKeys>> collators;
        for (int c = 0; c < keyChunks && keyChunks > 1; ++c)
            collators.push_back(m_keys->clone());
        const bool cloned = std::all_of(collators.begin(), collators.end(), [](const auto &k) { return k != nullptr; });
        if (keyChunks > 1 && cloned) {
            QuoParallel::forChunkCount(keyChunks, qsizetype(fresh.size()), [&](int chunk, qsizetype begin, qsizetype end) {
                for (qsizetype k = begin; k < end; ++k)
                    freshKeys[size_t(k)] = collators[size_t(chunk)]->sortKey(fresh[size_t(k)]);
            });
        } else {
            for (size_t k = 0; k < fresh.size(); ++k)
                freshKeys[k] = m_keys->sortKey(fresh[k]);
        }
        for (size_t k = 0; k < fresh.size(); ++k) {
            m_textKeys.emplace(fresh[k], freshKeys[k]);
            ++m_keysComputed;
        }
        for (Range &range : ranges) {
            for (const QString &text : range.texts) {
                const QByteArray &key = m_textKeys.find(text)->second;
                range.keys.push_back({key.constData(), quint32(key.size()), false});
            }
        }
        QuoParallel::forChunkCount(chunks, qsizetype(chunks), [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype c = begin; c < end; ++c) {
                const Range &range = ranges[size_t(c)];
                for (const auto &[i, number] : range.waiting) {
                    const TextKeyRef &key = range.keys[number];
                    out[i] = makeItem(*tasks[i], type, quint32(i), [&key](int) { return key; });
                }
            }
        });
        return;
    }
    if (type != QuoSortType::Alphabetical) {
        auto noText = [](int) -> TextKeyRef { return {nullptr, 0, false}; };
        QuoParallel::forChunkCount(chunks, n, [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                if (i + ahead < end)
                    __builtin_prefetch(tasks[i + ahead].get());
                out[i] = tasks[i] ? makeItem(*tasks[i], type, quint32(i), noText) : empty(i);
            }
        });
        return;
    }
    // The key of each line: the keys kept are looked up and the others made on all cores,
    // each range with its own copy of the collator and its own blocks of key bytes, the items
    // pointing into those; the new entries are entered afterwards, region by region.
    m_cache->reserve(size_t(m_cache->size() + n), true);
    std::vector<std::unique_ptr<QuoCollationKeys>> copies;
    std::vector<QuoCollationKeys *> keys{m_keys.get()};
    if (chunks > 1) {
        keys.clear();
        for (int c = 0; c < chunks; ++c) {
            copies.push_back(m_keys->clone());
            if (!copies.back()) {
                serially();
                return;
            }
            keys.push_back(copies.back().get());
        }
    }
    // A task whose entry holds the key of another line, taken one by one afterwards.
    struct Made {
        qsizetype index;
        const char *key;
        quint32 size;
        bool partial;
    };
    struct Range {
        std::vector<std::unique_ptr<char[]>> blocks;
        std::vector<size_t> blockSizes;
        std::vector<CacheEntry> entries;
        KeyCache::PendingGroup group;
        size_t keyBytes = 0;   // of the new entries
        qint64 computed = 0;
        std::vector<Made> later;
    };
    std::vector<Range> ranges(static_cast<size_t>(chunks));
    // A fresh sorter has no keys to look up (the first sort of a list).
    const bool anyKept = m_cache->size() > 0;
    QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
        Range &range = ranges[size_t(chunk)];
        QuoCollationKeys &collation = *keys[size_t(chunk)];
        char *next = nullptr;
        size_t left = 0;
        auto store = [&](const QByteArray &key) {
            const size_t size = size_t(key.size());
            if (size > left) {
                const size_t block = std::max<size_t>(size, 256 << 10);
                range.blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
                range.blockSizes.push_back(block);
                next = range.blocks.back().get();
                left = block;
            }
            char *at = next;
            std::memcpy(at, key.constData(), size);
            next += size;
            left -= size;
            return static_cast<const char *>(at);
        };
        if (!anyKept)
            range.entries.reserve(size_t(end - begin));
        // The entries hold a copy of their task's line. Lines of one read share one
        // allocation, whose count every copy would raise (threads fighting over one counter):
        // a run of lines sharing one takes its references at once.
        const QuoTaskLine *run = nullptr;
        qsizetype runCount = 0;
        QByteArray scratch;
        for (qsizetype i = begin; i < end; ++i) {
            if (i + ahead < end) {
                __builtin_prefetch(tasks[i + ahead].get());
                if (anyKept)
                    m_cache->prefetch(tasks[i + ahead].get());
            }
            const QuoTask *t = tasks[i].get();
            if (!t) {
                out[i] = empty(i);
                continue;
            }
            const QuoTaskLine &raw = t->rawLine();
            const CacheEntry *e = anyKept ? m_cache->find(t) : nullptr;
            if (e && e->have && e->raw == raw && e->raw.isNull() == raw.isNull()) {
                const TextKeyRef key{e->key, e->size, e->partial};
                out[i] = makeItem(*t, type, quint32(i), [&key](int) { return key; });
                continue;
            }
            const bool partial = !raw.view().withUtf16(
                [&](QStringView line) { return collation.keyPrefix(line, scratch, kPartialKeyBytes); });
            const TextKeyRef key{store(scratch), quint32(scratch.size()), partial};
            ++range.computed;
            out[i] = makeItem(*t, type, quint32(i), [&key](int) { return key; });
            if (e) {
                range.later.push_back({i, key.data, key.size, key.partial});
                continue;
            }
            CacheEntry &made = range.entries.emplace_back();
            made.task = t;
            made.raw = QuoTaskLine::copyWithoutReference(raw);
            made.key = key.data;
            made.size = key.size;
            made.partial = key.partial;
            made.have = true;
            range.keyBytes += key.size;
            if (run && run->sharesAllocationWith(raw)) {
                ++runCount;
            } else {
                if (run)
                    QuoTaskLine::takeReferences(*run, runCount);
                run = &raw;
                runCount = 1;
            }
        }
        if (run)
            QuoTaskLine::takeReferences(*run, runCount);
        range.group = m_cache->group(range.entries);
    });
    std::vector<KeyCache::PendingGroup> groups;
    groups.reserve(ranges.size());
    for (Range &range : ranges) {
        for (size_t b = 0; b < range.blocks.size(); ++b)
            m_cache->adopt(std::move(range.blocks[b]), range.blockSizes[b]);
        m_cache->addLive(range.keyBytes);
        m_keysComputed += range.computed;
        groups.push_back(std::move(range.group));
        m_cache->adoptEntries(std::move(range.entries));
    }
    for (CacheEntry *e : m_cache->enterMany(groups, chunks > 1)) {
        // The same task at another place of the list, entered there (with the same key).
        m_cache->release(e);
    }
    for (const Range &range : ranges) {
        for (const Made &m : range.later) {
            const QuoTask &t = *tasks[m.index];
            CacheEntry &e = entryFor(t);
            m_cache->reset(e);
            e.raw = t.rawLine();
            e.key = m.key;
            e.size = m.size;
            e.partial = m.partial;
            e.have = true;
            m_cache->addLive(m.size);
        }
    }
}

void QuoTaskSorter::trimCache(const QList<QuoTaskPtr> &live)
{
    // Drop entries of tasks that are gone, once the cache holds far more than the live list.
    // Entries of live tasks stay where they are.
    if (!m_cache->wantsTrim(live.size()))
        return;
    QSet<const QuoTask *> alive;
    alive.reserve(live.size());
    for (const QuoTaskPtr &t : live)
        alive.insert(t.get());
    // Moved key bytes leave items made before pointing at the old ones.
    if (m_cache->trim(alive))
        ++m_keyGeneration;
}

SortItem QuoTaskSorter::item(const QuoTask &task, QuoSortType type, quint32 index)
{
    return makeItem(task, type, index, [this, &task](int which) {
        return which == 2 ? collationKey(task) : wordsKey(task, which);
    });
}

QByteArrayView QuoTaskSorter::wholeKey(const QuoTask &task)
{
    return wholeCollationKey(entryFor(task));
}

WholeKey QuoTaskSorter::sharedWholeKey(const QuoTaskPtr *tasks)
{
    // Comparisons on several threads ask for whole keys (of items that agree on all they
    // hold). Each entry's whole key is made once, under one of several locks (the one for
    // the entry) with that lock's own copy of the collator (made when first needed), and
    // stays where it is once made.
    constexpr size_t kLocks = 64;
    struct Shared {
        std::mutex locks[kLocks];
        std::unique_ptr<QuoCollationKeys> keys[kLocks];
        std::deque<QByteArray> unkept;   // keys of tasks without an entry (under locks[0])
    };
    auto shared = std::make_shared<Shared>();
    return [this, tasks, shared](quint32 i) -> QByteArrayView {
        const QuoTask *task = tasks[i].get();
        CacheEntry *e = const_cast<CacheEntry *>(m_cache->find(task));
        if (e && !e->partial)
            return QByteArrayView(e->key, e->size);
        const size_t k = e ? size_t((quintptr(e) >> 4) * 0x9E3779B97F4A7C15ull >> 58) % kLocks : 0;
        const std::lock_guard lock(shared->locks[k]);
        if (!shared->keys[k])
            shared->keys[k] = m_keys->clone();
        // Without a copy of the collator, every whole key is made with the sorter's own one,
        // under the first lock.
        std::unique_lock<std::mutex> first;
        const QuoCollationKeys *collation = shared->keys[k].get();
        if (!collation) {
            if (k != 0)
                first = std::unique_lock(shared->locks[0]);
            collation = m_keys.get();
        }
        if (!e)
            return shared->unkept.emplace_back(task->rawTextView().withUtf16(
                [&](QStringView line) { return collation->sortKey(line); }));
        if (e->whole.isEmpty()) {
            e->whole = e->raw.view().withUtf16([&](QStringView line) { return collation->sortKey(line); });
            std::atomic_ref<qint64>(m_keysComputed).fetch_add(1, std::memory_order_relaxed);
        }
        return e->whole;
    };
}

qsizetype QuoTaskSorter::sortedTextOrder(const QuoTaskPtr *in, qsizetype n, QuoSortType type, quint32 *out)
{
    limitWordKeys();
    if (m_cache->size() == 0 && type == QuoSortType::Alphabetical)
        m_cache->reserve(size_t(n), true);
    // Every item is written by makeItems() (on all cores), the order found without moving them.
    std::vector<SortItem, UninitialisedAllocator<SortItem>> items(static_cast<size_t>(n));
    makeItems(in, n, type, items.data());
    const WholeKey whole = sharedWholeKey(in);
    const ItemLess less{&whole, knownTextBytes(type)};
    return sortedIndexes(items.data(), in, n, type, less, out);
}

void QuoTaskSorter::sort(QList<QuoTaskPtr> &tasks, QuoSortType sortType)
{
    const QuoSortType type = QuoSortTypes::ordering(sortType);
    const bool textKeys = type == QuoSortType::Project || type == QuoSortType::Context || type == QuoSortType::Alphabetical;
    if (!textKeys) {
        sortByNumbers(tasks, type);
        return;
    }
    const qsizetype n = tasks.size();
    const QuoTaskPtr *in = std::as_const(tasks).constData();
    std::vector<quint32, UninitialisedAllocator<quint32>> order(static_cast<size_t>(n));
    const qsizetype count = sortedTextOrder(in, n, type, order.data());
    placeTasks(tasks, order.data(), count);
    trimCache(tasks);
}

namespace {

// Twelve bytes, not sixteen: a million of them, twice over, while a list is sorted.
struct __attribute__((packed)) KeyIndex {
    quint64 key;
    quint32 index;
};
static_assert(sizeof(KeyIndex) == 12);

// A stable LSD radix sort of `n` items by `key`, eleven bits a pass, over the digits in which
// the keys differ (a digit every key has the same is no pass). With several chunks each chunk
// counts its digits, the chunks' places in every bucket follow in chunk order (so equal keys
// keep their order), and each chunk scatters its own, on all cores. `other` is room for n
// items; returns the one of the two buffers that holds the sorted items.
KeyIndex *radixSortByKey(KeyIndex *items, KeyIndex *other, qsizetype n, int chunks)
{
    constexpr int bits = 11;
    constexpr size_t buckets = size_t(1) << bits;
    chunks = std::max(1, chunks);
    std::vector<quint64> anyOf(static_cast<size_t>(chunks), 0);
    std::vector<quint64> allOf(static_cast<size_t>(chunks), ~quint64(0));
    QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
        quint64 any = 0, all = ~quint64(0);
        for (qsizetype i = begin; i < end; ++i) {
            any |= items[i].key;
            all &= items[i].key;
        }
        anyOf[size_t(chunk)] = any;
        allOf[size_t(chunk)] = all;
    });
    quint64 any = 0, all = ~quint64(0);
    for (int chunk = 0; chunk < chunks; ++chunk) {
        any |= anyOf[size_t(chunk)];
        all &= allOf[size_t(chunk)];
    }
    const quint64 differ = any & ~all;   // set in some key and clear in another
    std::unique_ptr<size_t[]> count(new size_t[size_t(chunks) * buckets]);
    for (int shift = 0; shift < 64 && (differ >> shift) != 0; shift += bits) {
        if (((differ >> shift) & (buckets - 1)) == 0)
            continue;
        QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
            size_t *const c = count.get() + size_t(chunk) * buckets;
            std::fill(c, c + buckets, 0);
            for (qsizetype i = begin; i < end; ++i)
                ++c[size_t(items[i].key >> shift) & (buckets - 1)];
        });
        size_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            for (int chunk = 0; chunk < chunks; ++chunk) {
                size_t &c = count[size_t(chunk) * buckets + b];
                const size_t k = c;
                c = sum;
                sum += k;
            }
        }
        QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
            size_t *const c = count.get() + size_t(chunk) * buckets;
            for (qsizetype i = begin; i < end; ++i) {
                const KeyIndex &it = items[i];
                other[c[size_t(it.key >> shift) & (buckets - 1)]++] = it;
            }
        });
        std::swap(items, other);
    }
    return items;
}

// The order of `n` tasks under a type without a text key, entry k being the task
// tasks[positions[k]] (tasks[k] without positions). Types without a text key order by two
// numbers (the second the task id) and the entry (which makes the sort stable). False when the
// entries are in that order already; else *order holds the entries in sorted order, null tasks
// last (in their order).
//
// When the ids rise with the entries, as in a list just read, the id adds nothing to the entry
// and a stable radix sort by the first number gives the same order: for many tasks the keys
// are made, sorted and read out on all cores. Arrays that are written in full are left
// uninitialised, so that their pages are first touched by the threads that fill them.
bool numberOrder(const QuoTaskPtr *tasks, const quint32 *positions, qsizetype n, QuoSortType type,
                 std::unique_ptr<quint32[]> *order)
{
    using TextKeyRef = QuoSortItems::TextKeyRef;
    auto noText = [](int) -> TextKeyRef { return {nullptr, 0, false}; };
    auto taskAt = [tasks, positions](qsizetype k) { return tasks[positions ? positions[k] : quint32(k)].get(); };
    // Tasks are scattered in memory: their pointers and the tasks are asked for early.
    auto prefetch = [&](qsizetype k, qsizetype end) {
        if (positions && k + 16 < end)
            __builtin_prefetch(tasks + positions[k + 16]);
        if (k + 8 < end)
            __builtin_prefetch(taskAt(k + 8));
    };
    if (n <= 0 || n >= qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    const int chunks = QuoParallel::chunkCount(n, 16384);
    if (chunks >= 2) {
        struct ChunkCheck {
            bool usable = true;    // no null entry, ids rising within the chunk
            bool inOrder = true;   // keys rising within the chunk
            quint64 firstId = 0, lastId = 0, firstKey = 0, lastKey = 0;
        };
        std::vector<ChunkCheck> checks(static_cast<size_t>(chunks));
        std::unique_ptr<KeyIndex[]> keys(new KeyIndex[size_t(n)]);
        QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
            ChunkCheck &check = checks[size_t(chunk)];
            for (qsizetype i = begin; i < end; ++i) {
                prefetch(i, end);
                const QuoTask *t = taskAt(i);
                if (!t) {
                    check.usable = false;
                    return;
                }
                const QuoSortItems::SortItem it = QuoSortItems::makeItem(*t, type, quint32(i), noText);
                if (i == begin) {
                    check.firstId = it.third;
                    check.firstKey = it.first;
                } else {
                    check.usable = check.usable && check.lastId <= it.third;
                    check.inOrder = check.inOrder && check.lastKey <= it.first;
                }
                check.lastId = it.third;
                check.lastKey = it.first;
                keys[i] = {it.first, quint32(i)};
            }
        });
        bool usable = true, inOrder = true;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            const ChunkCheck &check = checks[size_t(chunk)];
            usable = usable && check.usable && (chunk == 0 || checks[size_t(chunk - 1)].lastId <= check.firstId);
            inOrder = inOrder && check.inOrder && (chunk == 0 || checks[size_t(chunk - 1)].lastKey <= check.firstKey);
        }
        if (usable) {
            if (inOrder)
                return false;
            std::unique_ptr<KeyIndex[]> other(new KeyIndex[size_t(n)]);
            const KeyIndex *sorted = radixSortByKey(keys.get(), other.get(), n, chunks);
            order->reset(new quint32[size_t(n)]);
            quint32 *const out = order->get();
            QuoParallel::forChunkCount(chunks, n, [&](int, qsizetype begin, qsizetype end) {
                for (qsizetype k = begin; k < end; ++k)
                    out[k] = sorted[k].index;
            });
            return true;
        }
    }
    // On one thread, or a list with null entries or ids that do not rise: small items
    // instead of the full ones, which matters for a million tasks (memory and moves).
    struct NumberItem {
        quint64 first;
        quint64 third;
        quint32 index;
    };
    auto less = [](const NumberItem &a, const NumberItem &b) {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.third != b.third)
            return a.third < b.third;
        return a.index < b.index;
    };
    std::vector<NumberItem> items;
    items.reserve(size_t(n));
    std::vector<quint32> nulls;
    bool idsRise = true, inOrder = true;
    for (qsizetype i = 0; i < n; ++i) {
        prefetch(i, n);
        if (const QuoTask *t = taskAt(i)) {
            const QuoSortItems::SortItem it = QuoSortItems::makeItem(*t, type, quint32(i), noText);
            if (!items.empty()) {
                idsRise = idsRise && items.back().third <= it.third;
                inOrder = inOrder && !less({it.first, it.third, it.index}, items.back());
            }
            items.push_back({it.first, it.third, it.index});
        } else {
            inOrder = false;   // null entries go last
            nulls.push_back(quint32(i));
        }
    }
    if (inOrder)
        return false;
    order->reset(new quint32[size_t(n)]);
    quint32 *out = order->get();
    if (idsRise && items.size() > 4096) {
        std::unique_ptr<KeyIndex[]> keys(new KeyIndex[items.size()]);
        for (size_t k = 0; k < items.size(); ++k)
            keys[k] = {items[k].first, items[k].index};
        items = {};
        const size_t count = nulls.empty() ? size_t(n) : size_t(n) - nulls.size();
        std::unique_ptr<KeyIndex[]> other(new KeyIndex[count]);
        const KeyIndex *sorted = radixSortByKey(keys.get(), other.get(), qsizetype(count), 1);
        for (size_t k = 0; k < count; ++k)
            *out++ = sorted[k].index;
    } else {
        std::sort(items.begin(), items.end(), less);
        for (const NumberItem &it : items)
            *out++ = it.index;
    }
    std::copy(nulls.begin(), nulls.end(), out);
    return true;
}

} // namespace

void QuoTaskSorter::sortByNumbers(QList<QuoTaskPtr> &tasks, QuoSortType type)
{
    const qsizetype n = tasks.size();
    std::unique_ptr<quint32[]> order;
    if (!numberOrder(std::as_const(tasks).constData(), nullptr, n, type, &order))
        return;
    placeTasks(tasks, order.get(), n);
}

void QuoTaskSorter::sortPositions(const QuoTaskPtr *tasks, std::vector<quint32> &positions, QuoSortType sortType)
{
    const QuoSortType type = QuoSortTypes::ordering(sortType);
    const qsizetype n = qsizetype(positions.size());
    const bool textKeys = type == QuoSortType::Project || type == QuoSortType::Context || type == QuoSortType::Alphabetical;
    std::unique_ptr<quint32[]> order;
    if (!textKeys) {
        if (!numberOrder(tasks, positions.data(), n, type, &order))
            return;
    } else {
        // The text keys are made from a list of the tasks, whose pointers share no count.
        std::vector<QuoTaskPtr> view(positions.size());
        QuoParallel::forChunks(n, 16384, [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype k = begin; k < end; ++k)
                view[size_t(k)] = QuoTaskPtr(QuoTaskPtr(), tasks[positions[size_t(k)]].get());
        });
        order.reset(new quint32[size_t(n)]);
        quint32 *out = order.get() + sortedTextOrder(view.data(), n, type, order.get());
        for (qsizetype k = 0; k < n; ++k) {   // null entries go last
            if (!view[size_t(k)])
                *out++ = quint32(k);
        }
    }
    quint32 *const o = order.get();
    QuoParallel::forChunks(n, 16384, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            o[k] = positions[o[k]];
    });
    std::copy(o, o + n, positions.begin());
}
