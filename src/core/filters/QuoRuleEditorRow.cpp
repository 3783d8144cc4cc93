// SPDX-License-Identifier: MIT
#include "core/filters/QuoRuleEditorRow.h"

// Builds the rows of the editor's tree, links them and turns them back into a predicate. Each
// factory sets only the members its row type uses, and predicate() chooses by that type.
// insertChild() and takeChild() change a child's parent pointer together with its place in the
// list, and depth() relies on that link.
std::unique_ptr<QuoRuleEditorRow> QuoRuleEditorRow::compoundRow(QuoPredicate::Kind kind)
{
    std::unique_ptr<QuoRuleEditorRow> row(new QuoRuleEditorRow(Type::Compound));
    row->m_compound = std::make_unique<QuoPredicateEditorCompoundRowTemplate>();
    row->m_compound->setCompoundType(kind);
    return row;
}

std::unique_ptr<QuoRuleEditorRow> QuoRuleEditorRow::simpleRow(
    std::unique_ptr<QuoPredicateEditorRowTemplate> rowTemplate)
{
    std::unique_ptr<QuoRuleEditorRow> row(new QuoRuleEditorRow(Type::Simple));
    row->m_simple = std::move(rowTemplate);
    return row;
}

std::unique_ptr<QuoRuleEditorRow> QuoRuleEditorRow::readOnlyRow(const QuoPredicatePtr &predicate)
{
    std::unique_ptr<QuoRuleEditorRow> row(new QuoRuleEditorRow(Type::ReadOnly));
    row->m_stored = predicate;
    return row;
}

int QuoRuleEditorRow::depth() const
{
    int depth = 0;
    for (const QuoRuleEditorRow *row = m_parent; row; row = row->m_parent)
        ++depth;
    return depth;
}

int QuoRuleEditorRow::indexOfChild(const QuoRuleEditorRow *child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

QuoRuleEditorRow *QuoRuleEditorRow::insertChild(int index, std::unique_ptr<QuoRuleEditorRow> child)
{
    // With three children, index 9 becomes 3 and appends, while -1 becomes 0.
    index = qBound(0, index, int(m_children.size()));
    child->m_parent = this;
    // Taken before the move below leaves child null.
    QuoRuleEditorRow *raw = child.get();
    m_children.insert(m_children.begin() + index, std::move(child));
    return raw;
}

std::unique_ptr<QuoRuleEditorRow> QuoRuleEditorRow::takeChild(int index)
{
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    // Moved out first, since erasing the slot would otherwise destroy the row.
    std::unique_ptr<QuoRuleEditorRow> child = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    // The caller owns the row now, and its old parent may be destroyed first.
    child->m_parent = nullptr;
    return child;
}

QString QuoRuleEditorRow::storedText() const
{
    return m_stored ? m_stored->canonicalText() : QString();
}

QuoPredicatePtr QuoRuleEditorRow::predicate() const
{
    switch (m_type) {
    case Type::Compound: {
        QList<QuoPredicatePtr> subpredicates;
        subpredicates.reserve(qsizetype(m_children.size()));
        // Recursion keeps the order of the rows; read-only and unedited simple rows contribute
        // their stored nodes.
        for (const auto &child : m_children)
            subpredicates.append(child->predicate());
        return m_compound->predicateWithSubpredicates(subpredicates);
    }
    case Type::Simple:
        // The loaded node wins over the controls, so a changed control has no effect here until
        // rowEdited() drops it.
        if (m_loaded)
            return m_loaded;
        return m_simple->predicateWithSubpredicates({});
    case Type::ReadOnly:
        break;
    }
    return m_stored;
}
