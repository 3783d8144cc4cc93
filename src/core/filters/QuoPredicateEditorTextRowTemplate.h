// SPDX-License-Identifier: MIT
#pragma once
// The text row: a text field of the task ("text", "projects", "contexts",
// "priority") compared with a typed text, always case- and diacritic-insensitive.
//
// Its operator pop-up offers "does not contain" as the in-operator. That item only
// stands for the negated contains test inside the editor: a row reading
// `projects`, "does not contain", home is stored as NOT projects CONTAINS[cd] "home"
// and shown again with the in-operator when loaded. Stored presets never hold the
// in-operator, and a stored in-comparison (which would test the reverse) is not
// taken for one: the editor shows it read-only.

#include "core/filters/QuoPredicateEditorRowTemplate.h"

class QuoPredicateEditorTextRowTemplate : public QuoPredicateEditorRowTemplate {
public:
    QuoPredicateEditorTextRowTemplate();
    std::unique_ptr<QuoPredicateEditorRowTemplate> makeRow() const override;
    QString kindName() const override { return QStringLiteral("text"); }

    // 0.4 for "NOT <field> CONTAINS[cd] <text>" on one of the row's fields (so the row, not a
    // compound "none" row, shows it); 0 for a stored in-comparison; otherwise the base score,
    // where a comparison without options also fits when its text is empty (options do not
    // change what an empty text matches, and the default preset is written that way).
    double matchForPredicate(const QuoPredicate &predicate) const override;
    void setPredicate(const QuoPredicate &predicate) override;
    QuoPredicatePtr predicateWithSubpredicates(const QList<QuoPredicatePtr> &subpredicates) const override;

    // When the canonical text of `predicate` begins with `oldPrefix`, that prefix is replaced
    // by `newPrefix` and the text is parsed again; otherwise (or when the new text does not
    // parse) `predicate` itself is returned.
    static QuoPredicatePtr swapPredicateFormatPrefix(const QString &oldPrefix,
                                                     const QString &newPrefix,
                                                     const QuoPredicatePtr &predicate);

    // "NOT <keyPath> CONTAINS[cd]" and "<keyPath> IN[cd]".
    static QString negatedContainsPrefix(const QString &keyPath);
    static QString inPrefix(const QString &keyPath);

private:
    // The field key path whose negated-contains prefix begins the predicate's text; empty
    // when none does.
    QString negatedContainsKeyPath(const QuoPredicate &predicate) const;
};
