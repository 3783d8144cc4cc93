// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorDateRowTemplate.h"

#include "core/model/QuoDateUtility.h"

#include <QCoreApplication>

namespace {

// The rule rows' texts share one context with the other row templates.
struct QuoRuleRows {
    // The macro's argument, not the name of the struct, is the context in which tr() looks up a
    // text, so it has to stay equal to the name the other row files pass to translate().
    Q_DECLARE_TR_FUNCTIONS(QuoRuleRows)
};

} // namespace

// Field entries carry the key path and operator entries the operator's number, so the wording can
// be translated without touching the rule: "is before" stands for < and "is on or after" for >= in
// any language.
QuoPredicateEditorDateRowTemplate::QuoPredicateEditorDateRowTemplate()
    : QuoPredicateEditorRowTemplate(
          QuoRuleRows::tr("date field menu"),
          {
              {QuoRuleRows::tr("due date"), QStringLiteral("dueDate"), 0},
              {QuoRuleRows::tr("threshold date"), QStringLiteral("thresholdDate"), 0},
              {QuoRuleRows::tr("creation date"), QStringLiteral("creationDate"), 0},
              {QuoRuleRows::tr("completion date"), QStringLiteral("completionDate"), 0},
          },
          {
              {QuoRuleRows::tr("is"), int(QuoPredicateOperator::EqualTo), 0},
              {QuoRuleRows::tr("is not"), int(QuoPredicateOperator::NotEqualTo), 0},
              {QuoRuleRows::tr("is before"), int(QuoPredicateOperator::LessThan), 0},
              {QuoRuleRows::tr("is on or before"), int(QuoPredicateOperator::LessThanOrEqualTo), 0},
              {QuoRuleRows::tr("is after"), int(QuoPredicateOperator::GreaterThan), 0},
              {QuoRuleRows::tr("is on or after"), int(QuoPredicateOperator::GreaterThanOrEqualTo), 0},
          },
          QuoPredicateConstant::Kind::Date, 0)
{
}

std::unique_ptr<QuoPredicateEditorRowTemplate> QuoPredicateEditorDateRowTemplate::makeRow() const
{
    return std::make_unique<QuoPredicateEditorDateRowTemplate>();
}

// Takes key path, operator and options from the comparison the base class builds and replaces just
// the constant. Nodes are immutable, so this makes a new comparison instead of changing the base
// one.
QuoPredicatePtr QuoPredicateEditorDateRowTemplate::predicateWithSubpredicates(
    const QList<QuoPredicatePtr> &subpredicates) const
{
    const QuoPredicatePtr base = QuoPredicateEditorRowTemplate::predicateWithSubpredicates(subpredicates);
    // Anything but a comparison has no key path or operator to copy, so it is passed on unchanged,
    // null included.
    if (!base || base->kind() != QuoPredicate::Kind::Comparison)
        return base;
    // When no day results, the constant holds an invalid QDate, and the row still gives a
    // comparison instead of null.
    const std::optional<QDate> day = QuoDateUtility::dateWithoutTime(dateValue());
    return QuoPredicate::comparison(base->keyPath(), base->operatorType(),
                                    QuoPredicateConstant::date(day.value_or(QDate())),
                                    base->options());
}
