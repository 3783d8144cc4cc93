// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorCompletedRowTemplate.h"

#include <QCoreApplication>

// Builds a rule that tests one of two task flags, completed or isHidden, for Yes or No. The base
// class asks the make functions here for the field and value pop-ups when they are first needed,
// and flagComparison() reads their selections to build the rule. The single operator entry still
// matters for loading: matching looks the rule's operator up there, so a rule with != scores 0.
QuoPredicateEditorCompletedRowTemplate::QuoPredicateEditorCompletedRowTemplate()
    : QuoPredicateEditorPopUpRowTemplate({{QCoreApplication::translate("QuoRuleRows", "is"), int(QuoPredicateOperator::EqualTo), 0}})
{
}

std::unique_ptr<QuoPredicateEditorRowTemplate> QuoPredicateEditorCompletedRowTemplate::makeRow() const
{
    return std::make_unique<QuoPredicateEditorCompletedRowTemplate>();
}

QuoPopUpMenu QuoPredicateEditorCompletedRowTemplate::makeKeypathPopUp() const
{
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "completed menu"), {
        {QCoreApplication::translate("QuoRuleRows", "completed"), QStringLiteral("completed"), 0},
        {QCoreApplication::translate("QuoRuleRows", "hidden"), QStringLiteral("isHidden"), 0},
    });
}

// Loading finds the entry by its tag, using the constant's integer value, while building reads the
// represented bool, so the two must agree: completed == TRUE has the value 1 and selects Yes.
QuoPopUpMenu QuoPredicateEditorCompletedRowTemplate::makeValuePopUp() const
{
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "Yes/No"), {
        {QCoreApplication::translate("QuoRuleRows", "Yes"), true, 1},
        {QCoreApplication::translate("QuoRuleRows", "No"), false, 0},
    });
}

QuoPredicatePtr QuoPredicateEditorCompletedRowTemplate::predicateWithSubpredicates(const QList<QuoPredicatePtr> &) const
{
    return flagComparison();
}
