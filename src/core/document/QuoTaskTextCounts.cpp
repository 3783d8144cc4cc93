// SPDX-License-Identifier: MIT
#include "core/document/QuoTaskTextCounts.h"

#include <QHashFunctions>

namespace {

// A slot packs a hash key in its upper 56 bits and a count of up to 255 in its low 8.
constexpr quint64 kCountMask = 0xff;

quint64 keyOf(QuoTextView text)
{
    const quint64 h = quint64(qHash(text, size_t(0x9e3779b97f4a7c15ULL)));
    const quint64 key = h & ~kCountMask;
    return key ? key : (quint64(1) << 8);   // 0 marks an empty slot
}

} // namespace

QuoTaskTextCounts::QuoTaskTextCounts(QuoTaskList *list, QObject *parent) : QObject(parent), m_list(list)
{
    connect(list, &QuoTaskList::changeRecorded, this, &QuoTaskTextCounts::onChangeRecorded);
}

// Linear probing: gives the slot that holds the key, or the empty slot where it would go. Wrapping
// with the mask needs a power-of-two table size, and the loop ends only if the key or an empty
// slot is there.
size_t QuoTaskTextCounts::find(quint64 key) const
{
    const size_t mask = m_slots.size() - 1;
    // The low 8 bits of a key are zero, so they are shifted out before picking a slot.
    size_t i = size_t(key >> 8) & mask;
    while (m_slots[i] != 0 && (m_slots[i] & ~kCountMask) != key)
        i = (i + 1) & mask;
    return i;
}

void QuoTaskTextCounts::count(QuoTextView text, int sign)
{
    const quint64 key = keyOf(text);
    const size_t i = find(key);
    quint64 &slot = m_slots[i];
    if (slot == 0) {
        if (sign < 0)
            return;   // not counted (cannot happen while the table follows the list)
        slot = key | 1;
        ++m_used;
        return;
    }
    const quint64 n = slot & kCountMask;
    if (n == kCountMask)
        return;   // sticks: many tasks with this text
    // At a count of 0 the key stays, since an emptied slot would cut the probe path to keys placed
    // behind it.
    slot = key | (sign > 0 ? n + 1 : (n ? n - 1 : 0));
}

void QuoTaskTextCounts::rebuild()
{
    const qsizetype n = m_list->size();
    size_t capacity = 64;
    // For 1000 tasks the bound is 1564, which gives 2048 slots.
    while (capacity < size_t(n) + size_t(n) / 2 + 64)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    m_used = 0;
    for (const QuoTaskPtr &t : m_list->tasks()) {
        if (t)
            count(t->rawTextView(), 1);
    }
    m_known = true;
}

bool QuoTaskTextCounts::isOnlyOne(QuoTextView text)
{
    if (!m_known)
        rebuild();
    const quint64 slot = m_slots[find(keyOf(text))];
    // Texts with the same key share one count, so a collision can make a single text look
    // repeated.
    return (slot & kCountMask) == 1;
}

void QuoTaskTextCounts::onChangeRecorded(const QuoTaskListChange &change)
{
    using Kind = QuoTaskListChange::Kind;
    if (!m_known)
        return;
    if (change.kind == Kind::Reset) {
        // Made again when next asked for.
        m_known = false;
        m_slots.clear();
        m_slots.shrink_to_fit();
        return;
    }
    // Old texts come from the change, new ones from the list, which must already hold the change.
    for (const QuoTaskPtr &t : change.before) {
        if (t)
            count(t->rawTextView(), -1);
    }
    if (change.kind == Kind::Inserted || change.kind == Kind::Changed) {
        for (qsizetype k = 0; k < change.count; ++k) {
            const QuoTaskPtr &t = m_list->at(change.first + k);
            if (t)
                count(t->rawTextView(), 1);
        }
    }
    // Keys that went still take their slots: start afresh when the table fills up.
    if (m_used > m_slots.size() - m_slots.size() / 4)
        rebuild();
}
