// SPDX-License-Identifier: MIT
#pragma once
// The common ground of the row kinds that bring their own field pop-up and value
// pop-up (due state, threshold state, hidden, completed). Each pop-up is built on
// first use and kept by the row; the operator pop-up in the middle stays the base
// row's. Value items carry their constant as represented object and its number
// as tag.

#include "core/filters/QuoPredicateEditorRowTemplate.h"

#include <optional>

class QuoPredicateEditorPopUpRowTemplate : public QuoPredicateEditorRowTemplate {
public:
    using QuoPredicateEditorRowTemplate::fieldPopUp;
    using QuoPredicateEditorRowTemplate::valuePopUp;
    QuoPopUpMenu &fieldPopUp() override { return keypathPopUp(); }
    QuoRowValueKind valueKind() const override { return QuoRowValueKind::PopUp; }
    QuoPopUpMenu *valuePopUp() override { return &valueMenu(); }

    // Built on the first call, the same pop-up afterwards.
    QuoPopUpMenu &keypathPopUp();
    void setKeypathPopUp(const QuoPopUpMenu &popUp) { m_keypathPopUp = popUp; }

    // 1 for a comparison of one of the row's fields, with one of its operators, no options
    // and a numeric constant that names one of the value items; 0 otherwise.
    double matchForPredicate(const QuoPredicate &predicate) const override;
    // A numeric constant selects the value item with that tag; anything else leaves the
    // value as it was. The field and the operator are selected too when the row offers them,
    // so a loaded rule is rebuilt unchanged.
    void setPredicate(const QuoPredicate &predicate) override;

protected:
    explicit QuoPredicateEditorPopUpRowTemplate(const QList<QuoPopUpItem> &operators);
    virtual QuoPopUpMenu makeKeypathPopUp() const = 0;
    virtual QuoPopUpMenu makeValuePopUp() const = 0;
    QuoPopUpMenu &valueMenu();
    void setValueMenu(const QuoPopUpMenu &popUp) { m_valuePopUp = popUp; }
    // The selected value item's tag (0 when nothing is selected).
    qint64 selectedValueTag() const;
    // The predicate of a state row (due, threshold): the base comparison's operator with the
    // selected field on the left and the selected state's number on the right; the base
    // comparison itself while no field or value is selected.
    QuoPredicatePtr stateComparison(const QList<QuoPredicatePtr> &subpredicates) const;
    // The predicate of a yes/no row (hidden, completed): the selected field equal to the
    // selected flag (false while none is selected).
    QuoPredicatePtr flagComparison() const;

private:
    std::optional<QuoPopUpMenu> m_keypathPopUp;
    std::optional<QuoPopUpMenu> m_valuePopUp;
};
