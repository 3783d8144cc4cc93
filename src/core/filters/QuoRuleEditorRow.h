// SPDX-License-Identifier: MIT
#pragma once
// One row of the rule editor's tree (see QuoRuleEditorModel): a compound row
// with nested rows, a simple row of one row kind, or a read-only row that keeps
// a stored predicate no row kind can show, together with its canonical text.
// Rows are owned by their parent (the root by the model).

#include "core/filters/QuoPredicateEditorCompoundRowTemplate.h"
#include "core/filters/QuoPredicateEditorRowTemplate.h"

#include <memory>
#include <vector>

class QuoRuleEditorRow {
public:
    enum class Type { Compound, Simple, ReadOnly };

    static std::unique_ptr<QuoRuleEditorRow> compoundRow(QuoPredicate::Kind kind);
    static std::unique_ptr<QuoRuleEditorRow> simpleRow(std::unique_ptr<QuoPredicateEditorRowTemplate> row);
    static std::unique_ptr<QuoRuleEditorRow> readOnlyRow(const QuoPredicatePtr &predicate);

    Type type() const { return m_type; }
    QuoRuleEditorRow *parent() const { return m_parent; }
    int depth() const;

    // Compound rows.
    QuoPredicateEditorCompoundRowTemplate *compoundTemplate() { return m_compound.get(); }
    const QuoPredicateEditorCompoundRowTemplate *compoundTemplate() const { return m_compound.get(); }
    const std::vector<std::unique_ptr<QuoRuleEditorRow>> &children() const { return m_children; }
    int indexOfChild(const QuoRuleEditorRow *child) const;   // -1 when not a child
    QuoRuleEditorRow *insertChild(int index, std::unique_ptr<QuoRuleEditorRow> child);
    std::unique_ptr<QuoRuleEditorRow> takeChild(int index);

    // Simple rows.
    QuoPredicateEditorRowTemplate *rowTemplate() { return m_simple.get(); }
    const QuoPredicateEditorRowTemplate *rowTemplate() const { return m_simple.get(); }
    void setRowTemplate(std::unique_ptr<QuoPredicateEditorRowTemplate> row) { m_simple = std::move(row); }
    // A simple row made for a stored comparison gives back that very comparison until its
    // controls are changed, so showing a preset never rewrites it. Whoever changes the
    // row's controls calls rowEdited().
    void setLoadedPredicate(const QuoPredicatePtr &predicate) { m_loaded = predicate; }
    void rowEdited() { m_loaded.reset(); }
    bool isEdited() const { return !m_loaded; }

    // Read-only rows: the stored predicate, unchanged, and its canonical text.
    const QuoPredicatePtr &storedPredicate() const { return m_stored; }
    QString storedText() const;

    // The predicate this row and the rows below it stand for.
    QuoPredicatePtr predicate() const;

private:
    explicit QuoRuleEditorRow(Type type) : m_type(type) {}

    Type m_type;
    QuoRuleEditorRow *m_parent = nullptr;
    std::unique_ptr<QuoPredicateEditorCompoundRowTemplate> m_compound;
    std::vector<std::unique_ptr<QuoRuleEditorRow>> m_children;
    std::unique_ptr<QuoPredicateEditorRowTemplate> m_simple;
    QuoPredicatePtr m_stored;
    QuoPredicatePtr m_loaded;
};
