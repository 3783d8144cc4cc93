#include "filters/QuoPredicateEditorDateRowTemplate.h"

#include "model/QuoDateUtility.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("QuoRuleRows", text); }

} // namespace

QuoPredicateEditorDateRowTemplate::QuoPredicateEditorDateRowTemplate()
    : QuoPredicateEditorRowTemplate(
          tr("date field menu"),
          {
              {tr("due date"), QStringLiteral("dueDate"), 0},
              {tr("threshold date"), QStringLiteral("thresholdDate"), 0},
              {tr("creation date"), QStringLiteral("creationDate"), 0},
              {tr("completion date"), QStringLiteral("completionDate"), 0},
          },
          {
              {tr("is"), int(QuoPredicateOperator::EqualTo), 0},
              {tr("is not"), int(QuoPredicateOperator::NotEqualTo), 0},
              {tr("is before"), int(QuoPredicateOperator::LessThan), 0},
              {tr("is on or before"), int(QuoPredicateOperator::LessThanOrEqualTo), 0},
              {tr("is after"), int(QuoPredicateOperator::GreaterThan), 0},
              {tr("is on or after"), int(QuoPredicateOperator::GreaterThanOrEqualTo), 0},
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
