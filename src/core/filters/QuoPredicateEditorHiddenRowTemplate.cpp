// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorHiddenRowTemplate.h"

#include <QCoreApplication>

// Builds a rule that tests the isHidden flag for Yes or No, with == as its one operator. The
// pop-up base class does the matching, loading and building, and gets the choices it works on from
// the make functions here.
QuoPredicateEditorHiddenRowTemplate::QuoPredicateEditorHiddenRowTemplate()
    : QuoPredicateEditorPopUpRowTemplate({{QCoreApplication::translate("QuoRuleRows", "is"), int(QuoPredicateOperator::EqualTo), 0}})
{
}

std::unique_ptr<QuoPredicateEditorRowTemplate> QuoPredicateEditorHiddenRowTemplate::makeRow() const
{
    return std::make_unique<QuoPredicateEditorHiddenRowTemplate>();
}

// The completed row lists isHidden too, so a rule on it scores 1 in both rows and the score alone
// does not decide between them.
QuoPopUpMenu QuoPredicateEditorHiddenRowTemplate::makeKeypathPopUp() const
{
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "hidden menu"), {
        {QCoreApplication::translate("QuoRuleRows", "hidden"), QStringLiteral("isHidden"), 0},
    });
}

// Tag and represented bool must agree: isHidden == FALSE has the integer value 0, which selects No
// by tag, and No is built again as FALSE.
QuoPopUpMenu QuoPredicateEditorHiddenRowTemplate::makeValuePopUp() const
{
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "Yes/No"), {
        {QCoreApplication::translate("QuoRuleRows", "Yes"), true, 1},
        {QCoreApplication::translate("QuoRuleRows", "No"), false, 0},
    });
}

QuoPredicatePtr QuoPredicateEditorHiddenRowTemplate::predicateWithSubpredicates(const QList<QuoPredicatePtr> &) const
{
    return flagComparison();
}
