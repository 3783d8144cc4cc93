// SPDX-License-Identifier: MIT
#include "core/filters/QuoPopUpMenu.h"

// Keeps a list of menu items and the index of the selected one. The index starts at -1 for an
// empty list and at 0 otherwise, and the select methods store only an index they have found inside
// the list. The selectItemWith methods get that index from the matching indexOfItemWith method, so
// they take the first match when several items are equal.
QuoPopUpMenu::QuoPopUpMenu(const QString &menuTitle, const QList<QuoPopUpItem> &items)
    : m_menuTitle(menuTitle)
    , m_items(items)
    , m_selected(items.isEmpty() ? -1 : 0)
{
}

const QuoPopUpItem *QuoPopUpMenu::selectedItem() const
{
    // The pointer returned below refers into m_items, so it must not be kept longer than the menu
    // itself.
    if (m_selected < 0 || m_selected >= m_items.size())
        return nullptr;
    return &m_items[m_selected];
}

void QuoPopUpMenu::selectItemAtIndex(int index)
{
    if (index >= 0 && index < m_items.size())
        m_selected = index;
}

int QuoPopUpMenu::indexOfItemWithTag(qint64 tag) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].tag == tag)
            return i;
    return -1;
}

int QuoPopUpMenu::indexOfItemWithRepresentedObject(const QVariant &value) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].representedObject == value)
            return i;
    return -1;
}

int QuoPopUpMenu::indexOfItemWithTitle(const QString &title) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].title == title)
            return i;
    return -1;
}

bool QuoPopUpMenu::selectItemWithTag(qint64 tag)
{
    const int index = indexOfItemWithTag(tag);
    if (index < 0)
        return false;
    m_selected = index;
    return true;
}

bool QuoPopUpMenu::selectItemWithRepresentedObject(const QVariant &value)
{
    const int index = indexOfItemWithRepresentedObject(value);
    if (index < 0)
        return false;
    m_selected = index;
    return true;
}
