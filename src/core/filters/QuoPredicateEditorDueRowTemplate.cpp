// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorDueRowTemplate.h"

#include <QCoreApplication>

// Builds a rule that compares a task's due state with one of four numbered states, by == or !=.
// The base class creates the pop-ups from the make functions here on first use, and matches and
// loads rules through them. For building, stateComparison() joins the selected field and state
// with the operator of the base comparison.
QuoPredicateEditorDueRowTemplate::QuoPredicateEditorDueRowTemplate()
    : QuoPredicateEditorPopUpRowTemplate({{QCoreApplication::translate("QuoRuleRows", "is"), int(QuoPredicateOperator::EqualTo), 0},
        {QCoreApplication::translate("QuoRuleRows", "is not"), int(QuoPredicateOperator::NotEqualTo), 0}})
{
}

std::unique_ptr<QuoPredicateEditorRowTemplate> QuoPredicateEditorDueRowTemplate::makeRow() const
{
    return std::make_unique<QuoPredicateEditorDueRowTemplate>();
}

QuoPopUpMenu QuoPredicateEditorDueRowTemplate::makeKeypathPopUp() const
{
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "due state menu"),
                        {{QCoreApplication::translate("QuoRuleRows", "due state"), QStringLiteral("dueState"), 0}});
}

// Each state's number stands both in the represented object, which building writes into the rule,
// and in the tag, by which loading finds the entry. The position in the menu plays no part:
// dueState == 0 selects overdue, the second entry, and is built again with 0.
QuoPopUpMenu QuoPredicateEditorDueRowTemplate::makeValuePopUp() const
{
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "Due State"), {
        {QCoreApplication::translate("QuoRuleRows", "due today"), QVariant::fromValue(quint64(1)), 1},
        {QCoreApplication::translate("QuoRuleRows", "overdue"), QVariant::fromValue(quint64(0)), 0},
        {QCoreApplication::translate("QuoRuleRows", "not due"), QVariant::fromValue(quint64(2)), 2},
        {QCoreApplication::translate("QuoRuleRows", "no due date"), QVariant::fromValue(quint64(3)), 3},
    });
}

QuoPredicatePtr QuoPredicateEditorDueRowTemplate::predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const
{
    return stateComparison(subpredicates);
}
