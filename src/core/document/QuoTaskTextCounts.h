// SPDX-License-Identifier: MIT
#pragma once
// How many tasks of a task list have a given text, so that the selection restored by text
// after a refresh can tell at once that a selected task is the only one with its text.
//
// Texts are counted by a 56-bit hash: two texts with the same hash count together, so a count
// of one still means that no other task has that text. The table (8 bytes a slot, about 1.5
// slots a task) is made when first asked for and from then on follows the list's changes.

#include "core/model/QuoTaskList.h"

#include <QObject>
#include <QString>

#include <vector>

class QuoTaskTextCounts : public QObject {
    Q_OBJECT
public:
    explicit QuoTaskTextCounts(QuoTaskList *list, QObject *parent = nullptr);

    // Whether exactly one task of the list has this text.
    bool isOnlyOne(QuoTextView text);

private:
    void onChangeRecorded(const QuoTaskListChange &change);
    void rebuild();
    void count(QuoTextView text, int sign);
    size_t find(quint64 key) const;   // the slot holding the key, or the empty one it goes into

    QuoTaskList *m_list;
    bool m_known = false;
    // Open addressing: a slot holds the hash in its upper 56 bits and the count (up to 255,
    // which sticks) in the low 8; 0 is an empty slot, a count of 0 a key that went.
    std::vector<quint64> m_slots;
    size_t m_used = 0;   // slots holding a key
};
