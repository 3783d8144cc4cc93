// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicateEditorRowTemplate.h"

#include "core/model/QuoDateUtility.h"

// Holds one comparison as the state of three controls and translates it both ways. setPredicate()
// takes a stored comparison apart into the field pop-up, the operator pop-up and one value member
// picked by m_rightKind; predicateWithSubpredicates() reads the same state back into a new
// comparison. matchForPredicate() should be asked first, because setPredicate() does not report a
// predicate that fits only partly. The field pop-up is reached through the virtual fieldPopUp(),
// so a row kind that replaces it still works with the code here. The options are fixed at
// construction and are written into each comparison built here.
QuoPredicateEditorRowTemplate::QuoPredicateEditorRowTemplate(
    const QString &fieldMenuTitle, const QList<QuoPopUpItem> &fields,
    const QList<QuoPopUpItem> &operators, QuoPredicateConstant::Kind rightExpressionKind,
    int options)
    : m_fieldPopUp(fieldMenuTitle, fields)
    , m_operatorPopUp(QString(), operators)
    , m_rightKind(rightExpressionKind)
    , m_options(options)
    , m_date(QDateTime(QuoDateUtility::today(), QTime(0, 0)))
{
}

QuoPredicateEditorRowTemplate::~QuoPredicateEditorRowTemplate() = default;

QuoPopUpMenu &QuoPredicateEditorRowTemplate::fieldPopUp()
{
    return m_fieldPopUp;
}

const QuoPopUpMenu &QuoPredicateEditorRowTemplate::fieldPopUp() const
{
    // The overridable accessor may build a pop-up on first use; building is not a change of
    // the row's state, so the const view goes through it too.
    return const_cast<QuoPredicateEditorRowTemplate *>(this)->fieldPopUp();
}

QuoRowValueKind QuoPredicateEditorRowTemplate::valueKind() const
{
    switch (m_rightKind) {
    case QuoPredicateConstant::Kind::Date:
        return QuoRowValueKind::Date;
    // A flag shares the integer control and m_integer; valueConstant() turns the number back into
    // a flag.
    case QuoPredicateConstant::Kind::Integer:
    case QuoPredicateConstant::Kind::Flag:
        return QuoRowValueKind::Integer;
    case QuoPredicateConstant::Kind::Text:
        break;
    }
    return QuoRowValueKind::Text;
}

QuoPopUpMenu *QuoPredicateEditorRowTemplate::valuePopUp()
{
    return nullptr;
}

const QuoPopUpMenu *QuoPredicateEditorRowTemplate::valuePopUp() const
{
    return const_cast<QuoPredicateEditorRowTemplate *>(this)->valuePopUp();
}

QString QuoPredicateEditorRowTemplate::selectedKeyPath() const
{
    const QuoPopUpItem *item = fieldPopUp().selectedItem();
    return item ? item->representedObject.toString() : QString();
}

QuoPredicateOperator QuoPredicateEditorRowTemplate::selectedOperator() const
{
    // With nothing selected the row falls back to equality, so a comparison can still be built.
    const QuoPopUpItem *item = m_operatorPopUp.selectedItem();
    return item ? static_cast<QuoPredicateOperator>(item->representedObject.toInt())
                : QuoPredicateOperator::EqualTo;
}

QuoPredicateConstant QuoPredicateEditorRowTemplate::valueConstant() const
{
    switch (m_rightKind) {
    case QuoPredicateConstant::Kind::Date:
        return QuoPredicateConstant::date(m_date.date());
    case QuoPredicateConstant::Kind::Integer:
        return QuoPredicateConstant::integer(m_integer);
    case QuoPredicateConstant::Kind::Flag:
        // Any non-zero number becomes true, so 5 and 1 give the same flag.
        return QuoPredicateConstant::flag(m_integer != 0);
    case QuoPredicateConstant::Kind::Text:
        break;
    }
    return QuoPredicateConstant::text(m_text);
}

// The score is all or nothing: the first test that fails gives 0. Operators are looked up by their
// int code, which is how the operator items store them.
double QuoPredicateEditorRowTemplate::matchForPredicate(const QuoPredicate &predicate) const
{
    if (predicate.kind() != QuoPredicate::Kind::Comparison)
        return 0;
    if (fieldPopUp().indexOfItemWithRepresentedObject(predicate.keyPath()) < 0)
        return 0;
    if (m_operatorPopUp.indexOfItemWithRepresentedObject(int(predicate.operatorType())) < 0)
        return 0;
    if (predicate.constant().kind() != m_rightKind)
        return 0;
    // Options must be equal, not merely overlap: a row made with two option bits gives 0 for a
    // comparison that carries one of them.
    if (predicate.options() != m_options)
        return 0;
    return 1;
}

void QuoPredicateEditorRowTemplate::setPredicate(const QuoPredicate &predicate)
{
    if (predicate.kind() != QuoPredicate::Kind::Comparison)
        return;
    // Field and operator are selected before the constant's kind is checked, so a constant of
    // another kind still moves these two pop-ups and leaves just the value as it was.
    fieldPopUp().selectItemWithRepresentedObject(predicate.keyPath());
    m_operatorPopUp.selectItemWithRepresentedObject(int(predicate.operatorType()));
    const QuoPredicateConstant &constant = predicate.constant();
    if (constant.kind() != m_rightKind)
        return;
    switch (constant.kind()) {
    case QuoPredicateConstant::Kind::Text:
        m_text = constant.textValue();
        break;
    case QuoPredicateConstant::Kind::Integer:
    case QuoPredicateConstant::Kind::Flag:
        m_integer = constant.integerValue();
        break;
    case QuoPredicateConstant::Kind::Date:
        // Midnight is a filler: valueConstant() writes back the date part and drops the time.
        m_date = QDateTime(constant.dateValue(), QTime(0, 0));
        break;
    }
}

QuoPredicatePtr QuoPredicateEditorRowTemplate::predicateWithSubpredicates(
    const QList<QuoPredicatePtr> &) const
{
    return QuoPredicate::comparison(selectedKeyPath(), selectedOperator(), valueConstant(),
                                    m_options);
}
