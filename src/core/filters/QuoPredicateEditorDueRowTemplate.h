// SPDX-License-Identifier: MIT
#pragma once
// The due-state row: "due state" is / is not one of the four due states of a task.

#include "core/filters/QuoPredicateEditorPopUpRowTemplate.h"

class QuoPredicateEditorDueRowTemplate : public QuoPredicateEditorPopUpRowTemplate {
public:
    QuoPredicateEditorDueRowTemplate();
    std::unique_ptr<QuoPredicateEditorRowTemplate> makeRow() const override;
    QString kindName() const override { return QStringLiteral("dueState"); }

    // Built on the first call, the same pop-up afterwards.
    QuoPopUpMenu &dueStatePopUp() { return valueMenu(); }
    void setDueStatePopUp(const QuoPopUpMenu &popUp) { setValueMenu(popUp); }

    // The base comparison (its operator from the operator pop-up) with the selected field's
    // key path on the left and the selected state's number on the right.
    QuoPredicatePtr predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const override;

protected:
    QuoPopUpMenu makeKeypathPopUp() const override;
    QuoPopUpMenu makeValuePopUp() const override;
};
