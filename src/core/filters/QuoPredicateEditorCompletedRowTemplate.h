// SPDX-License-Identifier: MIT
#pragma once
// The completed row: "completed" or "hidden" is Yes / No.

#include "core/filters/QuoPredicateEditorPopUpRowTemplate.h"

class QuoPredicateEditorCompletedRowTemplate : public QuoPredicateEditorPopUpRowTemplate {
public:
    QuoPredicateEditorCompletedRowTemplate();
    std::unique_ptr<QuoPredicateEditorRowTemplate> makeRow() const override;
    QString kindName() const override { return QStringLiteral("completed"); }

    // "Yes/No": "Yes" = true (tag 1), "No" = false (tag 0). Built on the first call.
    QuoPopUpMenu &boolPopUp() { return valueMenu(); }
    void setBoolPopUp(const QuoPopUpMenu &popUp) { setValueMenu(popUp); }

    // The selected field equal to the selected flag, without options; the operator pop-up
    // plays no part.
    QuoPredicatePtr predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const override;

protected:
    QuoPopUpMenu makeKeypathPopUp() const override;
    QuoPopUpMenu makeValuePopUp() const override;
};
