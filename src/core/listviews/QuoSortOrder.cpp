// SPDX-License-Identifier: MIT
#include "core/listviews/QuoSortOrder.h"

#include "core/listviews/QuoParallelSort.h"
#include "core/parallel/QuoParallel.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace QuoSortItems {

namespace {

// Arrays from this size on are mapped on their own (see allocateLarge()).
constexpr size_t kLargeBytes = size_t(16) << 20;
constexpr size_t kLargePage = size_t(2) << 20;

size_t mappedSize(size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

// Items a range of the work on all cores holds at least: fewer stay on one thread.
constexpr qsizetype kPerChunk = 8192;

struct Record {
    quint64 k0, k1, k2;
    quint32 k3;
    quint32 index;
};

// The records' numbers in order: negative, zero or positive.
inline int compareNumbers(const Record &a, const Record &b)
{
    if (a.k0 != b.k0)
        return a.k0 < b.k0 ? -1 : 1;
    if (a.k1 != b.k1)
        return a.k1 < b.k1 ? -1 : 1;
    if (a.k2 != b.k2)
        return a.k2 < b.k2 ? -1 : 1;
    if (a.k3 != b.k3)
        return a.k3 < b.k3 ? -1 : 1;
    return 0;
}

// Key bytes 24 to 27 of an item's text key, big-endian, zero-padded like the item's numbers
// (a partial key holds them all).
inline quint32 keyBytes24(const SortItem &it)
{
    quint32 v = 0;
    for (quint32 i = kHeldKeyBytes; i < quint32(kPartialKeyBytes); ++i)
        v = v << 8 | (i < it.textLength ? quint8(it.text[i]) : 0);
    return v;
}

// Records that agree on their numbers compare their items, unless the numbers are the whole
// comparison (then the index decides).
struct RecordLess {
    const SortItem *items;
    const ItemLess *less;
    bool complete;
    bool operator()(const Record &a, const Record &b) const
    {
        if (const int numbers = compareNumbers(a, b))
            return numbers < 0;
        if (complete)
            return a.index < b.index;
        return (*less)(items[a.index], items[b.index]);
    }
};

// The order of the numbers (and the index where they are the whole comparison): records it
// leaves unordered go to one bucket of the sort, and the items are never compared to find it.
struct RecordNumbersLess {
    bool complete;
    bool operator()(const Record &a, const Record &b) const
    {
        if (const int numbers = compareNumbers(a, b))
            return numbers < 0;
        return complete && a.index < b.index;
    }
};

// A set of text keys (by where they are: the items of one distinct text share its key), with a
// number for each; open addressing.
class TextTable {
public:
    explicit TextTable(size_t expected = 16) { rehash(std::max<size_t>(16, expected * 2)); }

    // The slot of the key, entered if new.
    size_t enter(const char *data, quint32 size)
    {
        if (2 * (m_count + 1) > m_data.size())
            rehash(m_data.size() * 2);
        size_t i = slotOf(data);
        while (m_used[i]) {
            if (m_data[i] == data && m_size[i] == size)
                return i;
            i = (i + 1) & m_mask;
        }
        m_used[i] = 1;
        m_data[i] = data;
        m_size[i] = size;
        ++m_count;
        return i;
    }
    // Every key is entered before values are set: entering may move the slots.
    void setValue(size_t slot, quint32 value) { m_value[slot] = value; }
    quint32 valueOf(const char *data, quint32 size) const
    {
        size_t i = slotOf(data);
        while (!(m_data[i] == data && m_size[i] == size))
            i = (i + 1) & m_mask;
        return m_value[i];
    }
    template <typename F>
    void forEach(F &&f)
    {
        for (size_t i = 0; i < m_data.size(); ++i) {
            if (m_used[i])
                f(m_data[i], m_size[i], m_value[i]);
        }
    }
    size_t count() const { return m_count; }

private:
    size_t slotOf(const char *data) const { return size_t((quintptr(data) >> 3) * 0x9E3779B97F4A7C15ull >> 17) & m_mask; }
    void rehash(size_t capacity)
    {
        std::vector<const char *> data(capacity, nullptr);
        std::vector<quint32> size(capacity, 0), value(capacity, 0);
        std::vector<quint8> used(capacity, 0);
        data.swap(m_data);
        size.swap(m_size);
        value.swap(m_value);
        used.swap(m_used);
        m_mask = capacity - 1;
        m_count = 0;
        for (size_t i = 0; i < used.size(); ++i) {
            if (used[i])
                m_value[enter(data[i], size[i])] = value[i];
        }
    }
    std::vector<const char *> m_data;
    std::vector<quint32> m_size, m_value;
    std::vector<quint8> m_used;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// The rank of each distinct text key of the items in the order of the keys' bytes (keys with
// the same bytes share a rank). False when an item holds only part of its key.
bool rankTexts(const SortItem *items, const QuoTaskPtr *tasks, qsizetype n, TextTable &ranks)
{
    const int chunks = std::max(1, QuoParallel::chunkCount(n, kPerChunk));
    std::vector<TextTable> seen(static_cast<size_t>(chunks));
    std::atomic<bool> partial{false};
    QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
        TextTable &table = seen[size_t(chunk)];
        const char *last = nullptr;
        quint32 lastSize = 0;
        bool any = false;
        for (qsizetype i = begin; i < end; ++i) {
            if (!tasks[i])
                continue;
            const SortItem &it = items[i];
            if (it.partial)
                partial.store(true, std::memory_order_relaxed);
            if (any && it.text == last && it.textLength == lastSize)
                continue;
            table.enter(it.text, it.textLength);
            last = it.text;
            lastSize = it.textLength;
            any = true;
        }
    });
    if (partial.load())
        return false;
    for (TextTable &table : seen)
        table.forEach([&](const char *data, quint32 size, quint32) { ranks.enter(data, size); });
    struct Text {
        const char *data;
        quint32 size;
    };
    std::vector<Text> texts;
    texts.reserve(ranks.count());
    ranks.forEach([&](const char *data, quint32 size, quint32) { texts.push_back({data, size}); });
    std::sort(texts.begin(), texts.end(), [](const Text &a, const Text &b) {
        return compareBytes(a.data, a.size, b.data, b.size) < 0;
    });
    // Keys with the same bytes (texts that differ only in case) share a rank.
    quint32 rank = 0;
    for (size_t k = 0; k < texts.size(); ++k) {
        if (k > 0 && compareBytes(texts[k - 1].data, texts[k - 1].size, texts[k].data, texts[k].size) != 0)
            ++rank;
        ranks.setValue(ranks.enter(texts[k].data, texts[k].size), rank);
    }
    return true;
}

} // namespace

void *allocateLarge(size_t bytes)
{
    if (bytes < kLargeBytes)
        return ::operator new(std::max<size_t>(1, bytes));
    // A little more than asked for, so that the array can start at a large page's boundary.
    const size_t size = mappedSize(bytes) + kLargePage;
    void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const quintptr start = (quintptr(mapped) + kLargePage - 1) / kLargePage * kLargePage;
    const size_t before = size_t(start - quintptr(mapped));
    if (before)
        munmap(mapped, before);
    if (const size_t after = size - before - mappedSize(bytes))
        munmap(reinterpret_cast<void *>(start + mappedSize(bytes)), after);
#ifdef MADV_HUGEPAGE
    // Only a hint: without large pages the array is as usable.
    madvise(reinterpret_cast<void *>(start), mappedSize(bytes), MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(start);
}

void freeLarge(void *memory, size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes < kLargeBytes) {
        ::operator delete(memory);
        return;
    }
    munmap(memory, mappedSize(bytes));
}

qsizetype sortedIndexes(const SortItem *items, const QuoTaskPtr *tasks, qsizetype n, QuoSortType sortType,
                        const ItemLess &less, quint32 *out)
{
    const QuoSortType type = QuoSortTypes::ordering(sortType);
    const bool words = type == QuoSortType::Project || type == QuoSortType::Context;
    TextTable ranks;
    // Without ranks (a partial key among the words' keys) the text bytes held stand in, and
    // records that agree on them compare their items.
    const bool ranked = words && rankTexts(items, tasks, n, ranks);
    const bool complete = type != QuoSortType::Alphabetical && (!words || ranked);
    auto recordOf = [&](const SortItem &it) {
        if (ranked)
            return Record{it.first << 32 | ranks.valueOf(it.text, it.textLength), it.second, it.third, 0, it.index};
        if (words)
            return Record{it.first, it.textPrefix, it.textPrefix2, 0, it.index};
        if (type == QuoSortType::Alphabetical)
            return Record{it.first, it.textPrefix, it.textPrefix2, keyBytes24(it), it.index};
        return Record{it.first, it.second, it.third, 0, it.index};
    };
    // The records of the items with a task, each range counted first so that every range
    // writes its own part.
    const int chunks = std::max(1, QuoParallel::chunkCount(n, kPerChunk));
    std::vector<qsizetype> start(size_t(chunks) + 1, 0);
    QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
        qsizetype count = 0;
        for (qsizetype i = begin; i < end; ++i)
            count += tasks[i] ? 1 : 0;
        start[size_t(chunk) + 1] = count;
    });
    for (int c = 0; c < chunks; ++c)
        start[size_t(c) + 1] += start[size_t(c)];
    const qsizetype count = start[size_t(chunks)];
    std::vector<Record, UninitialisedAllocator<Record>> records(size_t(std::max<qsizetype>(1, count)));
    std::vector<quint8> inOrder(size_t(chunks), 1);
    const RecordLess recordLess{items, &less, complete};
    QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
        Record *w = records.data() + start[size_t(chunk)];
        Record *const first = w;
        for (qsizetype i = begin; i < end; ++i) {
            if (!tasks[i])
                continue;
            *w = recordOf(items[i]);
            if (w != first && recordLess(*w, w[-1]))
                inOrder[size_t(chunk)] = 0;
            ++w;
        }
    });
    // Already in order (a list just read, in file order) when every range is and each range
    // starts after the one before ends.
    bool sorted = std::all_of(inOrder.begin(), inOrder.end(), [](quint8 s) { return s != 0; });
    for (int c = 1; c < chunks && sorted; ++c) {
        const qsizetype at = start[size_t(c)];
        if (at > 0 && at < count && recordLess(records[size_t(at)], records[size_t(at) - 1]))
            sorted = false;
    }
    if (!sorted)
        QuoParallelSort::sort(records.data(), count, recordLess, RecordNumbersLess{complete});
    QuoParallel::forChunks(count, kPerChunk, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            out[k] = records[size_t(k)].index;
    });
    return count;
}

} // namespace QuoSortItems
