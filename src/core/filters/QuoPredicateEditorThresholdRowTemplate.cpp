// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorThresholdRowTemplate.h"

#include <QCoreApplication>

// Supplies the menus for a rule on the threshold state and leaves loading, matching and building
// to the pop-up row base. The constructor passes the two operators up; the base asks for the field
// and value menus when they are first needed. The result is an integer comparison on
// thresholdState.
QuoPredicateEditorThresholdRowTemplate::QuoPredicateEditorThresholdRowTemplate()
    : QuoPredicateEditorPopUpRowTemplate({{QCoreApplication::translate("QuoRuleRows", "is"), int(QuoPredicateOperator::EqualTo), 0},
        {QCoreApplication::translate("QuoRuleRows", "is not"), int(QuoPredicateOperator::NotEqualTo), 0}})
{
}

std::unique_ptr<QuoPredicateEditorRowTemplate> QuoPredicateEditorThresholdRowTemplate::makeRow() const
{
    return std::make_unique<QuoPredicateEditorThresholdRowTemplate>();
}

QuoPopUpMenu QuoPredicateEditorThresholdRowTemplate::makeKeypathPopUp() const
{
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "threshold state menu"),
                        {{QCoreApplication::translate("QuoRuleRows", "threshold state"), QStringLiteral("thresholdState"), 0}});
}

QuoPopUpMenu QuoPredicateEditorThresholdRowTemplate::makeValuePopUp() const
{
    // Each number appears twice, as represented object and as tag, and both must agree. It is also
    // the number written into stored rules, so items may be reordered or retitled but not
    // renumbered.
    return QuoPopUpMenu(QCoreApplication::translate("QuoRuleRows", "Threshold State"), {
        {QCoreApplication::translate("QuoRuleRows", "no threshold date"), QVariant::fromValue(quint64(0)), 0},
        {QCoreApplication::translate("QuoRuleRows", "threshold before today"), QVariant::fromValue(quint64(1)), 1},
        {QCoreApplication::translate("QuoRuleRows", "threshold is today"), QVariant::fromValue(quint64(2)), 2},
        {QCoreApplication::translate("QuoRuleRows", "threshold after today"), QVariant::fromValue(quint64(3)), 3},
    });
}

QuoPredicatePtr QuoPredicateEditorThresholdRowTemplate::predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const
{
    // "is not" with "threshold is today" gives thresholdState not equal to 2.
    return stateComparison(subpredicates);
}
