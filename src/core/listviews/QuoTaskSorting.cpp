#include "listviews/QuoTaskSorting.h"

#include "filters/QuoPredicate.h"

#include <QLocale>
#include <QSet>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char *const kSortNames[] = {"File", "Priority", "Project", "Context", "Due Date",
                                  "Creation Date", "Completion Date", "Threshold Date", "Alphabetical"};

// One task reduced to comparable numbers: `first`, then the text key (types 2, 3, 8), then
// `second`, then `third`, then the position in the input (which makes the sort stable).
struct SortItem {
    quint64 first;
    quint64 second;
    quint64 third;
    quint64 textPrefix;   // the first 8 bytes of the text key, big-endian, zero-padded
    const char *text;
    quint32 textLength;
    quint32 index;
};

// Days of a date in 22 bits, 0 for an absent date (which orders before every present one).
quint64 day22(const std::optional<QDate> &d)
{
    if (!d || !d->isValid())
        return 0;
    const qint64 v = d->toJulianDay() - 1721000;   // 0000-01-01 and later are positive
    return quint64(std::clamp<qint64>(v, 1, (qint64(1) << 22) - 1));
}

int compareText(const SortItem &a, const SortItem &b)
{
    if (a.textPrefix != b.textPrefix)
        return a.textPrefix < b.textPrefix ? -1 : 1;
    if (a.text == b.text && a.textLength == b.textLength)
        return 0;
    const quint32 n = std::min(a.textLength, b.textLength);
    const int c = n ? std::memcmp(a.text, b.text, n) : 0;
    if (c != 0)
        return c;
    return a.textLength < b.textLength ? -1 : (a.textLength > b.textLength ? 1 : 0);
}

} // namespace

QString QuoTaskSorting::sortTypeName(quint64 sortType)
{
    return QString::fromLatin1(kSortNames[sortType > 8 ? 0 : sortType]);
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


struct QuoTaskSorter::CollatorHolder {
    std::unique_ptr<icu::Collator> collator;
};

QuoTaskSorter::QuoTaskSorter() : m_collator(std::make_unique<CollatorHolder>())
{
    UErrorCode status = U_ZERO_ERROR;
    // The C/POSIX locale's tailoring orders upper case before all lower case; root collation
    // is the sensible neutral order there.
    const QString name = QLocale::system().name();
    const icu::Locale locale = (name == u"C" || name.isEmpty() || name.startsWith(u"en_US_POSIX"))
        ? icu::Locale::getRoot()
        : icu::Locale(name.toLatin1().constData());
    m_collator->collator.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !m_collator->collator) {
        status = U_ZERO_ERROR;
        m_collator->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (m_collator->collator)
        m_collator->collator->setStrength(icu::Collator::SECONDARY);
}

QByteArray QuoTaskSorter::makeCollationKey(const QString &text)
{
    ++m_keysComputed;
    QByteArray key;
    if (text.isEmpty())
        return key;
    if (m_collator->collator) {
        const icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        // One call for keys that fit the buffer (nearly all), a second one for longer keys.
        uint8_t buffer[1024];
        int32_t len = m_collator->collator->getSortKey(u, buffer, int32_t(sizeof buffer));
        if (len <= int32_t(sizeof buffer)) {
            key = QByteArray(reinterpret_cast<const char *>(buffer), len > 0 ? len - 1 : 0);
        } else {
            key.resize(len);
            len = m_collator->collator->getSortKey(u, reinterpret_cast<uint8_t *>(key.data()), len);
            key.resize(len > 0 ? len - 1 : 0);   // without the terminating zero byte
        }
    } else {
        key = text.toCaseFolded().toUtf8();
    }
    return key;
}

QuoTaskSorter::CacheEntry &QuoTaskSorter::entryFor(const QuoTask &task)
{
    return m_cache[&task];
}

const QByteArray &QuoTaskSorter::collationKey(CacheEntry &e, const QuoTask &task, int which)
{
    const QString &raw = task.rawText();
    if (e.raw.constData() != raw.constData() || e.raw.size() != raw.size()) {
        if (e.raw != raw || e.raw.isNull() != raw.isNull())
            e = CacheEntry();
        e.raw = raw;
    }
    if (!e.have[which]) {
        if (which == 2) {
            e.keys[2] = makeCollationKey(raw);
        } else {
            // Many tasks share their project (context) text: one key per distinct text.
            const QString text = which == 0 ? task.projects() : task.contexts();
            auto it = m_textKeys.find(text);
            if (it == m_textKeys.end()) {
                if (m_textKeys.size() > 100000)
                    m_textKeys.clear();
                it = m_textKeys.insert(text, makeCollationKey(text));
            }
            e.keys[which] = *it;
        }
        e.have[which] = true;
    }
    return e.keys[which];
}

namespace {

// Packs the keys of `type` for one task (see SortItem); `textKey` gives the collation key
// of the text key (0 projects, 1 contexts, 2 rawText).
template <typename TextKey>
SortItem makeItem(const QuoTask &t, quint64 type, quint32 index, TextKey &&textKey)
{
    SortItem it{0, 0, 0, 0, nullptr, 0, index};
    const quint64 notPrio = t.isPrioritized() ? 0 : 1;
    const quint64 prio = quint64(t.priority()) & 0x7F;
    const quint64 done = t.isCompleted() ? 1 : 0;
    const quint64 dueState = quint64(t.dueState()) & 3;
    auto setText = [&](int which) {
        const QByteArray &k = textKey(which);
        it.text = k.constData();
        it.textLength = quint32(k.size());
        for (qsizetype i = 0; i < 8; ++i)
            it.textPrefix = it.textPrefix << 8 | (i < k.size() ? quint8(k[i]) : 0);
    };
    // Bytes 8 to 15 of the key; sort keys hold no zero bytes, so the zero padding of a shorter
    // key orders it first, as the byte comparison does.
    auto keyBytes8to15 = [&] {
        quint64 v = 0;
        for (quint32 i = 8; i < 16; ++i)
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
        it.second = prio << 45 | done << 44 | day22(t.dueDate()) << 22 | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case 3:
        it.first = t.hasContexts() ? 0 : 1;
        setText(1);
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
        // Only the text counts: its first 16 bytes go into the numbers compared first, so most
        // comparisons never read the key itself.
        setText(2);
        it.first = it.textPrefix;
        it.textPrefix = keyBytes8to15();
        break;
    }
    return it;
}

int compareItems(const SortItem &a, const SortItem &b)
{
    if (a.first != b.first)
        return a.first < b.first ? -1 : 1;
    if (a.text || b.text) {
        const int c = compareText(a, b);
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
inline bool itemLess(const SortItem &a, const SortItem &b)
{
    if (a.first != b.first)
        return a.first < b.first;
    if (a.text || b.text) {
        const int c = compareText(a, b);
        if (c != 0)
            return c < 0;
    }
    if (a.second != b.second)
        return a.second < b.second;
    if (a.third != b.third)
        return a.third < b.third;
    return a.index < b.index;
}

// As a type, so that the sort inlines the comparison.
struct ItemLess {
    bool operator()(const SortItem &a, const SortItem &b) const { return itemLess(a, b); }
};

} // namespace

int QuoTaskSorter::compare(const QuoTask &a, const QuoTask &b, quint64 sortType)
{
    auto keyOf = [this](const QuoTask &t) { return [this, &t](int which) -> const QByteArray & { return collationKey(t, which); }; };
    const SortItem ia = makeItem(a, sortType, 0, keyOf(a));
    const SortItem ib = makeItem(b, sortType, 0, keyOf(b));
    return compareItems(ia, ib);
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
};

QuoTaskSorter::~QuoTaskSorter() = default;

void QuoTaskSorter::invalidateOrder()
{
    if (m_order) {
        m_order->valid = false;
        m_order->order.clear();
        m_order->content.clear();
        m_order->texts.clear();
        m_order->ids.clear();
    }
}

void QuoTaskSorter::updateOrder(const QList<QuoTaskPtr> &content, quint64 type, QList<QStringView> *texts,
                                const QuoPredicate *filter, const std::function<void(const QuoTask &, qsizetype)> &visit,
                                std::vector<quint8> &passes, const std::vector<quint8> *before, bool narrows,
                                bool widens)
{
    m_keptPositions = false;
    m_changedPositions.clear();
    m_changedOldLines.clear();
    if (!m_order)
        m_order = std::make_unique<OrderCache>();
    OrderCache &c = *m_order;
    const qsizetype n = content.size();
    if (texts) {
        texts->clear();
        texts->reserve(n);
    }
    const bool sameSlots = m_slotsContent.constData() == content.constData() && m_slotsContent.size() == n;
    if (!sameSlots) {
        m_slotsContent = content;
        m_slots.assign(size_t(n), nullptr);
    }
    auto itemAt = [this, &content, type](qsizetype i) {
        const QuoTask *t = content[i].get();
        CacheEntry *&slot = m_slots[size_t(i)];
        ++m_itemsPlaced;
        return makeItem(*t, type, quint32(i), [this, t, &slot](int which) -> const QByteArray & {
            if (!slot)
                slot = &entryFor(*t);
            return collationKey(*slot, *t, which);
        });
    };
    constexpr qsizetype ahead = 16;   // tasks are scattered in memory: ask for them early
    // Each task is read once, in content order (the order of the task objects in memory, as a
    // rule), while its fields are in the cache: its text, the filter, the visit. The filter
    // reads the whole text, so all of its first cache lines are asked for.
    passes.assign(size_t(n), 0);
    // `known`: the task has the line it had at the last call, whose result holds now (see
    // narrows and widens).
    if ((!narrows && !widens) || (before && before->size() != size_t(n)))
        before = nullptr;
    auto knownAt = [&](qsizetype i) {
        return before && ((*before)[size_t(i)] ? widens : narrows);
    };
    auto examine = [&](qsizetype i, bool known = false) {
        // The filter and the visit read fields all over the task object, not only its first
        // cache line.
        if (i + ahead < n) {
            const char *task = reinterpret_cast<const char *>(content[i + ahead].get());
            for (size_t offset = 0; task && offset < sizeof(QuoTask); offset += 64)
                __builtin_prefetch(task + offset);
        }
        const qsizetype next = i + ahead / 2;
        if (next < n && content[next] && !knownAt(next)) {
            const QString &text = content[next]->rawText();
            for (qsizetype u = 0; u < std::min<qsizetype>(text.size(), 96); u += 32)
                __builtin_prefetch(text.constData() + u);
        }
        const QuoTask *t = content[i].get();
        if (texts)
            texts->append(t ? QStringView(t->rawText()) : QStringView());
        if (!t || (known ? !(*before)[size_t(i)] : filter && !filter->evaluate(*t)))
            return;
        passes[size_t(i)] = 1;
        if (visit)
            visit(*t, i);
    };

    if (c.valid && c.type == type) {
        // Which positions of `content` need a new item, and where the kept items go.
        std::vector<qsizetype> fresh;
        std::vector<qint64> newIndexOfOld;   // empty: same positions; -1: gone
        const bool samePointers = (c.content.constData() == content.constData() && c.content.size() == n)
            || c.content == content;
        if (samePointers) {
            for (qsizetype i = 0; i < n; ++i) {
                const QuoTask *t = content[i].get();
                const bool changed = t
                    && (t->rawText().constData() != c.texts[size_t(i)].constData()
                        || t->rawText().size() != c.texts[size_t(i)].size() || t->taskId() != c.ids[size_t(i)]);
                examine(i, !changed && knownAt(i));
                if (changed)
                    fresh.push_back(i);
            }
        } else {
            // Tasks removed, added or replaced: match old and new positions in order (so the
            // kept items keep their relative order and tie-break); unmatched new positions
            // are placed afresh.
            for (qsizetype i = 0; i < n; ++i)
                examine(i);
            const qsizetype m = c.content.size();
            newIndexOfOld.assign(size_t(m), -1);
            QHash<const QuoTask *, qsizetype> oldPosition;   // built only when needed
            qsizetype j = 0;
            for (qsizetype i = 0; i < n; ++i) {
                const QuoTask *t = content[i].get();
                if (!t)
                    continue;
                if (!(j < m && c.content[j].get() == t)) {
                    if (j + 1 < m && c.content[j + 1].get() == t) {
                        ++j;   // the old task at j is gone
                    } else {
                        if (oldPosition.isEmpty()) {
                            oldPosition.reserve(m);
                            for (qsizetype k = m - 1; k >= 0; --k) {
                                if (c.content[k])
                                    oldPosition.insert(c.content[k].get(), k);   // first position wins
                            }
                        }
                        const auto it = oldPosition.constFind(t);
                        if (it != oldPosition.cend() && *it > j)
                            j = *it;   // the old tasks before it are gone
                    }
                }
                if (j < m && c.content[j].get() == t) {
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
        if (qsizetype(fresh.size()) <= n / 8 + 16) {
            std::vector<SortItem> added;
            added.reserve(fresh.size());
            for (const qsizetype i : fresh)
                added.push_back(itemAt(i));
            std::sort(added.begin(), added.end(), ItemLess());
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
            // Index order is content order, so the merged order is the full sort's order.
            const size_t keptCount = c.order.size();
            c.order.insert(c.order.end(), added.begin(), added.end());
            std::inplace_merge(c.order.begin(), c.order.begin() + qsizetype(keptCount), c.order.end(), ItemLess());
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
                m_changedOldLines.reserve(fresh.size());
                for (const qsizetype i : fresh) {
                    m_changedOldLines.push_back(std::move(c.texts[size_t(i)]));
                    c.texts[size_t(i)] = content[i]->rawText();
                    c.ids[size_t(i)] = content[i]->taskId();
                }
            }
            return;
        }
        // Too many to place one by one: sort afresh (the filter has run already).
        c.valid = false;
        c.type = type;
        c.content = content;
        c.texts.assign(size_t(n), QString());
        c.ids.assign(size_t(n), 0);
        c.order.clear();
        c.order.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            if (const QuoTask *t = content[i].get()) {
                c.texts[size_t(i)] = t->rawText();
                c.ids[size_t(i)] = t->taskId();
                c.order.push_back(itemAt(i));
            }
        }
        std::sort(c.order.begin(), c.order.end(), ItemLess());
        c.valid = true;
        return;
    }

    // Full sort of the whole content.
    c.valid = false;
    c.type = type;
    c.content = content;
    c.texts.assign(size_t(n), QString());
    c.ids.assign(size_t(n), 0);
    c.order.clear();
    c.order.reserve(size_t(n));
    bool inOrder = true;   // the items are already in sort order (file order of a file just read)
    for (qsizetype i = 0; i < n; ++i) {
        examine(i);
        const QuoTask *t = content[i].get();
        if (!t)
            continue;
        c.texts[size_t(i)] = t->rawText();
        c.ids[size_t(i)] = t->taskId();
        c.order.push_back(itemAt(i));
        if (inOrder && c.order.size() > 1 && ItemLess()(c.order.back(), c.order[c.order.size() - 2]))
            inOrder = false;
    }
    if (!inOrder)
        std::sort(c.order.begin(), c.order.end(), ItemLess());
    c.valid = true;
}

QList<QuoTaskPtr> QuoTaskSorter::filterAndSort(const QList<QuoTaskPtr> &content, const QuoPredicate *filter,
                                               quint64 sortType, QList<QStringView> *texts,
                                               const std::function<void(const QuoTask &, qsizetype)> &visit,
                                               QList<QuoTaskPtr> *previous, bool narrows, bool widens)
{
    if (!filter && (sortType == 0 || sortType > 8) && !texts && !visit) {
        // File order of a list in file order (as read): the list itself, shared, no copying.
        bool inOrder = true;
        for (qsizetype i = 0; i < content.size() && inOrder; ++i) {
            if (i + 8 < content.size())
                __builtin_prefetch(content[i + 8].get());
            inOrder = content[i] && (i == 0 || content[i - 1]->taskId() <= content[i]->taskId());
        }
        if (inOrder) {
            m_passes.clear();
            m_keptPositions = false;
            m_changedPositions.clear();
            m_changedOldLines.clear();
            return content;
        }
    }
    std::vector<quint8> &passes = m_passes;
    // The passes of the last call stay valid for positions whose task and line are the same;
    // updateOrder() checks that against the kept order, which that call made.
    m_lastPasses.swap(m_passes);
    const bool lastKnown = m_lastPasses.size() == size_t(content.size());
    updateOrder(content, sortType > 8 ? 0 : sortType, texts, filter, visit, passes,
                filter && lastKnown ? &m_lastPasses : nullptr, narrows, widens);
    // Which entries the last result had, if it came from the same content in the same order.
    const quint8 *before = lastKnown ? m_lastPasses.data() : nullptr;
    // Filtering a sorted sequence keeps it sorted: the kept order, without the tasks that
    // failed the filter.
    const std::vector<SortItem> &order = m_order->order;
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
            __builtin_prefetch(content.constData() + order[k + 2 * ahead].index);
        if (!passes[order[k].index]) {
            if (before && before[order[k].index])
                ++p;
            continue;
        }
        const QuoTaskPtr &t = content[order[k].index];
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
        // A task to be copied has its reference count changed: ask for it early (when it
        // was not in the previous result, so will not be moved from there).
        if (k + ahead < order.size()) {
            const quint32 next = order[k + ahead].index;
            if (passes[next] && (!old || (before && !before[next])))
                __builtin_prefetch(content[next].get(), 1);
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

void QuoTaskSorter::trimCache(const QList<QuoTaskPtr> &live)
{
    // Drop entries of tasks that are gone, once the cache holds far more than the live list.
    // Entries of live tasks stay where they are (the slots point at them).
    if (qsizetype(m_cache.size()) <= 2 * live.size() + 1024)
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
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (alive.contains(it->first))
            ++it;
        else
            it = m_cache.erase(it);
    }
    if (m_slotsContent.constData() != live.constData()) {
        m_slotsContent.clear();
        m_slots.clear();
    }
}

void QuoTaskSorter::sort(QList<QuoTaskPtr> &tasks, quint64 sortType)
{
    std::vector<SortItem> items;
    items.reserve(size_t(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const QuoTask *t = tasks[i].get();
        if (!t)
            continue;
        items.push_back(makeItem(*t, sortType, quint32(i),
                                 [this, t](int which) -> const QByteArray & { return collationKey(*t, which); }));
    }
    if (!std::is_sorted(items.begin(), items.end(), ItemLess()))
        std::sort(items.begin(), items.end(), ItemLess());
    QList<QuoTaskPtr> sorted;
    sorted.reserve(tasks.size());
    for (const SortItem &it : items)
        sorted.append(std::move(tasks[it.index]));
    while (sorted.size() < tasks.size())   // null entries go last
        sorted.append(nullptr);
    tasks.swap(sorted);
    trimCache(tasks);
}
