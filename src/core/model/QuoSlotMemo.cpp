// SPDX-License-Identifier: MIT
#include "core/model/QuoSlotMemo.h"

void QuoSlotMemo::setList(const QuoTaskList *list)
{
    if (list == m_list)
        return;
    m_list = list;
    // Stored keys come from the old list's revisions and say nothing about another list.
    clear();
}

void QuoSlotMemo::set(qsizetype slot, qint32 value)
{
    if (!m_list || slot < 0 || slot >= m_list->size() || value < 0 || value > maxValue)
        return;
    const quint64 k = key(m_list->revisionAt(slot));
    if (k == 0)
        return;
    if (size_t(slot) >= m_entries.size())
        m_entries.resize(size_t(m_list->size()), 0);
    // Revision 5 with value 300 is kept as (6 << 24) | 300.
    m_entries[size_t(slot)] = (k << kValueBits) | quint64(value);
}

void QuoSlotMemo::clear()
{
    m_entries = {};
}
