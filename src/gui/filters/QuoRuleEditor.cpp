// SPDX-License-Identifier: MIT
#include "gui/filters/QuoRuleEditor.h"

#include "core/settings/QuoSettings.h"
#include "core/filters/QuoFilterPredicates.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws the rows of a rule model as controls and carries each edit back through the model into one
// preset setting. A control's handler changes its row, then writePredicate() turns the whole model
// into a predicate and stores it if its canonical text differs from m_shownText. In the other
// direction, a change signal from the settings leads to reloadPredicate(), which refills the model
// and rebuilds the widgets. Handlers hold plain pointers to model rows, so any change to the set
// of rows must be followed by rebuildRows().
constexpr int kIndentPerLevel = 28;
constexpr int kRowHeight = 36;

// Copies the titles and the selection of the menu into a combo box. Nothing flows back by itself:
// the caller connects activated() and passes the index on, which works because the items are added
// in menu order.
QComboBox *popUpComboBox(const QuoPopUpMenu &menu, const QString &objectName)
{
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QuoPopUpItem &item : menu.items())
        combo->addItem(item.title);
    combo->setCurrentIndex(menu.indexOfSelectedItem());
    if (!menu.menuTitle().isEmpty())
        combo->setAccessibleName(menu.menuTitle());
    return combo;
}

} // namespace

QuoRuleEditor::QuoRuleEditor(QuoSettings &settings, const QString &settingsKey, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_key(settingsKey)
{
    setObjectName(settingsKey + QStringLiteral("Editor"));

    m_rowsContainer = new QWidget;
    m_rowsContainer->setObjectName(QStringLiteral("ruleRows"));
    m_rowsContainer->setBackgroundRole(QPalette::Base);
    m_rowsContainer->setAutoFillBackground(true);
    m_rowsLayout = new QVBoxLayout(m_rowsContainer);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch stays the last item and takes the spare height, so a few rows sit at the top
    // instead of spreading out.
    m_rowsLayout->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("ruleScrollArea"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_rowsContainer);
    m_scroll->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    connect(&m_settings, &QuoSettings::valueChanged, this,
            &QuoRuleEditor::onSettingChanged);
    // The first load goes through the same path as a later reload.
    reloadPredicate();
}

void QuoRuleEditor::reloadPredicate()
{
    const QuoPredicatePtr stored = QuoFilterPredicates(m_settings).getFilterPredicateFromUserDefaultsKey(m_key);
    // The text and the model are both set before the rows are rebuilt, so a write set off while
    // the old controls go away is compared with the new preset, not the old one. Without a stored
    // predicate the text is empty.
    m_shownText = stored ? stored->canonicalText() : QString();
    m_model.setObjectValue(stored);
    rebuildRows();
}

void QuoRuleEditor::onSettingChanged(const QString &key)
{
    // Every setting reports through the same signal, so other keys are dropped here. m_writing
    // drops the signal that arrives while writePredicate() is still storing.
    if (key != m_key || m_writing)
        return;
    const QuoPredicatePtr stored = QuoFilterPredicates(m_settings).getFilterPredicateFromUserDefaultsKey(m_key);
    // Our own writes come back equal; only a change made elsewhere (a reset) reloads.
    if (stored && stored->canonicalText() == m_shownText)
        return;
    reloadPredicate();
}

void QuoRuleEditor::commitEdits()
{
    // Nothing has to be collected from the controls: a text field puts each keystroke into its
    // row, so the model already holds the unfinished text.
    writePredicate();
}

void QuoRuleEditor::writePredicate()
{
    // The predicate is built from the whole model, not from the row that changed. When the model
    // yields none, the setting is left as it is.
    const QuoPredicatePtr predicate = m_model.objectValue();
    if (!predicate)
        return;
    const QString text = predicate->canonicalText();
    if (text == m_shownText)
        return;
    // The new text is recorded before the store, so a change signal for this write also compares
    // as equal in onSettingChanged().
    m_shownText = text;
    m_writing = true;
    QuoFilterPredicates(m_settings).setFilterPredicate(predicate, m_key);
    m_writing = false;
    emit predicateWritten();
}

void QuoRuleEditor::rowChanged(QuoRuleEditorRow *row)
{
    // The row must be marked before the write, because the predicate is built from the model's
    // rows.
    row->rowEdited();
    writePredicate();
}

// Replaces all row widgets with new ones made from the model. With a focusRow the focus goes to
// that row's value control and the view scrolls to it; otherwise the old scroll position is put
// back.
void QuoRuleEditor::rebuildRows(const QuoRuleEditorRow *focusRow)
{
    const int scrollPosition = m_scroll->verticalScrollBar()->value();
    // Rows are rebuilt from a control's own signal: the old widgets go later, not now.
    for (QWidget *widget : std::as_const(m_rowWidgets)) {
        // Taking the old widgets out of the layout at once leaves only the stretch, so the insert
        // positions below match the row numbers: three rows take 0 to 2 and the stretch moves to
        // 3.
        m_rowsLayout->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    m_rowWidgets.clear();

    const QList<QuoRuleEditorRow *> rows = m_model.displayedRows();
    QWidget *focusTarget = nullptr;
    for (int i = 0; i < rows.size(); ++i) {
        QWidget *widget = makeRowWidget(rows[i]);
        m_rowsLayout->insertWidget(i, widget);
        m_rowWidgets.append(widget);
        // With no focusRow the pointer is null and matches no row, so the focus is not moved.
        if (rows[i] == focusRow) {
            // The new row's value control, where the person types next.
            for (const char *name : {"valueText", "valueDate", "valuePopUp", "compoundPopUp"}) {
                if (QWidget *control = widget->findChild<QWidget *>(QLatin1String(name))) {
                    focusTarget = control;
                    break;
                }
            }
        }
    }
    if (focusTarget) {
        focusTarget->setFocus(Qt::OtherFocusReason);
        // The new rows get their geometry only once the layout has run, so scrolling waits for the
        // event loop. Using the control as context cancels the call if another rebuild deletes it
        // first.
        QTimer::singleShot(0, focusTarget, [this, focusTarget] { m_scroll->ensureWidgetVisible(focusTarget); });
    } else {
        // The scroll bar's range also follows the new layout; setting the value at once could
        // clamp it to an outdated range.
        QTimer::singleShot(0, this, [this, scrollPosition] {
            m_scroll->verticalScrollBar()->setValue(scrollPosition);
        });
    }
}

QWidget *QuoRuleEditor::makeRowWidget(QuoRuleEditorRow *row)
{
    auto *widget = new QFrame;
    widget->setObjectName(QStringLiteral("ruleRow"));
    widget->setFrameShape(QFrame::NoFrame);
    widget->setMinimumHeight(kRowHeight);
    auto *layout = new QHBoxLayout(widget);
    // The left margin shows the nesting: a row at depth 2 starts at 10 + 2 * 28 = 66 pixels.
    layout->setContentsMargins(10 + row->depth() * kIndentPerLevel, 4, 8, 4);
    layout->setSpacing(6);

    switch (row->type()) {
    case QuoRuleEditorRow::Type::Compound: {
        widget->setProperty("rowType", QStringLiteral("compound"));
        QuoPredicateEditorCompoundRowTemplate *compound = row->compoundTemplate();
        QComboBox *type = popUpComboBox(compound->compoundTypePopUp(), QStringLiteral("compoundPopUp"));
        // activated() fires only on a choice by the person, so filling the box or setting its
        // index in code never causes a write.
        connect(type, &QComboBox::activated, this, [this, row, compound](int index) {
            compound->compoundTypePopUp().selectItemAtIndex(index);
            rowChanged(row);
        });
        layout->addWidget(type);
        auto *label = new QLabel(QuoPredicateEditorCompoundRowTemplate::trailingTitle());
        label->setObjectName(QStringLiteral("compoundLabel"));
        layout->addWidget(label);
        break;
    }
    case QuoRuleEditorRow::Type::Simple:
        widget->setProperty("rowType", row->rowTemplate()->kindName());
        addSimpleControls(row, layout, widget);
        break;
    case QuoRuleEditorRow::Type::ReadOnly: {
        widget->setProperty("rowType", QStringLiteral("readOnly"));
        auto *text = new QLineEdit(row->storedText());
        text->setObjectName(QStringLiteral("readOnlyText"));
        text->setReadOnly(true);
        text->setCursorPosition(0);
        text->setMinimumWidth(320);
        text->setToolTip(tr("This rule cannot be shown with the rule controls. It is kept "
                            "exactly as stored; remove it to replace it."));
        QPalette palette = text->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        text->setPalette(palette);
        layout->addWidget(text, 1);
        auto *note = new QLabel(tr("read-only"));
        note->setObjectName(QStringLiteral("readOnlyNote"));
        note->setToolTip(text->toolTip());
        QPalette notePalette = note->palette();
        notePalette.setColor(QPalette::WindowText, notePalette.color(QPalette::PlaceholderText));
        note->setPalette(notePalette);
        layout->addWidget(note);
        break;
    }
    }
    // Pushes the buttons to the right edge. A read-only row needs no stretch, as its text field
    // already takes the spare width.
    if (row->type() != QuoRuleEditorRow::Type::ReadOnly)
        layout->addStretch(1);
    addButtons(row, layout);
    return widget;
}

// Adds the field, operator and value controls of a simple row. The handlers ask the row for its
// template each time instead of keeping the pointer used here, since choosing another field can
// give the row a different kind of template.
void QuoRuleEditor::addSimpleControls(QuoRuleEditorRow *row, QHBoxLayout *layout, QWidget *rowWidget)
{
    QuoPredicateEditorRowTemplate *simple = row->rowTemplate();

    auto *field = new QComboBox;
    field->setObjectName(QStringLiteral("fieldPopUp"));
    field->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QuoRuleEditorModel::FieldChoice &choice : m_model.fieldChoices())
        field->addItem(choice.title);
    field->setCurrentIndex(m_model.fieldChoiceOfRow(row));
    connect(field, &QComboBox::activated, this, [this, row](int index) {
        // The kind is noted before the change because a different kind needs other operator and
        // value controls. Only then are the rows rebuilt, with the focus on the new value control;
        // within one kind the present controls stay.
        const QString kindBefore = row->rowTemplate()->kindName();
        m_model.setFieldChoice(row, index);
        writePredicate();
        if (row->rowTemplate()->kindName() != kindBefore)
            rebuildRows(row);
    });
    layout->addWidget(field);

    QComboBox *op = popUpComboBox(simple->operatorPopUp(), QStringLiteral("operatorPopUp"));
    // Operator and value pop-ups of all row kinds line up at one width.
    op->setMinimumWidth(op->fontMetrics().horizontalAdvance(tr("is on or before")) + 48);
    connect(op, &QComboBox::activated, this, [this, row](int index) {
        row->rowTemplate()->operatorPopUp().selectItemAtIndex(index);
        rowChanged(row);
    });
    layout->addWidget(op);

    switch (simple->valueKind()) {
    case QuoRowValueKind::PopUp: {
        // The value menu is dereferenced directly, so a template of this kind must provide one.
        QComboBox *value = popUpComboBox(*simple->valuePopUp(), QStringLiteral("valuePopUp"));
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(tr("threshold before today")) + 48);
        connect(value, &QComboBox::activated, this, [this, row](int index) {
            row->rowTemplate()->valuePopUp()->selectItemAtIndex(index);
            rowChanged(row);
        });
        layout->addWidget(value);
        break;
    }
    case QuoRowValueKind::Text: {
        auto *value = new QLineEdit(simple->textValue());
        value->setObjectName(QStringLiteral("valueText"));
        value->setMinimumWidth(220);
        value->setClearButtonEnabled(true);
        // The row holds the text as it is typed; the preset is written when the edit ends.
        connect(value, &QLineEdit::textEdited, this, [row](const QString &text) {
            // Marking the row as edited on each keystroke lets commitEdits() store the text before
            // the field loses focus.
            row->rowTemplate()->setTextValue(text);
            row->rowEdited();
        });
        // This signal also comes when the field is left unchanged; the text comparison in
        // writePredicate() then ends the matter.
        connect(value, &QLineEdit::editingFinished, this, &QuoRuleEditor::writePredicate);
        layout->addWidget(value, 1);
        break;
    }
    case QuoRowValueKind::Date: {
        // The date is given before the signal is connected, so showing a stored date does not
        // count as an edit.
        auto *value = new QDateEdit(simple->dateValue().date());
        value->setObjectName(QStringLiteral("valueDate"));
        value->setCalendarPopup(true);
        value->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        value->setMinimumWidth(130);
        connect(value, &QDateEdit::dateChanged, this, [this, row](const QDate &date) {
            // The control edits only the day; the time of the stored value becomes midnight.
            row->rowTemplate()->setDateValue(QDateTime(date, QTime(0, 0)));
            rowChanged(row);
        });
        layout->addWidget(value);
        break;
    }
    case QuoRowValueKind::Integer: {
        auto *value = new QSpinBox;
        value->setObjectName(QStringLiteral("valueInteger"));
        // The range comes before the value, since a spin box starts with 0 to 99 and would clamp a
        // stored -5 to 0.
        value->setRange(-999999, 999999);
        value->setValue(int(simple->integerValue()));
        connect(value, &QSpinBox::valueChanged, this, [this, row](int v) {
            row->rowTemplate()->setIntegerValue(v);
            rowChanged(row);
        });
        layout->addWidget(value);
        break;
    }
    }
    Q_UNUSED(rowWidget);
}

void QuoRuleEditor::addButtons(QuoRuleEditorRow *row, QHBoxLayout *layout)
{
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeRowButton"));
    remove->setText(QStringLiteral("\u2212"));
    remove->setToolTip(tr("Remove this rule"));
    // The symbol alone says nothing to a screen reader.
    remove->setAccessibleName(remove->toolTip());
    remove->setAutoRaise(false);
    // A root that is a single simple or read-only rule can be removed; only a compound root
    // cannot.
    remove->setFixedSize(28, 26);
    // The root row holds everything else; it is emptied through its rules instead.
    remove->setEnabled(row != m_model.root() || row->type() != QuoRuleEditorRow::Type::Compound);
    connect(remove, &QToolButton::clicked, this, [this, row] {
        // The setting is written and the rows rebuilt right after the removal, so the controls
        // tied to this row are hidden and replaced before the person can use them again.
        m_model.removeRow(row);
        writePredicate();
        rebuildRows();
    });

    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("addRowButton"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(row->type() == QuoRuleEditorRow::Type::Compound
                        ? tr("Add a rule to this group")
                        : tr("Add a rule after this one"));
    add->setAccessibleName(add->toolTip());
    add->setFixedSize(40, 26);
    // The main part of the button adds a rule straight away, and the arrow beside it opens the
    // menu with both choices.
    add->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(add);
    QAction *addRule = menu->addAction(tr("Add Rule"));
    addRule->setObjectName(QStringLiteral("addRuleAction"));
    QAction *addGroup = menu->addAction(tr("Add Group of Rules"));
    addGroup->setObjectName(QStringLiteral("addGroupAction"));
    add->setMenu(menu);
    const auto addRow = [this, row] {
        QuoRuleEditorRow *added = m_model.addRowAfter(row);
        // A new row is stored at once, before the person has filled it in, if it changes the
        // canonical text.
        writePredicate();
        rebuildRows(added);
    };
    connect(add, &QToolButton::clicked, this, addRow);
    connect(addRule, &QAction::triggered, this, addRow);
    connect(addGroup, &QAction::triggered, this, [this, row] {
        QuoRuleEditorRow *added = m_model.addCompoundRowAfter(row);
        writePredicate();
        // In a new group the person types into its first rule, so that one gets the focus; an
        // empty group gets it on its own pop-up.
        rebuildRows(added->children().empty() ? added : added->children().front().get());
    });

    layout->addWidget(remove);
    layout->addWidget(add);
}
