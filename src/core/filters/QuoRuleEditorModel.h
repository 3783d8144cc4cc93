// SPDX-License-Identifier: MIT
#pragma once
// The rule editor without widgets: the tree of rows that shows one filter preset,
// the row kinds it offers, and the edits a person makes (add a row beside a row,
// add a compound row, remove a row, pick another field).
//
// Loading (setObjectValue) shows every node with the row kind whose
// matchForPredicate() is highest (the first kind wins a tie); a node no kind
// shows faithfully (so that writing it back would change what it means) becomes
// a read-only row that keeps the stored node as it is. objectValue() rebuilds
// the predicate from the rows; rows not edited since loading give back their
// stored node unchanged, so a loaded preset comes back equal.
//
// The root is a compound row, or a single simple or read-only row when the
// stored predicate is one comparison; adding a row beside such a root puts both
// under a new "All" row. Row pointers stay valid until their row is removed or
// the model is loaded again.

#include "core/filters/QuoRuleEditorRow.h"

#include <memory>
#include <vector>

class QuoRuleEditorModel {
public:
    // One entry of the field pop-up the editor shows: the fields of all row kinds, in kind
    // order, each title once (the first kind offering a title serves it).
    struct FieldChoice {
        QString title;
        int rowKind = 0;     // index into rowKinds()
        int fieldIndex = 0;  // index into that kind's field pop-up
    };

    // The six row kinds: text, date, due state, threshold state, hidden, completed.
    QuoRuleEditorModel();

    const std::vector<std::unique_ptr<QuoPredicateEditorRowTemplate>> &rowKinds() const { return m_kinds; }
    const QList<FieldChoice> &fieldChoices() const { return m_fieldChoices; }
    // The choice a simple row shows; -1 for other rows.
    int fieldChoiceOfRow(const QuoRuleEditorRow *row) const;

    // A null predicate loads as an empty "All" row.
    void setObjectValue(const QuoPredicatePtr &predicate);
    QuoPredicatePtr objectValue() const;

    QuoRuleEditorRow *root() const { return m_root.get(); }
    // Every row, depth first, parents before children (the order the editor draws them).
    QList<QuoRuleEditorRow *> displayedRows() const;
    int readOnlyRowCount() const;

    // A new simple row after `row` (inside it, at the end, when `row` is compound). It is of
    // the same kind and field as `row` when that is a simple row, else "text contains".
    QuoRuleEditorRow *addRowAfter(QuoRuleEditorRow *row);
    // A new "All" row holding one new simple row, placed as addRowAfter() places rows.
    QuoRuleEditorRow *addCompoundRowAfter(QuoRuleEditorRow *row);
    // Removes the row and everything below it; removing the root leaves an empty "All" row.
    void removeRow(QuoRuleEditorRow *row);
    // Shows another field in a simple row, switching its row kind when the field belongs to
    // another kind; the operator and a typed text are kept where the new kind offers them.
    void setFieldChoice(QuoRuleEditorRow *row, int choice);

    // The rows that show `predicate` (see the class comment).
    std::unique_ptr<QuoRuleEditorRow> rowsForPredicate(const QuoPredicatePtr &predicate) const;

    // Whether a row's predicate `rebuilt` means the same as the stored `stored` one: equal
    // trees, or differing only where the difference cannot change a result (an integer 0/1
    // for a flag, options on an empty text).
    static bool isFaithful(const QuoPredicate &rebuilt, const QuoPredicate &stored);

private:
    std::unique_ptr<QuoRuleEditorRow> newSimpleRowLike(const QuoRuleEditorRow *row) const;
    QuoRuleEditorRow *placeAfter(QuoRuleEditorRow *row, std::unique_ptr<QuoRuleEditorRow> newRow);
    int kindIndexOf(const QuoPredicateEditorRowTemplate *row) const;

    std::vector<std::unique_ptr<QuoPredicateEditorRowTemplate>> m_kinds;
    QuoPredicateEditorCompoundRowTemplate m_compoundKind;
    QList<FieldChoice> m_fieldChoices;
    std::unique_ptr<QuoRuleEditorRow> m_root;
};
