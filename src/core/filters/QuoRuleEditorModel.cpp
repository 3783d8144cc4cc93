// SPDX-License-Identifier: MIT
#include "core/filters/QuoRuleEditorModel.h"

#include "core/filters/QuoPredicateEditorCompletedRowTemplate.h"
#include "core/filters/QuoPredicateEditorDateRowTemplate.h"
#include "core/filters/QuoPredicateEditorDueRowTemplate.h"
#include "core/filters/QuoPredicateEditorHiddenRowTemplate.h"
#include "core/filters/QuoPredicateEditorTextRowTemplate.h"
#include "core/filters/QuoPredicateEditorThresholdRowTemplate.h"

#include <algorithm>
#include <functional>

// Turns a filter predicate into a tree of editor rows and back, and edits that tree. One prototype
// row per kind is kept in m_kinds: prototypes score predicates and make fresh rows, but are not
// placed in the tree themselves. Loading goes through rowsForPredicate(), which picks a row type
// for each node and falls back to a read-only row when a simple row would not reproduce the rule.
// The tree hangs from m_root, which the constructor fills and which is replaced, not cleared, by
// later edits, so objectValue() can rely on it. Row pointers handed out are owned by the tree.
QuoRuleEditorModel::QuoRuleEditorModel()
{
    // The order matters: on equal scores the earlier kind wins, a field title shared by two kinds
    // is listed for the earlier one, and the first kind is the default for new rows. FieldChoice
    // also stores positions in this list.
    m_kinds.push_back(std::make_unique<QuoPredicateEditorTextRowTemplate>());
    m_kinds.push_back(std::make_unique<QuoPredicateEditorDateRowTemplate>());
    m_kinds.push_back(std::make_unique<QuoPredicateEditorDueRowTemplate>());
    m_kinds.push_back(std::make_unique<QuoPredicateEditorThresholdRowTemplate>());
    m_kinds.push_back(std::make_unique<QuoPredicateEditorHiddenRowTemplate>());
    m_kinds.push_back(std::make_unique<QuoPredicateEditorCompletedRowTemplate>());

    for (int kind = 0; kind < int(m_kinds.size()); ++kind) {
        const QuoPopUpMenu &fields = m_kinds[size_t(kind)]->fieldPopUp();
        for (int field = 0; field < fields.count(); ++field) {
            const QString &title = fields.items()[field].title;
            const bool taken = std::any_of(m_fieldChoices.cbegin(), m_fieldChoices.cend(),
                                           [&](const FieldChoice &c) { return c.title == title; });
            if (!taken)
                m_fieldChoices.append({title, kind, field});
        }
    }
    setObjectValue(nullptr);
}

int QuoRuleEditorModel::kindIndexOf(const QuoPredicateEditorRowTemplate *row) const
{
    if (!row)
        return -1;
    // Rows in the tree are separate objects from the prototypes, so they are matched by
    // kindName(), which must therefore differ between kinds.
    for (int i = 0; i < int(m_kinds.size()); ++i)
        if (m_kinds[size_t(i)]->kindName() == row->kindName())
            return i;
    return -1;
}

int QuoRuleEditorModel::fieldChoiceOfRow(const QuoRuleEditorRow *row) const
{
    if (!row || row->type() != QuoRuleEditorRow::Type::Simple)
        return -1;
    const QuoPredicateEditorRowTemplate *simple = row->rowTemplate();
    const int kind = kindIndexOf(simple);
    const QuoPopUpItem *selected = simple->fieldPopUp().selectedItem();
    if (!selected)
        return -1;
    // A title offered by an earlier kind too (the completed row's "hidden") shows that entry.
    for (int i = 0; i < m_fieldChoices.size(); ++i)
        if (m_fieldChoices[i].rowKind == kind
            && m_fieldChoices[i].fieldIndex == simple->fieldPopUp().indexOfSelectedItem())
            return i;
    for (int i = 0; i < m_fieldChoices.size(); ++i)
        if (m_fieldChoices[i].title == selected->title)
            return i;
    return -1;
}

// Decides whether a row may stand for a stored rule: the rebuilt predicate must be equal or differ
// only in ways that are accepted here, namely flag against integer and the options of an empty
// text.
bool QuoRuleEditorModel::isFaithful(const QuoPredicate &rebuilt, const QuoPredicate &stored)
{
    if (rebuilt.isEqual(stored))
        return true;
    if (rebuilt.kind() != stored.kind())
        return false;
    // A Not is unwrapped on both sides, so the same tolerance applies to the comparison inside it.
    if (rebuilt.kind() == QuoPredicate::Kind::Not)
        return rebuilt.children().size() == 1 && stored.children().size() == 1
            && isFaithful(*rebuilt.children().first(), *stored.children().first());
    if (rebuilt.kind() != QuoPredicate::Kind::Comparison)
        return false;
    if (rebuilt.keyPath() != stored.keyPath() || rebuilt.operatorType() != stored.operatorType())
        return false;
    const QuoPredicateConstant &a = rebuilt.constant();
    const QuoPredicateConstant &b = stored.constant();
    const auto isNumber = [](const QuoPredicateConstant &c) {
        return c.kind() == QuoPredicateConstant::Kind::Integer
            || c.kind() == QuoPredicateConstant::Kind::Flag;
    };
    // A flag and an integer count as the same constant when their integerValue() agrees, since a
    // row may write back the other kind.
    const bool sameConstant = a == b || (isNumber(a) && isNumber(b) && a.integerValue() == b.integerValue());
    if (!sameConstant)
        return false;
    if (rebuilt.options() == stored.options())
        return true;
    return a.kind() == QuoPredicateConstant::Kind::Text && a.textValue().isEmpty();
}

// Recursive: a compound predicate becomes a compound row whose children are built by this same
// method. A null predicate gives an empty "All" row.
std::unique_ptr<QuoRuleEditorRow> QuoRuleEditorModel::rowsForPredicate(const QuoPredicatePtr &predicate) const
{
    if (!predicate)
        return QuoRuleEditorRow::compoundRow(QuoPredicate::Kind::AllOf);

    int bestKind = -1;
    double bestScore = 0;
    for (int i = 0; i < int(m_kinds.size()); ++i) {
        const double score = m_kinds[size_t(i)]->matchForPredicate(*predicate);
        // Starting from 0 with a strict test leaves bestKind at -1 when no kind scores, and keeps
        // the earlier kind on a tie.
        if (score > bestScore) {
            bestScore = score;
            bestKind = i;
        }
    }
    // The compound row must score strictly higher, so a tie goes to the simple row.
    if (m_compoundKind.matchForPredicate(*predicate) > bestScore) {
        auto row = QuoRuleEditorRow::compoundRow(predicate->kind());
        for (const QuoPredicatePtr &child : QuoPredicateEditorCompoundRowTemplate::displayedSubpredicates(*predicate))
            row->insertChild(int(row->children().size()), rowsForPredicate(child));
        return row;
    }
    if (bestKind >= 0) {
        std::unique_ptr<QuoPredicateEditorRowTemplate> simple = m_kinds[size_t(bestKind)]->makeRow();
        simple->setPredicate(*predicate);
        // A good score is not enough: the row is filled and asked for its predicate, and is used
        // only if that stands up against the stored one. Without this round trip, opening and
        // saving could change a rule.
        const QuoPredicatePtr rebuilt = simple->predicateWithSubpredicates({});
        if (rebuilt && isFaithful(*rebuilt, *predicate)) {
            auto row = QuoRuleEditorRow::simpleRow(std::move(simple));
            row->setLoadedPredicate(predicate);
            return row;
        }
    }
    return QuoRuleEditorRow::readOnlyRow(predicate);
}

void QuoRuleEditorModel::setObjectValue(const QuoPredicatePtr &predicate)
{
    // The whole tree is replaced, so row pointers obtained before this call must not be used after
    // it.
    m_root = rowsForPredicate(predicate);
}

QuoPredicatePtr QuoRuleEditorModel::objectValue() const
{
    return m_root->predicate();
}

QList<QuoRuleEditorRow *> QuoRuleEditorModel::displayedRows() const
{
    QList<QuoRuleEditorRow *> rows;
    // A parent is listed before its children, in display order. The std::function lets the lambda
    // call itself.
    std::function<void(QuoRuleEditorRow *)> visit = [&](QuoRuleEditorRow *row) {
        rows.append(row);
        for (const auto &child : row->children())
            visit(child.get());
    };
    visit(m_root.get());
    return rows;
}

int QuoRuleEditorModel::readOnlyRowCount() const
{
    int count = 0;
    for (const QuoRuleEditorRow *row : displayedRows())
        if (row->type() == QuoRuleEditorRow::Type::ReadOnly)
            ++count;
    return count;
}

std::unique_ptr<QuoRuleEditorRow> QuoRuleEditorModel::newSimpleRowLike(const QuoRuleEditorRow *row) const
{
    if (row && row->type() == QuoRuleEditorRow::Type::Simple) {
        const int kind = kindIndexOf(row->rowTemplate());
        if (kind >= 0) {
            std::unique_ptr<QuoPredicateEditorRowTemplate> simple = m_kinds[size_t(kind)]->makeRow();
            // Only the field is copied; operator and value start as in a fresh row of that kind.
            simple->fieldPopUp().selectItemAtIndex(row->rowTemplate()->fieldPopUp().indexOfSelectedItem());
            return QuoRuleEditorRow::simpleRow(std::move(simple));
        }
    }
    return QuoRuleEditorRow::simpleRow(m_kinds.front()->makeRow());
}

// "After" depends on the row: a compound row takes the new one as its last child, any other row
// gets it as the next sibling. A null row means the root.
QuoRuleEditorRow *QuoRuleEditorModel::placeAfter(QuoRuleEditorRow *row, std::unique_ptr<QuoRuleEditorRow> newRow)
{
    if (!row)
        row = m_root.get();
    if (row->type() == QuoRuleEditorRow::Type::Compound)
        return row->insertChild(int(row->children().size()), std::move(newRow));
    if (QuoRuleEditorRow *parent = row->parent())
        return parent->insertChild(parent->indexOfChild(row) + 1, std::move(newRow));
    // A lone simple or read-only root: both go under a new "All" row, the old root first.
    auto compound = QuoRuleEditorRow::compoundRow(QuoPredicate::Kind::AllOf);
    // Ownership of the old root moves into the compound before m_root is assigned again; in the
    // other order the old root would be destroyed. The row object itself stays put, so pointers to
    // it remain valid.
    compound->insertChild(0, std::move(m_root));
    QuoRuleEditorRow *placed = compound->insertChild(1, std::move(newRow));
    m_root = std::move(compound);
    return placed;
}

QuoRuleEditorRow *QuoRuleEditorModel::addRowAfter(QuoRuleEditorRow *row)
{
    return placeAfter(row, newSimpleRowLike(row));
}

QuoRuleEditorRow *QuoRuleEditorModel::addCompoundRowAfter(QuoRuleEditorRow *row)
{
    auto compound = QuoRuleEditorRow::compoundRow(QuoPredicate::Kind::AllOf);
    // The new group starts with one row of the first kind, so it is not empty.
    compound->insertChild(0, newSimpleRowLike(nullptr));
    return placeAfter(row, std::move(compound));
}

void QuoRuleEditorModel::removeRow(QuoRuleEditorRow *row)
{
    if (!row)
        return;
    // The root has no parent to take it from, so removing it means starting over with an empty
    // "All" row.
    if (row == m_root.get()) {
        m_root = QuoRuleEditorRow::compoundRow(QuoPredicate::Kind::AllOf);
        return;
    }
    if (QuoRuleEditorRow *parent = row->parent())
        parent->takeChild(parent->indexOfChild(row));
}

void QuoRuleEditorModel::setFieldChoice(QuoRuleEditorRow *row, int choice)
{
    if (!row || row->type() != QuoRuleEditorRow::Type::Simple || choice < 0
        || choice >= m_fieldChoices.size())
        return;
    const FieldChoice &target = m_fieldChoices[choice];
    // Called ahead of the change for both paths below, and not for an invalid choice, which has
    // already returned.
    row->rowEdited();
    QuoPredicateEditorRowTemplate *current = row->rowTemplate();
    // Within one kind the row template is kept, so operator and value survive; from "text" to
    // "projects" the typed text stays.
    if (kindIndexOf(current) == target.rowKind) {
        current->fieldPopUp().selectItemAtIndex(target.fieldIndex);
        return;
    }
    std::unique_ptr<QuoPredicateEditorRowTemplate> next = m_kinds[size_t(target.rowKind)]->makeRow();
    next->fieldPopUp().selectItemAtIndex(target.fieldIndex);
    // Operators are carried over by code, not by position, because the kinds list different ones:
    // "is" in the text row is the fifth item, in the threshold row the first.
    next->operatorPopUp().selectItemWithRepresentedObject(int(current->selectedOperator()));
    if (next->valueKind() == QuoRowValueKind::Text && current->valueKind() == QuoRowValueKind::Text)
        next->setTextValue(current->textValue());
    // Must come last, since current is still read above and belongs to the row whose template is
    // replaced here.
    row->setRowTemplate(std::move(next));
}
