// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorCompoundRowTemplate.h"

#include <QCoreApplication>

// Translates between the three-way pop-up of a group row and the all-of, any-of and not nodes of a
// predicate tree. Loading sets the pop-up from the node's kind and takes the rows below from
// displayedSubpredicates(); building hands the predicates of those rows to
// predicateWithSubpredicates(), which wraps them by the selected entry. Both directions must agree
// on when a None row carries an any-of node inside its not node, or a rule would change its tree
// by being loaded and built again.
QuoPredicateEditorCompoundRowTemplate::QuoPredicateEditorCompoundRowTemplate()
    : m_popUp(QString(), {
          {QCoreApplication::translate("QuoRuleRows", "All"), int(QuoPredicate::Kind::AllOf), 0},
          {QCoreApplication::translate("QuoRuleRows", "Any"), int(QuoPredicate::Kind::AnyOf), 1},
          {QCoreApplication::translate("QuoRuleRows", "None"), int(QuoPredicate::Kind::Not), 2},
      })
{
}

QString QuoPredicateEditorCompoundRowTemplate::trailingTitle()
{
    return QCoreApplication::translate("QuoRuleRows", "of the following are true");
}

QuoPredicate::Kind QuoPredicateEditorCompoundRowTemplate::compoundType() const
{
    const QuoPopUpItem *item = m_popUp.selectedItem();
    // With nothing selected the row counts as All.
    return item ? static_cast<QuoPredicate::Kind>(item->representedObject.toInt())
                : QuoPredicate::Kind::AllOf;
}

void QuoPredicateEditorCompoundRowTemplate::setCompoundType(QuoPredicate::Kind kind)
{
    m_popUp.selectItemWithRepresentedObject(int(kind));
}

double QuoPredicateEditorCompoundRowTemplate::matchForPredicate(const QuoPredicate &predicate) const
{
    switch (predicate.kind()) {
    case QuoPredicate::Kind::AllOf:
    case QuoPredicate::Kind::AnyOf:
        return 1;
    case QuoPredicate::Kind::Not:
        return 0.3;
    case QuoPredicate::Kind::Comparison:
        break;
    }
    return 0;
}

void QuoPredicateEditorCompoundRowTemplate::setPredicate(const QuoPredicate &predicate)
{
    // The pop-up has no entry for a comparison, so one leaves the selection as it was.
    if (predicate.kind() != QuoPredicate::Kind::Comparison)
        setCompoundType(predicate.kind());
}

QList<QuoPredicatePtr> QuoPredicateEditorCompoundRowTemplate::displayedSubpredicates(
    const QuoPredicate &predicate)
{
    if (predicate.kind() != QuoPredicate::Kind::Not)
        return predicate.children();
    const QList<QuoPredicatePtr> &children = predicate.children();
    // An any-of node with exactly one child keeps its own row. Unwrapped, NOT (OR (a)) would show
    // just a and be built again as NOT a, a different tree. NOT (a OR b) shows a and b, and two
    // rows build the same tree again.
    if (children.size() == 1 && children.first()->kind() == QuoPredicate::Kind::AnyOf
        && children.first()->children().size() != 1)
        return children.first()->children();
    return children;
}

QuoPredicatePtr QuoPredicateEditorCompoundRowTemplate::predicateWithSubpredicates(
    const QList<QuoPredicatePtr> &subpredicates) const
{
    switch (compoundType()) {
    case QuoPredicate::Kind::AnyOf:
        return QuoPredicate::anyOf(subpredicates);
    case QuoPredicate::Kind::Not:
        if (subpredicates.size() == 1)
            return QuoPredicate::notPredicate(subpredicates.first());
        // Without rows this negates an empty any-of node, which is false, so the rule holds for
        // every task.
        return QuoPredicate::notPredicate(QuoPredicate::anyOf(subpredicates));
    case QuoPredicate::Kind::AllOf:
    case QuoPredicate::Kind::Comparison:
        break;
    }
    return QuoPredicate::allOf(subpredicates);
}
