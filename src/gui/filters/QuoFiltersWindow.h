// SPDX-License-Identifier: MIT
#pragma once
// The filters window: one tab per filter preset (1 to 9), each with the rule
// editor of that preset. The window holds no copy of the presets: each editor
// reads and writes its preset setting directly, and document windows on that
// preset follow at once.
//
// Ctrl+Shift+"{" and Ctrl+Shift+"}" select the previous and the next tab. When the
// window stops being the active window, a rule text still being typed is written,
// so it reaches the document window the person clicks into. "Clear All Filters…"
// asks for confirmation (window-modal, passed to QuoDialogHook) before returning
// all nine presets to the default predicate.
//
// The app controller makes one window per run and keeps it; closing only hides it.

#include <QWidget>

class QTabWidget;
class QuoRuleEditor;

class QuoSettings;

class QuoFiltersWindow : public QWidget {
    Q_OBJECT
public:
    // The presets stored in `settings` (which must outlive the window).
    explicit QuoFiltersWindow(QuoSettings &settings, QWidget *parent = nullptr);
    ~QuoFiltersWindow() override;

    QTabWidget *tabView() const { return m_tabView; }
    // The editor of preset 1 to 9; null for other numbers.
    QuoRuleEditor *filterPredicateEditor(int preset) const;

    // Confirmation, then all nine presets back to the default predicate.
    void resetAllFilters();
    // Every editor, 1 to 9, shows what its preset setting now holds.
    void reloadAllPredicateEditors();
    // Writes a rule text that is still being typed.
    void forceFilterPredicateEditsToBeApplied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QuoSettings &m_settings;
    // Tab switching by Ctrl+Shift+{ / }; true when the key was used.
    bool handleTabKey(class QKeyEvent *event);

    QTabWidget *m_tabView = nullptr;
    QList<QuoRuleEditor *> m_editors;
};
