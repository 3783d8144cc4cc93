// SPDX-License-Identifier: MIT
#pragma once
// A simple row of the rule editor, without widgets: three controls side by side
// (a field pop-up, an operator pop-up and a value control) that together stand
// for one comparison of the filter predicate model.
//
// This base row is the configurable template the row kinds build on: it is made
// from its field items (key paths), operator items (operator codes), the kind of
// constant its value control edits (text, date or integer) and the comparison
// options it writes. Row kinds override the four operations below; the editor
// shows each stored comparison with the row kind whose matchForPredicate() is
// highest and asks the row for its comparison whenever the preset is written.
//
// A row owns its pop-up states; nothing is shared between rows. Not thread-safe.

#include "core/filters/QuoPopUpMenu.h"
#include "core/filters/QuoPredicate.h"

#include <QDateTime>
#include <QString>

#include <memory>

enum class QuoRowValueKind { PopUp, Text, Date, Integer };

class QuoPredicateEditorRowTemplate {
public:
    QuoPredicateEditorRowTemplate(const QString &fieldMenuTitle, const QList<QuoPopUpItem> &fields,
                                  const QList<QuoPopUpItem> &operators,
                                  QuoPredicateConstant::Kind rightExpressionKind, int options);
    virtual ~QuoPredicateEditorRowTemplate();

    // A fresh row of the same kind with its controls at their first items.
    virtual std::unique_ptr<QuoPredicateEditorRowTemplate> makeRow() const = 0;
    // A stable name of the row kind (for widgets and tests), e.g. "text" or "dueState".
    virtual QString kindName() const = 0;

    // templateViews: the field pop-up, the operator pop-up and the value control. Row kinds
    // that bring their own pop-ups replace the first and the third.
    virtual QuoPopUpMenu &fieldPopUp();
    const QuoPopUpMenu &fieldPopUp() const;
    QuoPopUpMenu &operatorPopUp() { return m_operatorPopUp; }
    const QuoPopUpMenu &operatorPopUp() const { return m_operatorPopUp; }
    virtual QuoRowValueKind valueKind() const;
    // The value pop-up; null unless valueKind() is PopUp.
    virtual QuoPopUpMenu *valuePopUp();
    const QuoPopUpMenu *valuePopUp() const;

    // Value of a text / integer / date control.
    const QString &textValue() const { return m_text; }
    void setTextValue(const QString &text) { m_text = text; }
    qint64 integerValue() const { return m_integer; }
    void setIntegerValue(qint64 value) { m_integer = value; }
    const QDateTime &dateValue() const { return m_date; }
    void setDateValue(const QDateTime &date) { m_date = date; }

    QuoPredicateConstant::Kind rightExpressionKind() const { return m_rightKind; }
    int options() const { return m_options; }

    // 0 to 1: how well this row kind shows `predicate`. The base row scores 1 for a comparison
    // whose key path is one of its fields, whose operator is one of its operators, whose
    // constant is of its kind and whose options are its options; anything else scores 0.
    virtual double matchForPredicate(const QuoPredicate &predicate) const;
    // Sets the controls from a stored comparison (the base row: field, operator and value).
    // A predicate the row cannot show leaves the controls that do not fit as they were.
    virtual void setPredicate(const QuoPredicate &predicate);
    // The comparison the controls stand for. Simple rows ignore `subpredicates`.
    virtual QuoPredicatePtr predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const;

    // The selected field's key path; empty when the field pop-up has no selection.
    QString selectedKeyPath() const;
    QuoPredicateOperator selectedOperator() const;

protected:
    QuoPredicateEditorRowTemplate(const QuoPredicateEditorRowTemplate &) = default;
    // The base row's own field pop-up (the one row kinds may replace).
    QuoPopUpMenu &baseFieldPopUp() { return m_fieldPopUp; }
    const QuoPopUpMenu &baseFieldPopUp() const { return m_fieldPopUp; }
    QuoPredicateConstant valueConstant() const;

private:
    QuoPopUpMenu m_fieldPopUp;
    QuoPopUpMenu m_operatorPopUp;
    QuoPredicateConstant::Kind m_rightKind;
    int m_options = 0;
    QString m_text;
    qint64 m_integer = 0;
    QDateTime m_date;
};
