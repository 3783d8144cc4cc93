// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTaskSorting.h"

#include <QCoreApplication>

#include "core/filters/QuoFoldedLines.h"
#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoCollationKeys.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {

// Key bytes a sort item holds in its numbers at most; a partial key holds at least as many.
constexpr qsizetype kHeldKeyBytes = 24;

// English names (read by sortTypeFromText), marked for the translated names
// the status bar shows.
const char *const kSortNames[] = {
    QT_TRANSLATE_NOOP("QuoTaskSorting", "File"),          QT_TRANSLATE_NOOP("QuoTaskSorting", "Priority"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Project"),       QT_TRANSLATE_NOOP("QuoTaskSorting", "Context"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Due Date"),      QT_TRANSLATE_NOOP("QuoTaskSorting", "Creation Date"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Completion Date"), QT_TRANSLATE_NOOP("QuoTaskSorting", "Threshold Date"),
    QT_TRANSLATE_NOOP("QuoTaskSorting", "Alphabetical")};

// One task reduced to comparable numbers: `first`, then the text key (types 2, 3, 8), then
// `second`, then `third`, then the position in the input (which makes the sort stable).
struct SortItem {
    quint64 first;
    quint64 second;
    quint64 third;
    // The first 16 bytes of the text key (from byte 8 for the Alphabetical type, whose `first`
    // holds bytes 0 to 7), big-endian, zero-padded.
    quint64 textPrefix;
    quint64 textPrefix2;
    const char *text;
    // `partial`: `text` holds only the first bytes of the key (at least the bytes held in the
    // numbers), its whole key is longer and is asked for when two items agree on all they hold.
    quint32 textLength : 31;
    quint32 partial : 1;
    quint32 index;
};

// Gives the whole key of the item with an input index (only ever asked for partial ones).
using WholeKey = std::function<QByteArrayView(quint32 index)>;

// Days of a date in 22 bits, 0 for an absent date (which orders before every present one).
quint64 day22(const std::optional<QDate> &d)
{
    if (!d || !d->isValid())
        return 0;
    const qint64 v = d->toJulianDay() - 1721000;   // 0000-01-01 and later are positive
    return quint64(std::clamp<qint64>(v, 1, (qint64(1) << 22) - 1));
}

int compareBytes(const char *a, quint32 aLength, const char *b, quint32 bLength)
{
    const quint32 n = std::min(aLength, bLength);
    const int c = n ? std::memcmp(a, b, n) : 0;
    if (c != 0)
        return c;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// `known`: how many leading key bytes the numbers compared before already showed equal (16, or
// 24 for the Alphabetical type, whose `first` holds bytes 0 to 7).
int compareText(const SortItem &a, const SortItem &b, const WholeKey *whole, quint32 known)
{
    if (a.textPrefix != b.textPrefix)
        return a.textPrefix < b.textPrefix ? -1 : 1;
    if (a.textPrefix2 != b.textPrefix2)
        return a.textPrefix2 < b.textPrefix2 ? -1 : 1;
    if (a.text == b.text && a.textLength == b.textLength)
        return 0;
    const quint32 n = std::min<quint32>(a.textLength, b.textLength);
    // Equal zero-padded leading bytes and no zero byte in a key: both keys agree on their
    // first min(known, n) bytes.
    const quint32 from = std::min(known, n);
    const int c = n > from ? std::memcmp(a.text + from, b.text + from, n - from) : 0;
    if (c != 0)
        return c;
    if (!a.partial && !b.partial)
        return a.textLength < b.textLength ? -1 : (a.textLength > b.textLength ? 1 : 0);
    // The bytes held agree as far as both go. A whole key no longer than the other's start
    // is a proper prefix of the other's whole key (which is longer than its start).
    if (!a.partial && a.textLength <= b.textLength)
        return -1;
    if (!b.partial && b.textLength <= a.textLength)
        return 1;
    const QByteArrayView wa = a.partial ? (*whole)(a.index) : QByteArrayView(a.text, a.textLength);
    const QByteArrayView wb = b.partial ? (*whole)(b.index) : QByteArrayView(b.text, b.textLength);
    return compareBytes(wa.data(), quint32(wa.size()), wb.data(), quint32(wb.size()));
}

} // namespace

QString QuoTaskSorting::sortTypeName(quint64 sortType)
{
    return QString::fromLatin1(kSortNames[sortType > 8 ? 0 : sortType]);
}

QString QuoTaskSorting::localizedSortTypeName(quint64 sortType)
{
    return QCoreApplication::translate("QuoTaskSorting", kSortNames[sortType > 8 ? 0 : sortType]);
}

std::optional<quint64> QuoTaskSorting::sortTypeFromText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return n >= 0 && n <= 8 ? std::optional<quint64>(quint64(n)) : std::nullopt;
    QString squeezed;
    for (const QChar c : t) {
        if (!c.isSpace())
            squeezed += c.toLower();
    }
    for (quint64 i = 0; i < sortTypeCount; ++i) {
        if (QString::fromLatin1(kSortNames[i]).remove(QLatin1Char(' ')).toLower() == squeezed)
            return i;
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
        if (2 * (m_count + 1) > m_tasks.size())
            grow();
        size_t i = slotOf(task);
        while (m_tasks[i]) {
            if (m_tasks[i] == task)
                return *m_entries[i];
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
        m_tasks[i] = task;
        m_entries[i] = e;
        ++m_count;
        return *e;
    }

    // Asks the memory for where the task's entry is looked up.
    void prefetch(const QuoTask *task) const
    {
        if (!m_tasks.empty()) {
            const size_t i = slotOf(task);
            __builtin_prefetch(&m_tasks[i]);
            __builtin_prefetch(&m_entries[i]);
        }
    }

    void reserve(size_t n)
    {
        while (2 * n > m_tasks.size())
            grow();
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
        std::vector<CacheEntry *> live;
        live.reserve(m_count);
        for (size_t i = 0; i < m_tasks.size(); ++i) {
            if (!m_tasks[i])
                continue;
            if (alive.contains(m_tasks[i])) {
                live.push_back(m_entries[i]);
            } else {
                reset(*m_entries[i]);
                m_entries[i]->task = nullptr;
                m_free.push_back(m_entries[i]);
            }
        }
        std::fill(m_tasks.begin(), m_tasks.end(), nullptr);
        m_count = 0;
        for (CacheEntry *e : live) {
            size_t i = slotOf(e->task);
            while (m_tasks[i])
                i = (i + 1) & m_mask;
            m_tasks[i] = e->task;
            m_entries[i] = e;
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

    void grow()
    {
        const size_t capacity = std::max<size_t>(1024, 2 * m_tasks.size());
        std::vector<const QuoTask *> tasks(capacity, nullptr);
        std::vector<CacheEntry *> entries(capacity, nullptr);
        m_tasks.swap(tasks);
        m_entries.swap(entries);
        m_mask = capacity - 1;
        for (size_t i = 0; i < tasks.size(); ++i) {
            if (!tasks[i])
                continue;
            size_t j = slotOf(tasks[i]);
            while (m_tasks[j])
                j = (j + 1) & m_mask;
            m_tasks[j] = tasks[i];
            m_entries[j] = entries[i];
        }
    }

    std::deque<CacheEntry> m_storage;
    std::vector<CacheEntry *> m_free;
    std::vector<const QuoTask *> m_tasks;
    std::vector<CacheEntry *> m_entries;
    size_t m_mask = 0;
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

void QuoTaskSorter::clearCache()
{
    invalidateOrder();
    m_cache = std::make_unique<KeyCache>();
    m_textKeys.clear();
    m_slots.clear();
    m_slotsContent.clear();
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

QuoTaskSorter::TextKeyRef QuoTaskSorter::collationKey(CacheEntry &e, const QuoTask &task)
{
    const QString &raw = task.rawText();
    if (e.raw.constData() != raw.constData() || e.raw.size() != raw.size()) {
        if (e.raw != raw || e.raw.isNull() != raw.isNull())
            m_cache->reset(e);
        e.raw = raw;
    }
    if (!e.have) {
        // The start of the key will do while it tells the line from the others; the whole
        // key is made when a comparison needs it.
        ++m_keysComputed;
        e.partial = !m_keys->keyPrefix(raw, m_scratch, kHeldKeyBytes);
        e.key = m_cache->store(m_scratch.constData(), size_t(m_scratch.size()));
        e.size = quint32(m_scratch.size());
        e.have = true;
    }
    return {e.key, e.size, e.partial};
}

QuoTaskSorter::TextKeyRef QuoTaskSorter::wordsKey(const QuoTask &task, int which)
{
    // The projects (contexts) joined with ", ", without making a string for the look-up:
    // many tasks share their text, and each distinct text has one key.
    QVarLengthArray<QChar, 256> joined;
    const qsizetype count = which == 0 ? task.projectCount() : task.contextCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (i) {
            joined.append(u',');
            joined.append(u' ');
        }
        const QStringView word = which == 0 ? task.projectAt(i) : task.contextAt(i);
        joined.append(word.data(), word.size());
    }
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
    // Items of the kept order point into the keys: dropping them drops the order too.
    if (m_textKeys.size() > 100000) {
        invalidateOrder();
        m_textKeys.clear();
    }
}

QByteArrayView QuoTaskSorter::wholeCollationKey(CacheEntry &e)
{
    if (!e.partial)
        return QByteArrayView(e.key, e.size);
    if (e.whole.isEmpty())
        e.whole = makeCollationKey(e.raw);
    return e.whole;
}

namespace {

// Packs the keys of `type` for one task (see SortItem); `textKey` gives the collation key
// of the text key (0 projects, 1 contexts, 2 rawText).
template <typename KeyOf>
SortItem makeItem(const QuoTask &t, quint64 type, quint32 index, KeyOf &&textKey)
{
    SortItem it{0, 0, 0, 0, 0, nullptr, 0, 0, index};
    const quint64 notPrio = t.isPrioritized() ? 0 : 1;
    const quint64 prio = quint64(t.priority()) & 0x7F;
    const quint64 done = t.isCompleted() ? 1 : 0;
    const quint64 dueState = quint64(t.dueState()) & 3;
    auto setText = [&](int which) {
        const auto key = textKey(which);
        it.text = key.data;
        it.textLength = key.size;
        it.partial = key.partial;
    };
    // Eight bytes of the key from `from` on; sort keys hold no zero bytes, so the zero padding
    // of a shorter key orders it first, as the byte comparison does.
    auto keyBytes = [&](quint32 from) {
        quint64 v = 0;
        for (quint32 i = from; i < from + 8; ++i)
            v = v << 8 | (i < it.textLength ? quint8(it.text[i]) : 0);
        return v;
    };
    switch (type > 8 ? 0 : type) {
    case 0:
        it.third = t.taskId();
        break;
    case 1:
        it.first = notPrio << 54 | prio << 47 | done << 46 | dueState << 44 | day22(t.dueDate()) << 22
            | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case 2:
        it.first = t.hasProjects() ? 0 : 1;
        setText(0);
        it.textPrefix = keyBytes(0);
        it.textPrefix2 = keyBytes(8);
        it.second = prio << 45 | done << 44 | day22(t.dueDate()) << 22 | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case 3:
        it.first = t.hasContexts() ? 0 : 1;
        setText(1);
        it.textPrefix = keyBytes(0);
        it.textPrefix2 = keyBytes(8);
        it.second = notPrio << 52 | prio << 45 | done << 44 | day22(t.dueDate()) << 22 | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case 4:
        it.first = day22(t.dueDate()) << 30 | notPrio << 29 | prio << 22 | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case 5:
        it.first = day22(t.creationDate());
        it.third = t.taskId();
        break;
    case 6:
        it.first = day22(t.completionDate());
        it.third = t.taskId();
        break;
    case 7:
        it.first = day22(t.thresholdDate()) << 33 | notPrio << 32 | prio << 25 | done << 24 | dueState << 22
            | day22(t.dueDate());
        it.third = t.taskId();
        break;
    case 8:
        // Only the text counts: its first 24 bytes go into the numbers compared first, so most
        // comparisons never read the key itself.
        setText(2);
        it.first = keyBytes(0);
        it.textPrefix = keyBytes(8);
        it.textPrefix2 = keyBytes(16);
        break;
    }
    return it;
}

int compareItems(const SortItem &a, const SortItem &b, const WholeKey *whole, quint32 known)
{
    if (a.first != b.first)
        return a.first < b.first ? -1 : 1;
    if (a.text || b.text) {
        const int c = compareText(a, b, whole, known);
        if (c != 0)
            return c;
    }
    if (a.second != b.second)
        return a.second < b.second ? -1 : 1;
    if (a.third != b.third)
        return a.third < b.third ? -1 : 1;
    return 0;
}

// The sort order: the keys, then the input position (so equal keys keep their order).
inline bool itemLess(const SortItem &a, const SortItem &b, const WholeKey *whole, quint32 known)
{
    if (a.first != b.first)
        return a.first < b.first;
    if (a.text || b.text) {
        const int c = compareText(a, b, whole, known);
        if (c != 0)
            return c < 0;
    }
    if (a.second != b.second)
        return a.second < b.second;
    if (a.third != b.third)
        return a.third < b.third;
    return a.index < b.index;
}

// As a type, so that the sort inlines the comparison. `whole` gives the whole key of a
// partial item.
struct ItemLess {
    const WholeKey *whole;
    quint32 known;   // see compareText()
    bool operator()(const SortItem &a, const SortItem &b) const { return itemLess(a, b, whole, known); }
};

quint32 knownTextBytes(quint64 type)
{
    return type == 8 ? 24 : 16;
}

} // namespace

int QuoTaskSorter::compare(const QuoTask &a, const QuoTask &b, quint64 sortType)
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

struct QuoTaskSorter::OrderCache {
    bool valid = false;
    quint64 type = 0;
    // The content at the last update, and per position the line and task id its item was made
    // from (the copies keep the line buffers alive, so an unchanged line keeps its address).
    QList<QuoTaskPtr> content;
    std::vector<QString> texts;
    std::vector<quint64> ids;
    // Items of every non-null task of `content`, index = content position, in sort order.
    std::vector<SortItem> order;
    // The content positions of `order`, in its order: what building a result walks (a few
    // bytes per task instead of a whole item). Stale after every change of `order`.
    std::vector<quint32> indexes;
    bool indexesStale = true;
    // QuoTask::modificationCount() when `texts` and `ids` were last known to be the content's.
    quint64 modifications = 0;
};

QuoTaskSorter::~QuoTaskSorter() = default;

void QuoTaskSorter::invalidateOrder()
{
    if (m_order) {
        m_order->valid = false;
        m_order->order.clear();
        m_order->indexesStale = true;
        m_order->content.clear();
        m_order->texts.clear();
        m_order->ids.clear();
    }
}

namespace {

// The conditions a task must meet to pass: the children of all-of nodes, taken apart.
void collectConditions(const std::shared_ptr<const QuoPredicate> &p,
                       std::vector<std::shared_ptr<const QuoPredicate>> &out)
{
    if (!p)
        return;
    if (p->kind() == QuoPredicate::Kind::AllOf) {
        for (const std::shared_ptr<const QuoPredicate> &c : p->children())
            collectConditions(c, out);
        return;
    }
    out.push_back(p);
}

constexpr quint8 kFails = 0, kHolds = 1, kUnknown = 2;

// Folds one condition's results into what is settled per position: `pass` stays 1 where every
// condition so far holds; `open` gets bit 1 where one fails and bit 0 where one is unknown.
void settle(const quint8 *__restrict results, quint8 *__restrict pass, quint8 *__restrict open, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const quint8 r = results[i];
        pass[i] &= quint8(r == kHolds);
        open[i] |= quint8(quint8(r == kFails) << 1) | quint8(r == kUnknown);
    }
}

} // namespace

void QuoTaskSorter::setUpConditions(const std::shared_ptr<const QuoPredicate> &filter, size_t n)
{
    std::vector<std::shared_ptr<const QuoPredicate>> parts;
    collectConditions(filter, parts);
    // What is known: the conditions of the last filter, then those of earlier ones, latest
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
    std::vector<Condition> next(parts.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        Condition &c = next[p];
        c.predicate = parts[p];
        c.textOnly = parts[p]->readsOnlyRawText();
        if (same[p] >= 0)
            continue;
        c.results.assign(n, kUnknown);
        for (const Condition &o : old) {
            if (o.results.size() != n)
                continue;
            const quint8 *from = o.results.data();
            quint8 *to = c.results.data();
            if (parts[p]->implies(*o.predicate)) {
                for (size_t i = 0; i < n; ++i)
                    to[i] = from[i] == kFails ? kFails : to[i];
            } else if (o.predicate->implies(*parts[p])) {
                for (size_t i = 0; i < n; ++i)
                    to[i] = from[i] == kHolds ? kHolds : to[i];
            }
        }
    }
    for (size_t p = 0; p < parts.size(); ++p) {
        if (same[p] >= 0)
            next[p].results = std::move(old[size_t(same[p])].results);
    }
    m_conditions = std::move(next);
    // The known conditions not taken stay known for a while, in their order.
    for (size_t j = 0; j < old.size() && m_retired.size() < kRetiredConditions; ++j) {
        if (!taken[j] && old[j].results.size() == n)
            m_retired.push_back(std::move(old[j]));
    }
}

void QuoTaskSorter::updateOrder(const QList<QuoTaskPtr> &content, quint64 type, std::vector<quint8> &passes)
{
    limitWordKeys();
    m_keptPositions = false;
    m_changedPositions.clear();
    m_changedOldLines.clear();
    if (!m_order)
        m_order = std::make_unique<OrderCache>();
    OrderCache &c = *m_order;
    const qsizetype n = content.size();
    const quint64 modifications = QuoTask::modificationCount();
    const bool sameSlots = m_slotsContent.constData() == content.constData() && m_slotsContent.size() == n;
    if (!sameSlots) {
        m_slotsContent = content;
        m_slots.assign(size_t(n), nullptr);
    }
    auto itemAt = [this, &content, type](qsizetype i) {
        const QuoTask *t = content[i].get();
        CacheEntry *&slot = m_slots[size_t(i)];
        ++m_itemsPlaced;
        return makeItem(*t, type, quint32(i), [this, t, &slot](int which) {
            if (which != 2)
                return wordsKey(*t, which);
            if (!slot)
                slot = &entryFor(*t);
            return collationKey(*slot, *t);
        });
    };
    // The items of the kept order and the new ones all have their content position as index.
    const WholeKey whole = [this, &content](quint32 i) {
        CacheEntry *&slot = m_slots[i];
        if (!slot)
            slot = &entryFor(*content[i]);
        return wholeCollationKey(*slot);
    };
    const ItemLess less{&whole, knownTextBytes(type)};

    // The filter pass. Each condition keeps its result per position while the line there
    // stays the same, so a task is evaluated only on conditions not known for it, and only
    // while the known ones hold. When the kept order's lines are known to be the tasks'
    // lines, a condition on the line alone reads the kept copy: the task object is not read.
    passes.assign(size_t(n), 0);
    const size_t conditionCount = m_conditions.size();
    QVarLengthArray<quint8 *, 8> results;
    QVarLengthArray<const QuoPredicate *, 8> predicates;
    QVarLengthArray<bool, 8> textOnly;
    // A search word is evaluated on the line folded under its options, kept per position.
    QVarLengthArray<QuoFoldedLines *, 8> folded;
    for (Condition &cond : m_conditions) {
        cond.results.resize(size_t(n), kUnknown);
        results.append(cond.results.data());
        predicates.append(cond.predicate.get());
        textOnly.append(cond.textOnly);
        QuoFoldedLines *lines = nullptr;
        if (cond.predicate->searchesFoldedRawText()) {
            lines = &m_foldedLines[cond.predicate->options() - 1];
            if (lines->positions() != size_t(n) || lines->options() != cond.predicate->options())
                lines->reset(size_t(n), cond.predicate->options());
        }
        folded.append(lines);
    }
    for (Condition &r : m_retired)
        r.results.resize(size_t(n), kUnknown);
    auto forgetResults = [&](qsizetype i) {
        for (size_t j = 0; j < conditionCount; ++j)
            results[j][i] = kUnknown;
        for (Condition &r : m_retired)
            r.results[size_t(i)] = kUnknown;
        for (QuoFoldedLines &lines : m_foldedLines)
            lines.forget(size_t(i));
    };
    // Tasks removed, added or replaced, or a first sort: nothing is known by position.
    auto forgetAll = [&] {
        for (size_t j = 0; j < conditionCount; ++j)
            std::fill_n(results[j], n, kUnknown);
        m_retired.clear();
        for (QuoFoldedLines &lines : m_foldedLines) {
            if (lines.positions())
                lines.reset(size_t(n), lines.options());
        }
    };
    // 0: nothing to evaluate (a known failure, or every result known); 1: the line only;
    // 2: the task object too.
    auto evaluationNeeds = [&](qsizetype i) {
        int needs = 0;
        for (size_t j = 0; j < conditionCount; ++j) {
            const quint8 r = results[j][i];
            if (r == kFails)
                return 0;
            if (r == kUnknown)
                needs = std::max(needs, textOnly[j] ? 1 : 2);
        }
        return needs;
    };
    constexpr qsizetype ahead = 16;   // tasks are scattered in memory: ask for them early
    auto prefetchTask = [](const QuoTask *task) {
        const char *p = reinterpret_cast<const char *>(task);
        for (size_t offset = 0; p && offset < sizeof(QuoTask); offset += 64)
            __builtin_prefetch(p + offset);
    };
    auto prefetchText = [](const QString &text) {
        for (qsizetype u = 0; u < std::min<qsizetype>(text.size(), 96); u += 32)
            __builtin_prefetch(text.constData() + u);
    };
    // Runs the conditions not known at position i (while the known ones hold); `passes`
    // gets whether all hold.
    auto evaluate = [&](qsizetype i, const QString *line) {
        const QuoTask *t = content[i].get();
        passes[size_t(i)] = 0;
        if (!t)
            return;
        for (size_t j = 0; j < conditionCount; ++j) {
            if (results[j][i] == kFails)
                return;
        }
        for (size_t j = 0; j < conditionCount; ++j) {
            quint8 &r = results[j][i];
            if (r == kUnknown) {
                const QStringView text = line ? QStringView(*line) : QStringView(t->rawText());
                r = folded[j]     ? predicates[j]->evaluateFolded(folded[j]->at(size_t(i), text))
                    : textOnly[j] ? predicates[j]->evaluateRawText(text)
                                  : predicates[j]->evaluate(*t);
            }
            if (r == kFails)
                return;
        }
        passes[size_t(i)] = 1;
    };

    // Position i when every task is read (the content is not the one of the kept order): the
    // objects are asked for ahead, then their lines.
    auto examine = [&](qsizetype i) {
        if (i + ahead < n) {
            prefetchTask(content[i + ahead].get());
            if (type == 8 && !m_slots[size_t(i + ahead)])
                m_cache->prefetch(content[i + ahead].get());
        }
        const qsizetype next = i + ahead / 2;
        if (next < n && content[next] && evaluationNeeds(next))
            prefetchText(content[next]->rawText());
        const QuoTask *t = content[i].get();
        evaluate(i, t ? &t->rawText() : nullptr);
    };

    // The kept order emptied for a sort of the whole content (items are added in content order).
    auto startFullSort = [&] {
        c.indexesStale = true;
        c.valid = false;
        c.type = type;
        c.content = content;
        c.texts.assign(size_t(n), QString());
        c.ids.assign(size_t(n), 0);
        c.order.clear();
        c.order.reserve(size_t(n));
        if (m_cache->size() == 0 && type == 8)
            m_cache->reserve(size_t(n));
    };

    if (c.valid && c.type == type) {
        // Which positions of `content` need a new item, and where the kept items go.
        std::vector<qsizetype> fresh;
        std::vector<qint64> newIndexOfOld;   // empty: same positions; -1: gone
        const bool samePointers = (c.content.constData() == content.constData() && c.content.size() == n)
            || c.content == content;
        if (samePointers) {
            // No task changed since the last call: nothing to compare. Otherwise each
            // position is checked, and a changed one gets its new line kept and its results
            // forgotten before the filter runs.
            if (modifications != c.modifications) {
                for (qsizetype i = 0; i < n; ++i) {
                    if (i + ahead < n)
                        __builtin_prefetch(content[i + ahead].get());
                    const QuoTask *t = content[i].get();
                    QString &kept = c.texts[size_t(i)];
                    if (t && (t->rawText().constData() != kept.constData() || t->rawText().size() != kept.size()
                              || t->taskId() != c.ids[size_t(i)])) {
                        fresh.push_back(i);
                        m_changedOldLines.push_back(std::move(kept));
                        kept = t->rawText();
                        c.ids[size_t(i)] = t->taskId();
                        forgetResults(i);
                    }
                }
            }
            // The kept lines are the tasks' lines now. What the kept results settle is worked
            // out for all positions at once (a few bytes each); only the positions left open
            // are evaluated.
            std::vector<quint8> &open = m_open;
            open.assign(size_t(n), 0);
            std::fill(passes.begin(), passes.end(), quint8(1));
            quint8 *pass = passes.data();
            quint8 *unsettled = open.data();
            for (size_t j = 0; j < conditionCount; ++j)
                settle(results[j], pass, unsettled, size_t(n));
            // 1: some result unknown and none failing.
            std::vector<quint32> &todo = m_todo;
            todo.clear();
            for (qsizetype i = 0; i < n; ++i) {
                if (unsettled[i] == 1)
                    todo.push_back(quint32(i));
            }
            for (size_t k = 0; k < todo.size(); ++k) {
                if (k + ahead < todo.size()) {
                    const size_t next = todo[k + ahead];
                    const int needs = evaluationNeeds(qsizetype(next));
                    bool kept = false;
                    for (size_t j = 0; j < conditionCount; ++j) {
                        if (folded[j] && folded[j]->knows(next)) {
                            folded[j]->prefetch(next);
                            kept = true;
                        }
                    }
                    if (!kept)
                        prefetchText(c.texts[next]);
                    if (needs == 2)
                        prefetchTask(content[qsizetype(next)].get());
                }
                const qsizetype i = qsizetype(todo[k]);
                evaluate(i, &c.texts[size_t(i)]);
            }
            for (qsizetype i = 0; i < n; ++i) {
                if (!content[i])
                    pass[i] = 0;
            }
        } else {
            forgetAll();
            for (qsizetype i = 0; i < n; ++i)
                examine(i);
            // Match old and new positions in order (so the kept items keep their relative
            // order and tie-break); unmatched new positions are placed afresh.
            const QList<QuoTaskPtr> &oldContent = c.content;   // read only: no copy of a shared list
            const qsizetype m = oldContent.size();
            newIndexOfOld.assign(size_t(m), -1);
            QHash<const QuoTask *, qsizetype> oldPosition;   // built only when needed
            qsizetype j = 0;
            for (qsizetype i = 0; i < n; ++i) {
                const QuoTask *t = content[i].get();
                if (!t)
                    continue;
                if (!(j < m && oldContent[j].get() == t)) {
                    if (j + 1 < m && oldContent[j + 1].get() == t) {
                        ++j;   // the old task at j is gone
                    } else {
                        if (oldPosition.isEmpty()) {
                            oldPosition.reserve(m);
                            for (qsizetype k = m - 1; k >= 0; --k) {
                                if (oldContent[k])
                                    oldPosition.insert(oldContent[k].get(), k);   // first position wins
                            }
                        }
                        const auto it = oldPosition.constFind(t);
                        if (it != oldPosition.cend() && *it > j)
                            j = *it;   // the old tasks before it are gone
                    }
                }
                if (j < m && oldContent[j].get() == t) {
                    if (t->rawText().constData() == c.texts[size_t(j)].constData()
                        && t->rawText().size() == c.texts[size_t(j)].size() && t->taskId() == c.ids[size_t(j)])
                        newIndexOfOld[size_t(j)] = i;
                    else
                        fresh.push_back(i);
                    ++j;
                } else {
                    fresh.push_back(i);   // a task not in the old list (or out of its order)
                }
            }
        }
        c.modifications = modifications;
        if (samePointers && fresh.empty()) {
            // Nothing changed: the kept order stands as it is.
            m_keptPositions = true;
            return;
        }
        if (qsizetype(fresh.size()) <= n / 8 + 16) {
            std::vector<SortItem> added;
            added.reserve(fresh.size());
            for (const qsizetype i : fresh)
                added.push_back(itemAt(i));
            std::sort(added.begin(), added.end(), less);
            // Keep the items of unchanged tasks, in their order, at their new positions.
            size_t w = 0;
            if (newIndexOfOld.empty()) {
                std::vector<bool> gone(size_t(n), false);
                for (const qsizetype i : fresh)
                    gone[size_t(i)] = true;
                for (size_t r = 0; r < c.order.size(); ++r) {
                    if (!gone[c.order[r].index])
                        c.order[w++] = c.order[r];
                }
            } else {
                for (size_t r = 0; r < c.order.size(); ++r) {
                    const qint64 to = newIndexOfOld[c.order[r].index];
                    if (to >= 0) {
                        c.order[w] = c.order[r];
                        c.order[w++].index = quint32(to);
                    }
                }
            }
            c.order.resize(w);
            if (!fresh.empty() || !newIndexOfOld.empty())
                c.indexesStale = true;
            // Index order is content order, so the merged order is the full sort's order.
            const size_t keptCount = c.order.size();
            c.order.insert(c.order.end(), added.begin(), added.end());
            std::inplace_merge(c.order.begin(), c.order.begin() + qsizetype(keptCount), c.order.end(), less);
            if (!samePointers) {
                c.content = content;
                c.texts.assign(size_t(n), QString());
                c.ids.assign(size_t(n), 0);
                for (qsizetype i = 0; i < n; ++i) {
                    if (const QuoTask *t = content[i].get()) {
                        c.texts[size_t(i)] = t->rawText();
                        c.ids[size_t(i)] = t->taskId();
                    }
                }
            } else {
                c.content = content;
                m_keptPositions = true;
                m_changedPositions = fresh;
            }
            return;
        }
        m_changedOldLines.clear();
        // Too many to place one by one: sort afresh (the filter has run already).
        startFullSort();
        c.modifications = modifications;
        for (qsizetype i = 0; i < n; ++i) {
            if (const QuoTask *t = content[i].get()) {
                c.texts[size_t(i)] = t->rawText();
                c.ids[size_t(i)] = t->taskId();
                c.order.push_back(itemAt(i));
            }
        }
        std::sort(c.order.begin(), c.order.end(), less);
        c.valid = true;
        return;
    }

    // Full sort of the whole content.
    forgetAll();
    startFullSort();
    c.modifications = modifications;
    bool inOrder = true;   // the items are already in sort order (file order of a file just read)
    for (qsizetype i = 0; i < n; ++i) {
        examine(i);
        const QuoTask *t = content[i].get();
        if (!t)
            continue;
        c.texts[size_t(i)] = t->rawText();
        c.ids[size_t(i)] = t->taskId();
        c.order.push_back(itemAt(i));
        if (inOrder && c.order.size() > 1 && less(c.order.back(), c.order[c.order.size() - 2]))
            inOrder = false;
    }
    if (!inOrder)
        std::sort(c.order.begin(), c.order.end(), less);
    c.valid = true;
}

QList<QuoTaskPtr> QuoTaskSorter::filterAndSort(const QList<QuoTaskPtr> &content,
                                               const std::shared_ptr<const QuoPredicate> &filter, quint64 sortType,
                                               QList<QuoTaskPtr> *previous)
{
    if (!filter && (sortType == 0 || sortType > 8)) {
        // File order of a list in file order (as read): the list itself, shared, no copying.
        bool inOrder = true;
        for (qsizetype i = 0; i < content.size() && inOrder; ++i) {
            if (i + 8 < content.size())
                __builtin_prefetch(content[i + 8].get());
            inOrder = content[i] && (i == 0 || content[i - 1]->taskId() <= content[i]->taskId());
        }
        if (inOrder) {
            m_passes.clear();
            m_conditions.clear();
            m_retired.clear();
            m_linesKnown = false;
            m_keptPositions = false;
            m_changedPositions.clear();
            m_changedOldLines.clear();
            return content;
        }
    }
    std::vector<quint8> &passes = m_passes;
    // The passes of the last call, for walking its result alongside the new one.
    m_lastPasses.swap(m_passes);
    const bool lastKnown = m_lastPasses.size() == size_t(content.size());
    setUpConditions(filter, size_t(content.size()));
    updateOrder(content, sortType > 8 ? 0 : sortType, passes);
    m_linesKnown = true;
    const quint8 *before = lastKnown ? m_lastPasses.data() : nullptr;
    // Filtering a sorted sequence keeps it sorted: the kept order, without the tasks that
    // failed the filter.
    OrderCache &kept = *m_order;
    if (kept.indexesStale) {
        kept.indexes.resize(kept.order.size());
        for (size_t k = 0; k < kept.order.size(); ++k)
            kept.indexes[k] = kept.order[k].index;
        kept.indexesStale = false;
    }
    const std::vector<quint32> &order = kept.indexes;
    QList<QuoTaskPtr> sorted;
    sorted.reserve(filter ? qsizetype(std::count(passes.begin(), passes.end(), quint8(1))) : qsizetype(order.size()));
    constexpr size_t ahead = 24;   // order entries; the content entries are asked for twice as early
    // Copying a task pointer touches its (scattered) reference count; moving one from the
    // previous result touches only the two lists. Walk the previous result alongside and take
    // every entry it has at the same place (or one place on); an entry of the previous result
    // whose task fails now is stepped over (only a guide: an entry is taken only when it is
    // the same task).
    QuoTaskPtr *old = nullptr;
    qsizetype oldSize = 0, p = 0;
    if (previous && previous->isDetached() && !previous->isEmpty()) {
        old = previous->data();
        oldSize = previous->size();
    }
    for (size_t k = 0; k < order.size(); ++k) {
        // The kept order visits the content at random places: ask for them early.
        if (k + 2 * ahead < order.size())
            __builtin_prefetch(content.constData() + order[k + 2 * ahead]);
        if (!passes[order[k]]) {
            if (before && before[order[k]])
                ++p;
            continue;
        }
        const QuoTaskPtr &t = content[order[k]];
        if (p < oldSize) {
            if (old[p] == t) {
                sorted.append(std::move(old[p++]));
                continue;
            }
            if (p + 1 < oldSize && old[p + 1] == t) {
                p += 2;
                sorted.append(std::move(old[p - 1]));
                continue;
            }
        }
        sorted.append(t);
    }
    // What is left of the previous result are the tasks no longer shown: dropping each of
    // those references changes a (scattered) reference count, so ask for them early.
    for (qsizetype i = 0; i < oldSize; ++i) {
        if (i + qsizetype(ahead) < oldSize && old[i + qsizetype(ahead)])
            __builtin_prefetch(old[i + qsizetype(ahead)].get(), 1);
        old[i].reset();
    }
    if (previous)
        previous->clear();
    trimCache(content);
    return sorted;
}

const std::vector<QString> *QuoTaskSorter::lastLines() const
{
    return m_linesKnown && m_order && m_order->texts.size() == size_t(m_order->content.size()) ? &m_order->texts : nullptr;
}

void QuoTaskSorter::trimCache(const QList<QuoTaskPtr> &live)
{
    // Drop entries of tasks that are gone, once the cache holds far more than the live list.
    // Entries of live tasks stay where they are (the slots point at them).
    if (!m_cache->wantsTrim(live.size()))
        return;
    // The kept order points at the keys of its tasks: when the list is another one, those
    // entries may go.
    if (m_order && m_order->valid
        && !(m_order->content.constData() == live.constData() && m_order->content.size() == live.size()))
        invalidateOrder();
    QSet<const QuoTask *> alive;
    alive.reserve(live.size());
    for (const QuoTaskPtr &t : live)
        alive.insert(t.get());
    // Moved key bytes leave the kept order's items pointing at the old ones.
    if (m_cache->trim(alive))
        invalidateOrder();
    if (m_slotsContent.constData() != live.constData()) {
        m_slotsContent.clear();
        m_slots.clear();
    }
}

void QuoTaskSorter::sort(QList<QuoTaskPtr> &tasks, quint64 sortType)
{
    const quint64 type = sortType > 8 ? 0 : sortType;
    const bool textKeys = type == 2 || type == 3 || type == 8;
    if (!textKeys) {
        sortByNumbers(tasks, type);
        return;
    }
    std::vector<SortItem> items;
    items.reserve(size_t(tasks.size()));
    limitWordKeys();
    if (m_cache->size() == 0 && type == 8)
        m_cache->reserve(size_t(tasks.size()));
    constexpr qsizetype ahead = 8;   // tasks are scattered in memory: ask for them early
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (i + ahead < tasks.size()) {
            __builtin_prefetch(tasks[i + ahead].get());
            if (type == 8)
                m_cache->prefetch(tasks[i + ahead].get());
        }
        if (i + ahead / 2 < tasks.size() && tasks[i + ahead / 2])
            __builtin_prefetch(tasks[i + ahead / 2]->rawText().constData());
        const QuoTask *t = tasks[i].get();
        if (!t)
            continue;
        items.push_back(makeItem(*t, type, quint32(i), [this, t](int which) {
            return which == 2 ? collationKey(*t) : wordsKey(*t, which);
        }));
    }
    const WholeKey whole = [this, &tasks](quint32 i) { return wholeCollationKey(entryFor(*tasks[i])); };
    const ItemLess less{&whole, knownTextBytes(type)};
    if (!std::is_sorted(items.begin(), items.end(), less))
        std::sort(items.begin(), items.end(), less);
    QList<QuoTaskPtr> sorted;
    sorted.reserve(tasks.size());
    for (const SortItem &it : items)
        sorted.append(std::move(tasks[it.index]));
    while (sorted.size() < tasks.size())   // null entries go last
        sorted.append(nullptr);
    tasks.swap(sorted);
    trimCache(tasks);
}

namespace {

struct KeyIndex {
    quint64 key;
    quint32 index;
};

// A stable LSD radix sort by `key`, eleven bits a pass, over the bits any key has set (a pass
// where every key has the same digit is skipped).
void radixSortByKey(std::vector<KeyIndex> &items)
{
    constexpr int bits = 11;
    constexpr size_t buckets = size_t(1) << bits;
    quint64 any = 0;
    for (const KeyIndex &it : items)
        any |= it.key;
    std::vector<KeyIndex> other(items.size());
    std::vector<size_t> count(buckets);
    for (int shift = 0; shift < 64 && (any >> shift) != 0; shift += bits) {
        std::fill(count.begin(), count.end(), 0);
        for (const KeyIndex &it : items)
            ++count[size_t(it.key >> shift) & (buckets - 1)];
        if (std::find(count.begin(), count.end(), items.size()) != count.end())
            continue;
        size_t sum = 0;
        for (size_t &c : count) {
            const size_t n = c;
            c = sum;
            sum += n;
        }
        for (const KeyIndex &it : items)
            other[count[size_t(it.key >> shift) & (buckets - 1)]++] = it;
        items.swap(other);
    }
}

} // namespace

void QuoTaskSorter::sortByNumbers(QList<QuoTaskPtr> &tasks, quint64 type)
{
    // Types without a text key order by two numbers (the second the task id) and the position:
    // small items instead of the full ones, which matters for a million tasks (memory and
    // moves). When the ids rise with the position, as in a list just read, the id adds nothing
    // to the position and a stable radix sort by the first number gives the same order.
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
    items.reserve(size_t(tasks.size()));
    constexpr qsizetype ahead = 8;   // tasks are scattered in memory: ask for them early
    const QuoTaskPtr *in = std::as_const(tasks).constData();
    auto noText = [](int) -> TextKeyRef { return {nullptr, 0, false}; };
    bool idsRise = true, inOrder = true;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (i + ahead < tasks.size())
            __builtin_prefetch(in[i + ahead].get());
        if (const QuoTask *t = in[i].get()) {
            const SortItem it = makeItem(*t, type, quint32(i), noText);
            if (!items.empty()) {
                idsRise = idsRise && items.back().third <= it.third;
                inOrder = inOrder && !less({it.first, it.third, it.index}, items.back());
            }
            items.push_back({it.first, it.third, it.index});
        } else {
            inOrder = false;   // null entries go last
        }
    }
    if (inOrder)
        return;
    std::vector<quint32> order;
    order.reserve(items.size());
    if (idsRise && items.size() > 4096) {
        std::vector<KeyIndex> keys;
        keys.reserve(items.size());
        for (const NumberItem &it : items)
            keys.push_back({it.first, it.index});
        items = {};
        radixSortByKey(keys);
        for (const KeyIndex &k : keys)
            order.push_back(k.index);
    } else {
        std::sort(items.begin(), items.end(), less);
        for (const NumberItem &it : items)
            order.push_back(it.index);
    }
    QList<QuoTaskPtr> sorted;
    sorted.reserve(tasks.size());
    QuoTaskPtr *from = tasks.data();
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + 16 < order.size())
            __builtin_prefetch(from + order[k + 16]);
        sorted.append(std::move(from[order[k]]));
    }
    while (sorted.size() < tasks.size())   // null entries go last
        sorted.append(nullptr);
    tasks.swap(sorted);
}
