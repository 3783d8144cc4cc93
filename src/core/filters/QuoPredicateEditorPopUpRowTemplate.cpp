// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorPopUpRowTemplate.h"

namespace {

// Forms the base of rows whose value is picked from a fixed menu. The field and value menus come
// from the subclass's make functions on first request, because a virtual call in the base
// constructor would not reach the subclass. matchForPredicate() scores whether the row can show a
// rule, setPredicate() moves the selections to it, and stateComparison() or flagComparison() turns
// the selections back into a comparison. Values are found by tag when loading but read from the
// represented object when building, so a menu entry must keep the two in step.
bool isNumber(const QuoPredicateConstant &constant)
{
    return constant.kind() == QuoPredicateConstant::Kind::Integer
        || constant.kind() == QuoPredicateConstant::Kind::Flag;
}

} // namespace

QuoPredicateEditorPopUpRowTemplate::QuoPredicateEditorPopUpRowTemplate(
    const QList<QuoPopUpItem> &operators)
    : QuoPredicateEditorRowTemplate(QString(), {}, operators, QuoPredicateConstant::Kind::Integer, 0)
{
}

QuoPopUpMenu &QuoPredicateEditorPopUpRowTemplate::keypathPopUp()
{
    // Later calls return the same object, so selections made through the reference are kept.
    if (!m_keypathPopUp)
        m_keypathPopUp = makeKeypathPopUp();
    return *m_keypathPopUp;
}

QuoPopUpMenu &QuoPredicateEditorPopUpRowTemplate::valueMenu()
{
    if (!m_valuePopUp)
        m_valuePopUp = makeValuePopUp();
    return *m_valuePopUp;
}

qint64 QuoPredicateEditorPopUpRowTemplate::selectedValueTag() const
{
    const QuoPopUpItem *item = valuePopUp()->selectedItem();
    // The 0 for no selection is also the tag of real entries such as No and overdue, so callers
    // cannot tell these cases apart by the tag.
    return item ? item->tag : 0;
}

// Gives 1 only if the menus have an entry for the field, the operator and the value, and 0
// otherwise. In the due-state row dueState == 2 scores 1, while dueState == 7 fails on the tag and
// dueState < 2 on the operator.
double QuoPredicateEditorPopUpRowTemplate::matchForPredicate(const QuoPredicate &predicate) const
{
    if (predicate.kind() != QuoPredicate::Kind::Comparison)
        return 0;
    if (fieldPopUp().indexOfItemWithRepresentedObject(predicate.keyPath()) < 0)
        return 0;
    if (operatorPopUp().indexOfItemWithRepresentedObject(int(predicate.operatorType())) < 0)
        return 0;
    // A flag passes as a number because its integer value is 0 or 1, which is what the Yes/No tags
    // hold. These rows have no way to show text options, so a rule with options is turned down.
    if (predicate.options() != 0 || !isNumber(predicate.constant()))
        return 0;
    if (valuePopUp()->indexOfItemWithTag(predicate.constant().integerValue()) < 0)
        return 0;
    return 1;
}

void QuoPredicateEditorPopUpRowTemplate::setPredicate(const QuoPredicate &predicate)
{
    if (predicate.kind() != QuoPredicate::Kind::Comparison)
        return;
    // A text or date constant has no tag to look up, so the value selection then stays as it was.
    if (isNumber(predicate.constant()))
        valueMenu().selectItemWithTag(predicate.constant().integerValue());
    keypathPopUp().selectItemWithRepresentedObject(predicate.keyPath());
    operatorPopUp().selectItemWithRepresentedObject(int(predicate.operatorType()));
}

QuoPredicatePtr QuoPredicateEditorPopUpRowTemplate::stateComparison(const QList<QuoPredicatePtr> &subpredicates) const
{
    const QuoPredicatePtr base = QuoPredicateEditorRowTemplate::predicateWithSubpredicates(subpredicates);
    const QuoPopUpItem *field = fieldPopUp().selectedItem();
    const QuoPopUpItem *value = valuePopUp()->selectedItem();
    // Without both selections there is nothing to put in place of the base comparison's two sides,
    // so it is returned as it is.
    if (!field || !value)
        return base;
    return QuoPredicate::comparison(field->representedObject.toString(), base->operatorType(),
                                    QuoPredicateConstant::integer(qint64(value->representedObject.toULongLong())),
                                    base->options());
}

QuoPredicatePtr QuoPredicateEditorPopUpRowTemplate::flagComparison() const
{
    const QuoPopUpItem *value = valuePopUp()->selectedItem();
    // With no value selected the flag is false, the same rule as for No.
    return QuoPredicate::comparison(selectedKeyPath(), QuoPredicateOperator::EqualTo,
                                    QuoPredicateConstant::flag(value && value->representedObject.toBool()));
}
