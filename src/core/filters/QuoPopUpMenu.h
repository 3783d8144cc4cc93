// SPDX-License-Identifier: MIT
#pragma once
// The state of one pop-up of a rule row without any widget: a menu title, its
// items in menu order and which item is selected. The rule editor's widgets show
// it; the row kinds read and set it.

#include <QList>
#include <QString>
#include <QVariant>

struct QuoPopUpItem {
    QString title;
    // A key path (QString) for field items, an operator code (int) for operator
    // items, the constant (qint64, quint64 or bool) for value items.
    QVariant representedObject;
    qint64 tag = 0;   // value items: the constant's number
};

class QuoPopUpMenu {
public:
    QuoPopUpMenu() = default;
    QuoPopUpMenu(const QString &menuTitle, const QList<QuoPopUpItem> &items);

    const QString &menuTitle() const { return m_menuTitle; }
    const QList<QuoPopUpItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    // -1 only while the menu has no items; a new menu selects its first item.
    int indexOfSelectedItem() const { return m_selected; }
    const QuoPopUpItem *selectedItem() const;
    // Out-of-range indexes are ignored (the selection stays).
    void selectItemAtIndex(int index);

    int indexOfItemWithTag(qint64 tag) const;   // -1 when none
    int indexOfItemWithRepresentedObject(const QVariant &value) const;
    int indexOfItemWithTitle(const QString &title) const;
    // Select the first matching item; false (and no change) when none matches.
    bool selectItemWithTag(qint64 tag);
    bool selectItemWithRepresentedObject(const QVariant &value);

private:
    QString m_menuTitle;
    QList<QuoPopUpItem> m_items;
    int m_selected = -1;
};
