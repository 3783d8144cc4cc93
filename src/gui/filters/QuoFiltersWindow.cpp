// SPDX-License-Identifier: MIT
#include "gui/filters/QuoFiltersWindow.h"

#include "gui/app/QuoDialogHook.h"
#include "gui/document/QuoAlertSheet.h"
#include "core/settings/QuoSettings.h"
#include "core/filters/QuoFilterPredicates.h"
#include "gui/filters/QuoRuleEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds a window of nine tabs, each with an editor tied to one preset setting, and has half-typed
// rules stored before the person moves on. The editors write to the settings themselves, so the
// window only tells them when to commit (on losing activation or closing) and when to reload
// (after a reset). Tab switching runs through a filter on the whole application: eventFilter()
// first claims the shortcut, then hands the key press that follows to handleTabKey(). The editors
// are kept in preset order, which the lookup by number relies on.
QuoFiltersWindow::QuoFiltersWindow(QuoSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings)
{
    setObjectName(QStringLiteral("QuoFilters"));
    setWindowTitle(tr("Filters"));

    m_tabView = new QTabWidget;
    m_tabView->setObjectName(QStringLiteral("tabView"));
    for (int preset = 1; preset <= 9; ++preset) {
        // The result is dereferenced without a test, so the loop must keep to numbers that have a
        // key.
        const QString key = *QuoFilterPredicates::keyFromPresetNumber(quint64(preset));
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(12, 12, 12, 12);
        pageLayout->setSpacing(8);
        auto *intro = new QLabel(tr("Show the tasks for which these rules hold. Choose "
                                    "Filter Preset %1 in a window's Filter menu to use them.")
                                     .arg(preset));
        intro->setWordWrap(true);
        pageLayout->addWidget(intro);
        auto *editor = new QuoRuleEditor(m_settings, key);
        editor->setObjectName(QStringLiteral("filter%1PredicateEditor").arg(preset));
        pageLayout->addWidget(editor, 1);
        // Appending in loop order puts preset 1 at index 0 and preset 9 at index 8.
        m_editors.append(editor);
        m_tabView->addTab(page, tr("Preset %1").arg(preset));
    }

    auto *clear = new QPushButton(tr("Clear All Filters…"));
    clear->setObjectName(QStringLiteral("resetAllFiltersButton"));
    connect(clear, &QPushButton::clicked, this, &QuoFiltersWindow::resetAllFilters);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(clear);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_tabView, 1);
    layout->addLayout(bottom);

    resize(760, 460);
    // A tool window closes with Escape or Ctrl+W like a dialog; nothing is lost, every
    // change is already stored (or stored by the close).
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Cancel), QKeySequence(QKeySequence::Close)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    // Key presses reach the focused control first; watching them here lets the tab keys
    // work whichever control of the window has focus.
    qApp->installEventFilter(this);
}

QuoFiltersWindow::~QuoFiltersWindow()
{
    // Taken off first, while the tab view and the list of editors that the filter works with are
    // still whole.
    qApp->removeEventFilter(this);
}

QuoRuleEditor *QuoFiltersWindow::filterPredicateEditor(int preset) const
{
    // Presets count from 1 and the list from 0: 9 gives index 8, while 0 and 10 give null.
    if (preset < 1 || preset > m_editors.size())
        return nullptr;
    return m_editors[preset - 1];
}

void QuoFiltersWindow::resetAllFilters()
{
    QuoAlertSheet::confirm(
        this, QStringLiteral("clearAllFiltersAlert"), tr("Filters"), tr("Clear all filters"),
        tr("Are you sure you want to do this? You will lose all filter customizations."), [this] {
            // The settings are reset before the reload because the editors read from them. The
            // explicit reload matters for an editor whose stored text did not change: it ignores
            // the change signal, and a half-typed rule in it would otherwise survive and be
            // written later.
            QuoFilterPredicates(m_settings).resetAllFilterPredicates();
            reloadAllPredicateEditors();
        });
}

void QuoFiltersWindow::reloadAllPredicateEditors()
{
    for (QuoRuleEditor *editor : std::as_const(m_editors))
        editor->reloadPredicate();
}

void QuoFiltersWindow::forceFilterPredicateEditsToBeApplied()
{
    for (QuoRuleEditor *editor : std::as_const(m_editors))
        editor->commitEdits();
}

bool QuoFiltersWindow::handleTabKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Both modifiers must be down; further ones, such as Alt, do not prevent a match.
    if (!(mods & Qt::ControlModifier) || !(mods & Qt::ShiftModifier))
        return false;
    // With Shift held the bracket keys report the braces; some keyboard setups report the
    // unshifted bracket while Ctrl is down too.
    int step = 0;
    if (event->key() == Qt::Key_BraceLeft || event->key() == Qt::Key_BracketLeft)
        step = -1;
    else if (event->key() == Qt::Key_BraceRight || event->key() == Qt::Key_BracketRight)
        step = 1;
    if (step == 0)
        return false;
    // There is no wrap-around: on the first tab a step of -1 gives -1 and the tab stays. The key
    // still counts as used, so it does not reach the focused control as input.
    const int target = m_tabView->currentIndex() + step;
    if (target >= 0 && target < m_tabView->count())
        m_tabView->setCurrentIndex(target);
    return true;
}

bool QuoFiltersWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The application filter sees the events of every window and of objects that are not
        // widgets; only keys going to a widget inside this window pass.
        if (widget && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                // Claim the keys so no shortcut elsewhere takes them; the key press follows.
                const Qt::KeyboardModifiers mods = key->modifiers();
                const bool ours = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)
                    && (key->key() == Qt::Key_BraceLeft || key->key() == Qt::Key_BraceRight
                        || key->key() == Qt::Key_BracketLeft || key->key() == Qt::Key_BracketRight);
                // Accepting the override makes Qt deliver the keys as an ordinary key press
                // instead of triggering a shortcut. The condition must match the one in
                // handleTabKey(), or a claimed key would do nothing.
                if (ours)
                    event->accept();
                return false;
            }
            if (handleTabKey(key))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuoFiltersWindow::changeEvent(QEvent *event)
{
    // The event comes both when the window gains and when it loses activation; only the loss needs
    // a commit.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        forceFilterPredicateEditsToBeApplied();
    QWidget::changeEvent(event);
}

void QuoFiltersWindow::closeEvent(QCloseEvent *event)
{
    // Closing may come while a text field still has focus, before its edit has ended, so the
    // commit is made here explicitly.
    forceFilterPredicateEditsToBeApplied();
    event->accept();
}
