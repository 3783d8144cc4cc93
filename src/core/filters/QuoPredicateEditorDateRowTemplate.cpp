#include "filters/QuoPredicateEditorDateRowTemplate.h"

#include "model/QuoDateUtility.h"

#include <QCoreApplication>

namespace {

} // namespace

QuoPredicateEditorDateRowTemplate::QuoPredicateEditorDateRowTemplate()
    : QuoPredicateEditorRowTemplate(
          QCoreApplication::translate("QuoRuleRows", "date field menu"),
          {
              {QCoreApplication::translate("QuoRuleRows", "due date"), QStringLiteral("dueDate"), 0},
              {QCoreApplication::translate("QuoRuleRows", "threshold date"), QStringLiteral("thresholdDate"), 0},
              {QCoreApplication::translate("QuoRuleRows", "creation date"), QStringLiteral("creationDate"), 0},
              {QCoreApplication::translate("QuoRuleRows", "completion date"), QStringLiteral("completionDate"), 0},
          },
          {
              {QCoreApplication::translate("QuoRuleRows", "is"), int(QuoPredicateOperator::EqualTo), 0},
              {QCoreApplication::translate("QuoRuleRows", "is not"), int(QuoPredicateOperator::NotEqualTo), 0},
              {QCoreApplication::translate("QuoRuleRows", "is before"), int(QuoPredicateOperator::LessThan), 0},
              {QCoreApplication::translate("QuoRuleRows", "is on or before"), int(QuoPredicateOperator::LessThanOrEqualTo), 0},
              {QCoreApplication::translate("QuoRuleRows", "is after"), int(QuoPredicateOperator::GreaterThan), 0},
              {QCoreApplication::translate("QuoRuleRows", "is on or after"), int(QuoPredicateOperator::GreaterThanOrEqualTo), 0},
          },
          QuoPredicateConstant::Kind::Date, 0)
{
}

std::unique_ptr<QuoPredicateEditorRowTemplate> QuoPredicateEditorDateRowTemplate::makeRow() const
{
    return std::make_unique<QuoPredicateEditorDateRowTemplate>();
}

QuoPredicatePtr QuoPredicateEditorDateRowTemplate::predicateWithSubpredicates(
    const QList<QuoPredicatePtr> &subpredicates) const
{
    const QuoPredicatePtr base = QuoPredicateEditorRowTemplate::predicateWithSubpredicates(subpredicates);
    if (!base || base->kind() != QuoPredicate::Kind::Comparison)
        return base;
    const std::optional<QDate> day = QuoDateUtility::dateWithoutTime(dateValue());
    return QuoPredicate::comparison(base->keyPath(), base->operatorType(),
                                    QuoPredicateConstant::date(day.value_or(QDate())),
                                    base->options());
}
