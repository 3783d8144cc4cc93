// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorTextRowTemplate.h"

#include <QCoreApplication>

namespace {

// The rule rows' texts share one context with the other row templates.
struct QuoRuleRows {
    Q_DECLARE_TR_FUNCTIONS(QuoRuleRows)
};

// The [cd] in the two prefixes below spells these options. If the two drift apart, the prefixes no
// longer match the canonical text of the row's own comparisons and the swap silently does nothing.
constexpr int kTextOptions = QuoPredicate::CaseInsensitive | QuoPredicate::DiacriticInsensitive;

} // namespace

QuoPredicateEditorTextRowTemplate::QuoPredicateEditorTextRowTemplate()
    : QuoPredicateEditorRowTemplate(
          QuoRuleRows::tr("text field menu"),
          {
              {QuoRuleRows::tr("text"), QStringLiteral("rawText"), 0},
              {QuoRuleRows::tr("projects"), QStringLiteral("projects"), 0},
              {QuoRuleRows::tr("contexts"), QStringLiteral("contexts"), 0},
              {QuoRuleRows::tr("priority"), QStringLiteral("priorityText"), 0},
          },
          {
              {QuoRuleRows::tr("contains"), int(QuoPredicateOperator::Contains), 0},
              {QuoRuleRows::tr("does not contain"), int(QuoPredicateOperator::In), 0},
              {QuoRuleRows::tr("begins with"), int(QuoPredicateOperator::BeginsWith), 0},
              {QuoRuleRows::tr("ends with"), int(QuoPredicateOperator::EndsWith), 0},
              {QuoRuleRows::tr("is"), int(QuoPredicateOperator::EqualTo), 0},
              {QuoRuleRows::tr("is not"), int(QuoPredicateOperator::NotEqualTo), 0},
          },
          QuoPredicateConstant::Kind::Text, kTextOptions)
{
}

std::unique_ptr<QuoPredicateEditorRowTemplate> QuoPredicateEditorTextRowTemplate::makeRow() const
{
    return std::make_unique<QuoPredicateEditorTextRowTemplate>();
}

QString QuoPredicateEditorTextRowTemplate::negatedContainsPrefix(const QString &keyPath)
{
    return QStringLiteral("NOT ") + keyPath + QStringLiteral(" CONTAINS[cd]");
}

QString QuoPredicateEditorTextRowTemplate::inPrefix(const QString &keyPath)
{
    return keyPath + QStringLiteral(" IN[cd]");
}

// Works on text because the two forms differ in structure, a Not around a comparison against a
// bare comparison, but share everything after the prefix. With the prefixes for projects,
// `projects IN[cd] "home"` leaves ` "home"` after the cut and becomes `NOT projects CONTAINS[cd]
// "home"`. A null predicate comes back as null, so callers that may pass one must check the
// result.
QuoPredicatePtr QuoPredicateEditorTextRowTemplate::swapPredicateFormatPrefix(
    const QString &oldPrefix, const QString &newPrefix, const QuoPredicatePtr &predicate)
{
    if (!predicate)
        return predicate;
    const QString text = predicate->canonicalText();
    if (!text.startsWith(oldPrefix))
        return predicate;
    const QuoPredicateParseResult parsed = QuoPredicate::parse(newPrefix + text.mid(oldPrefix.size()));
    return parsed.ok() ? parsed.predicate : predicate;
}

// Only the start of the text is compared, so a hit does not yet prove that the rest is a text
// constant; matchForPredicate() checks that on the swapped form.
QString QuoPredicateEditorTextRowTemplate::negatedContainsKeyPath(const QuoPredicate &predicate) const
{
    if (predicate.kind() != QuoPredicate::Kind::Not)
        return QString();
    const QString text = predicate.canonicalText();
    for (const QuoPopUpItem &field : fieldPopUp().items()) {
        const QString keyPath = field.representedObject.toString();
        // The space keeps "NOT rawText CONTAINS[cd]" from matching a longer operator spelling.
        if (text.startsWith(negatedContainsPrefix(keyPath) + QLatin1Char(' ')))
            return keyPath;
    }
    return QString();
}

// A negated contains test is scored by rewriting it to the in-form and asking the base row, whose
// operator items include the in-operator. The 0.4 ranks it below an exact comparison, which scores
// 1.
double QuoPredicateEditorTextRowTemplate::matchForPredicate(const QuoPredicate &predicate) const
{
    const QString negatedKey = negatedContainsKeyPath(predicate);
    if (!negatedKey.isEmpty()) {
        // Only when the swapped form is a comparison this row shows exactly (a text constant).
        const QuoPredicatePtr swapped = swapPredicateFormatPrefix(
            negatedContainsPrefix(negatedKey), inPrefix(negatedKey),
            QuoPredicate::parse(predicate.canonicalText()).predicate);
        if (swapped && swapped->kind() == QuoPredicate::Kind::Comparison
            && QuoPredicateEditorRowTemplate::matchForPredicate(*swapped) > 0)
            return 0.4;
        return 0;
    }
    if (predicate.kind() != QuoPredicate::Kind::Comparison)
        return 0;
    // The base row would accept this operator because it is in the pop-up, yet the row would write
    // the negated contains test back and so change what the rule means.
    if (predicate.operatorType() == QuoPredicateOperator::In)
        return 0;
    if (predicate.options() == 0 && predicate.constant().kind() == QuoPredicateConstant::Kind::Text
        && predicate.constant().textValue().isEmpty()) {
        // The base row insists on equal options, so it is asked about a copy that carries the
        // row's own. The later rebuild also has these options, and
        // QuoRuleEditorModel::isFaithful() tolerates that difference for an empty text.
        const QuoPredicatePtr withOptions = QuoPredicate::comparison(
            predicate.keyPath(), predicate.operatorType(), predicate.constant(), kTextOptions);
        return QuoPredicateEditorRowTemplate::matchForPredicate(*withOptions);
    }
    return QuoPredicateEditorRowTemplate::matchForPredicate(predicate);
}

// Uses the same swap as matchForPredicate(), so that "does not contain" gets selected and the text
// is filled in. Handing the Not to the base row directly would change nothing, since that accepts
// comparisons alone.
void QuoPredicateEditorTextRowTemplate::setPredicate(const QuoPredicate &predicate)
{
    const QString negatedKey = negatedContainsKeyPath(predicate);
    if (negatedKey.isEmpty()) {
        QuoPredicateEditorRowTemplate::setPredicate(predicate);
        return;
    }
    const QuoPredicatePtr swapped = swapPredicateFormatPrefix(
        negatedContainsPrefix(negatedKey), inPrefix(negatedKey),
        QuoPredicate::parse(predicate.canonicalText()).predicate);
    if (swapped)
        QuoPredicateEditorRowTemplate::setPredicate(*swapped);
}

QuoPredicatePtr QuoPredicateEditorTextRowTemplate::predicateWithSubpredicates(
    const QList<QuoPredicatePtr> &subpredicates) const
{
    // The base builds the comparison exactly as the pop-ups read, which for "does not contain" is
    // the in-form. The swap then turns that into the negated contains test. With "contains"
    // selected the text starts `rawText CONTAINS[cd]`, the prefix `rawText IN[cd]` does not match,
    // and the base comparison is returned untouched.
    const QuoPredicatePtr base = QuoPredicateEditorRowTemplate::predicateWithSubpredicates(subpredicates);
    const QString keyPath = selectedKeyPath();
    return swapPredicateFormatPrefix(inPrefix(keyPath), negatedContainsPrefix(keyPath), base);
}
