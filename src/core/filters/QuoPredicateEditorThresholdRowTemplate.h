// SPDX-License-Identifier: MIT
#pragma once
// The threshold-state row: "threshold state" is / is not one of the four threshold states.

#include "core/filters/QuoPredicateEditorPopUpRowTemplate.h"

class QuoPredicateEditorThresholdRowTemplate : public QuoPredicateEditorPopUpRowTemplate {
public:
    QuoPredicateEditorThresholdRowTemplate();
    std::unique_ptr<QuoPredicateEditorRowTemplate> makeRow() const override;
    QString kindName() const override { return QStringLiteral("thresholdState"); }

    // Built on the first call, the same pop-up afterwards.
    QuoPopUpMenu &thresholdStatePopUp() { return valueMenu(); }
    void setThresholdStatePopUp(const QuoPopUpMenu &popUp) { setValueMenu(popUp); }

    // The base comparison (its operator from the operator pop-up) with the selected field's
    // key path on the left and the selected state's number on the right.
    QuoPredicatePtr predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const override;

protected:
    QuoPopUpMenu makeKeypathPopUp() const override;
    QuoPopUpMenu makeValuePopUp() const override;
};
