// SPDX-License-Identifier: MIT
#pragma once
// A value remembered per slot of a task list (a measured width, say), for the task the slot
// held when it was stored: a value is handed back only while the slot still holds that very
// task (the slot's revision, which the list never gives twice), so a slot that was replaced,
// shifted by an insert or a removal before it, or reset has none, and nothing ever comes back
// for another task. Made for passes over many slots (a fit over every shown row): a look-up is
// one read of eight bytes, and look-ups may run on several threads at once while nothing is
// stored.
//
// Values are 0 .. maxValue; set() of a larger one, or for a slot outside the list, stores
// nothing.

#include "core/model/QuoTaskList.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <vector>

class QuoSlotMemo {
public:
    static constexpr qint32 maxValue = (1 << 24) - 1;

    // Another list (or none) forgets every value.
    void setList(const QuoTaskList *list);
    const QuoTaskList *list() const { return m_list; }

    std::optional<qint32> value(qsizetype slot) const
    {
        if (!m_list || slot < 0 || size_t(slot) >= m_entries.size() || slot >= m_list->size())
            return std::nullopt;
        const quint64 entry = m_entries[size_t(slot)];
        if (entry == 0 || (entry >> kValueBits) != key(m_list->revisionAt(slot)))
            return std::nullopt;
        return qint32(entry & maxValue);
    }
    // Look-ups for a pass over many slots, without a branch that depends on the values: valid
    // while nothing is stored and the list does not change.
    class Reader {
    public:
        // The value of `slot` (0 <= slot < the list's size), or `none`.
        qint32 valueOr(qsizetype slot, qint32 none) const
        {
            const quint64 entry = size_t(slot) < m_size ? m_entries[size_t(slot)] : 0;
            const bool known = entry != 0 && (entry >> kValueBits) == key(m_list->revisionAt(slot));
            return known ? qint32(entry & maxValue) : none;
        }

    private:
        friend class QuoSlotMemo;
        const quint64 *m_entries = nullptr;
        size_t m_size = 0;
        const QuoTaskList *m_list = nullptr;
    };
    // Null list: no reader (nothing to look up).
    std::optional<Reader> reader() const
    {
        if (!m_list)
            return std::nullopt;
        Reader r;
        r.m_entries = m_entries.data();
        r.m_size = std::min(m_entries.size(), size_t(m_list->size()));
        r.m_list = m_list;
        return r;
    }
    void set(qsizetype slot, qint32 value);
    void clear();

private:
    static constexpr int kValueBits = 24;
    // The revision as it is kept beside the value (never 0, which marks an empty entry); 0 for
    // a revision too large to keep.
    static quint64 key(quint64 revision)
    {
        return revision < (quint64(1) << (64 - kValueBits)) - 1 ? revision + 1 : 0;
    }

    QPointer<const QuoTaskList> m_list;
    std::vector<quint64> m_entries;   // (key << 24) | value; 0: none
};
