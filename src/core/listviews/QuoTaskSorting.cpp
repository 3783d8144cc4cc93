#include "listviews/QuoTaskSorting.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char *const kSortNames[] = {"File", "Priority", "Project", "Context", "Due Date",
                                  "Creation Date", "Completion Date", "Threshold Date", "Alphabetical"};

enum class Key : quint8 {
    None, TaskId, NotPrioritized, Priority, IsCompleted, DueState, DueDate, ThresholdDate,
    CreationDate, CompletionDate, NoProjects, NoContexts, ProjectsText, ContextsText, RawText,
};

// Most significant first; the descending flags are stored inverted ("No…", "NotPrioritized").
const std::vector<Key> &keysOf(quint64 type)
{
    static const std::vector<Key> lists[9] = {
        {Key::TaskId},
        {Key::NotPrioritized, Key::Priority, Key::IsCompleted, Key::DueState, Key::DueDate, Key::ThresholdDate, Key::TaskId},
        {Key::NoProjects, Key::ProjectsText, Key::Priority, Key::IsCompleted, Key::DueDate, Key::ThresholdDate, Key::TaskId},
        {Key::NoContexts, Key::ContextsText, Key::NotPrioritized, Key::Priority, Key::IsCompleted, Key::DueDate,
         Key::ThresholdDate, Key::TaskId},
        {Key::DueDate, Key::NotPrioritized, Key::Priority, Key::ThresholdDate, Key::TaskId},
        {Key::CreationDate, Key::TaskId},
        {Key::CompletionDate, Key::TaskId},
        {Key::ThresholdDate, Key::NotPrioritized, Key::Priority, Key::IsCompleted, Key::DueState, Key::DueDate, Key::TaskId},
        {Key::RawText},
    };
    return lists[type > 8 ? 0 : type];
}

// An absent date orders before every present one.
quint64 dateKey(const std::optional<QDate> &d)
{
    return d && d->isValid() ? quint64(d->toJulianDay() + (qint64(1) << 40)) : 0;
}

quint64 numericKey(const QuoTask &t, Key k)
{
    switch (k) {
    case Key::TaskId: return t.taskId();
    case Key::NotPrioritized: return t.isPrioritized() ? 0 : 1;
    case Key::Priority: return t.priority();
    case Key::IsCompleted: return t.isCompleted() ? 1 : 0;
    case Key::DueState: return quint64(t.dueState());
    case Key::DueDate: return dateKey(t.dueDate());
    case Key::ThresholdDate: return dateKey(t.thresholdDate());
    case Key::CreationDate: return dateKey(t.creationDate());
    case Key::CompletionDate: return dateKey(t.completionDate());
    case Key::NoProjects: return t.hasProjects() ? 0 : 1;
    case Key::NoContexts: return t.hasContexts() ? 0 : 1;
    default: return 0;
    }
}

int textIndex(Key k)
{
    switch (k) {
    case Key::ProjectsText: return 0;
    case Key::ContextsText: return 1;
    case Key::RawText: return 2;
    default: return -1;
    }
}

struct Entry {
    quint64 keys[8];
    const QByteArray *text;
    QuoTaskPtr task;
};

int compareBytes(const QByteArray *a, const QByteArray *b)
{
    const qsizetype n = std::min(a->size(), b->size());
    const int c = n ? std::memcmp(a->constData(), b->constData(), size_t(n)) : 0;
    if (c != 0)
        return c;
    return a->size() < b->size() ? -1 : (a->size() > b->size() ? 1 : 0);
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

struct QuoTaskSorter::CacheEntry {
    QString raw;
    QByteArray keys[3];
    bool have[3] = {false, false, false};
};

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

const QByteArray &QuoTaskSorter::collationKey(const QuoTask &task, int which)
{
    std::shared_ptr<CacheEntry> &slot = m_cache[&task];
    const QString &raw = task.rawText();
    if (!slot || (slot->raw.constData() != raw.constData() && slot->raw != raw)) {
        slot = std::make_shared<CacheEntry>();
        slot->raw = raw;
    }
    CacheEntry &e = *slot;
    if (!e.have[which]) {
        const QString text = which == 0 ? task.projects() : which == 1 ? task.contexts() : raw;
        QByteArray key;
        if (m_collator->collator && !text.isEmpty()) {
            const icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
            int32_t len = m_collator->collator->getSortKey(u, nullptr, 0);
            key.resize(len);
            len = m_collator->collator->getSortKey(u, reinterpret_cast<uint8_t *>(key.data()), len);
            key.resize(len > 0 ? len - 1 : 0);   // drop the terminating zero byte
        } else if (!text.isEmpty()) {
            key = text.toCaseFolded().toUtf8();
        }
        e.keys[which] = std::move(key);
        e.have[which] = true;
        ++m_keysComputed;
    }
    return e.keys[which];
}

int QuoTaskSorter::compare(const QuoTask &a, const QuoTask &b, quint64 sortType)
{
    for (const Key k : keysOf(sortType)) {
        const int ti = textIndex(k);
        if (ti >= 0) {
            const QByteArray &ka = collationKey(a, ti);
            const QByteArray &kb = collationKey(b, ti);
            const int c = compareBytes(&ka, &kb);
            if (c != 0)
                return c;
            continue;
        }
        const quint64 va = numericKey(a, k), vb = numericKey(b, k);
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}

void QuoTaskSorter::sort(QList<QuoTaskPtr> &tasks, quint64 sortType)
{
    const std::vector<Key> &keys = keysOf(sortType);
    const size_t nkeys = keys.size();
    std::vector<Entry> entries;
    entries.reserve(size_t(tasks.size()));
    QList<QuoTaskPtr> nulls;
    for (QuoTaskPtr &t : tasks) {
        if (!t) {
            nulls.append(t);
            continue;
        }
        Entry e;
        e.text = nullptr;
        for (size_t i = 0; i < nkeys; ++i) {
            const int ti = textIndex(keys[i]);
            if (ti >= 0) {
                e.text = &collationKey(*t, ti);
                e.keys[i] = 0;
            } else {
                e.keys[i] = numericKey(*t, keys[i]);
            }
        }
        e.task = std::move(t);
        entries.push_back(std::move(e));
    }
    int textPos = -1;
    for (size_t i = 0; i < nkeys; ++i) {
        if (textIndex(keys[i]) >= 0)
            textPos = int(i);
    }
    std::stable_sort(entries.begin(), entries.end(), [nkeys, textPos](const Entry &a, const Entry &b) {
        for (size_t i = 0; i < nkeys; ++i) {
            if (int(i) == textPos) {
                const int c = compareBytes(a.text, b.text);
                if (c != 0)
                    return c < 0;
                continue;
            }
            if (a.keys[i] != b.keys[i])
                return a.keys[i] < b.keys[i];
        }
        return false;
    });
    tasks.clear();
    tasks.reserve(qsizetype(entries.size()) + nulls.size());
    for (Entry &e : entries)
        tasks.append(std::move(e.task));
    tasks.append(nulls);

    // Drop entries of tasks that are gone, once the cache holds far more than this list.
    if (m_cache.size() > 2 * tasks.size() + 1024) {
        QHash<const QuoTask *, std::shared_ptr<CacheEntry>> kept;
        kept.reserve(tasks.size());
        for (const QuoTaskPtr &t : std::as_const(tasks)) {
            if (!t)
                continue;
            const auto it = m_cache.constFind(t.get());
            if (it != m_cache.cend())
                kept.insert(t.get(), *it);
        }
        m_cache.swap(kept);
    }
}
