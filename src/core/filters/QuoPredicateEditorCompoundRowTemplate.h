// SPDX-License-Identifier: MIT
#pragma once
// The compound row of the rule editor: "All", "Any" or "None" "of the following
// are true", over the rows nested below it.
//
//  All  -> all-of(children)
//  Any  -> any-of(children)
//  None -> not(child) with one child, not(any-of(children)) otherwise
//
// Loading inverts this: a not node over an any-of node with other than one child
// shows that node's children; any other not node shows its one child.

#include "core/filters/QuoPopUpMenu.h"
#include "core/filters/QuoPredicate.h"

class QuoPredicateEditorCompoundRowTemplate {
public:
    QuoPredicateEditorCompoundRowTemplate();

    // "All" / "Any" / "None"; the represented object is the QuoPredicate::Kind as int.
    QuoPopUpMenu &compoundTypePopUp() { return m_popUp; }
    const QuoPopUpMenu &compoundTypePopUp() const { return m_popUp; }
    QuoPredicate::Kind compoundType() const;
    void setCompoundType(QuoPredicate::Kind kind);
    // The label after the pop-up.
    static QString trailingTitle();

    // 1 for all-of and any-of nodes; 0.3 for a not node, so a row kind that shows a negated
    // comparison itself (the text row, 0.4) wins over a "None" row with one child; 0 else.
    double matchForPredicate(const QuoPredicate &predicate) const;
    void setPredicate(const QuoPredicate &predicate);
    // The predicates the rows below a compound row for `predicate` stand for.
    static QList<QuoPredicatePtr> displayedSubpredicates(const QuoPredicate &predicate);
    QuoPredicatePtr predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const;

private:
    QuoPopUpMenu m_popUp;
};
