// SPDX-License-Identifier: MIT
#pragma once
// The date row: a date field of the task ("due date", "threshold date",
// "creation date", "completion date") compared with a chosen day. The chosen
// date is stored at the start of its day, so a rule compares whole days, as the
// task dates are.

#include "core/filters/QuoPredicateEditorRowTemplate.h"

class QuoPredicateEditorDateRowTemplate : public QuoPredicateEditorRowTemplate {
public:
    QuoPredicateEditorDateRowTemplate();
    std::unique_ptr<QuoPredicateEditorRowTemplate> makeRow() const override;
    QString kindName() const override { return QStringLiteral("date"); }

    // The base comparison with the chosen date moved to the start of its (local) day.
    QuoPredicatePtr predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const override;
};
