// SPDX-License-Identifier: MIT
#pragma once
// Three-way merge of line lists, used right before a save when another program changed the file
// since the document last read it.

#include <QStringList>

class QuoLineMerge {
public:
    // Merges the changes of `mine` and of `theirs`, both made from `base`:
    //  - a base line stays only when neither side removed (or changed) it;
    //  - every line either side added (a changed line counts as removed + added) is kept, at the
    //    place where that side put it;
    //  - where both sides added lines at the same place, their lines come first, then mine;
    //    identical additions at the same place are kept once.
    // So no line added on either side is lost and no line removed on either side comes back.
    // Lines are compared exactly. Fast for long lists with few changes.
    static QStringList merge(const QStringList &base, const QStringList &mine,
                             const QStringList &theirs);

    // One side's changes relative to base, as used by merge(): for every base line whether the
    // side kept it, and for each gap g (before base line g; g == base.size() is the end) the
    // lines the side inserted there.
    struct Changes {
        QList<bool> kept;             // base.size() entries
        QList<QStringList> inserted;  // base.size() + 1 entries
    };
    static Changes changes(const QStringList &base, const QStringList &side);
};
