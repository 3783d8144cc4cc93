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

QuoTaskSorter::~QuoTaskSorter() = default;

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

QList<QuoTaskPtr> QuoTaskSorter::filterAndSort(const QList<QuoTaskPtr> &content, const QuoPredicate *filter,
                                               quint64 sortType, QList<QStringView> *texts,
                                               const std::function<void(const QuoTask &)> &visit)
{
    if (!filter && (sortType == 0 || sortType > 8) && !texts && !visit) {
        // File order of a list in file order (as read): the list itself, shared, no copying.
        bool inOrder = true;
        for (qsizetype i = 0; i < content.size() && inOrder; ++i) {
            if (i + 8 < content.size())
                __builtin_prefetch(content[i + 8].get());
            inOrder = content[i] && (i == 0 || content[i - 1]->taskId() <= content[i]->taskId());
        }
        if (inOrder)
            return content;
    }
    std::vector<SortItem> items;
    items.reserve(size_t(content.size()));
    if (texts) {
        texts->clear();
        texts->reserve(content.size());
    }
    // Each task is read once, while its fields are in the cache: text, filter, sort keys.
    bool inOrder = true;   // the items are already in sort order (file order of a file just read)
    const bool sameList = m_slotsContent.constData() == content.constData() && m_slotsContent.size() == content.size();
    if (!sameList) {
        m_slotsContent = content;
        m_slots.assign(size_t(content.size()), nullptr);
    }
    constexpr qsizetype ahead = 8;   // tasks are scattered in memory: ask for them early
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (i + ahead < content.size())
            __builtin_prefetch(content[i + ahead].get());
        // The line of a task a few places ahead, whose object has arrived by now.
        if (i + ahead / 2 < content.size() && content[i + ahead / 2])
            __builtin_prefetch(content[i + ahead / 2]->rawText().constData());
        const QuoTask *t = content[i].get();
        if (texts)
            texts->append(t ? QStringView(t->rawText()) : QStringView());
        if (!t || (filter && !filter->evaluate(*t)))
            continue;
        if (visit)
            visit(*t);
        CacheEntry *&slot = m_slots[size_t(i)];
        items.push_back(makeItem(*t, sortType, quint32(i), [this, t, &slot](int which) -> const QByteArray & {
            if (!slot)
                slot = &entryFor(*t);
            return collationKey(*slot, *t, which);
        }));
        if (inOrder && items.size() > 1 && ItemLess()(items.back(), items[items.size() - 2]))
            inOrder = false;
    }
    if (!inOrder)
        std::sort(items.begin(), items.end(), ItemLess());
    QList<QuoTaskPtr> sorted;
    sorted.reserve(qsizetype(items.size()));
    for (size_t k = 0; k < items.size(); ++k) {
        // Copying a task pointer touches its (scattered) reference count.
        if (k + ahead < items.size())
            __builtin_prefetch(content[items[k + ahead].index].get(), 1);
        sorted.append(content[items[k].index]);
    }
    trimCache(content);
    return sorted;
}

void QuoTaskSorter::trimCache(const QList<QuoTaskPtr> &live)
{
    // Drop entries of tasks that are gone, once the cache holds far more than the live list.
    // Entries of live tasks stay where they are (the slots point at them).
    if (qsizetype(m_cache.size()) <= 2 * live.size() + 1024)
        return;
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
