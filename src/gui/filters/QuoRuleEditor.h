// SPDX-License-Identifier: MIT
#pragma once
// The rule editor of one filter preset: the rows of a QuoRuleEditorModel drawn as
// controls, tied to one preset setting ("filterPredicate1" to "filterPredicate9").
//
// The editor shows the stored preset when it is made and whenever that setting is
// changed by someone else; every change the person makes is written back to the
// setting at once (a typed text when its field's edit ends: Return, focus moving
// away, or commitEdits()). Document windows follow through their observation of
// the setting. A stored rule no row kind can show is drawn as a read-only text row
// and is written back exactly as stored. Nothing is written when the shown rules
// equal the stored ones, so loading never rewrites a preset.

#include "core/filters/QuoRuleEditorModel.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

class QuoSettings;

class QuoRuleEditor : public QWidget {
    Q_OBJECT
public:
    // Edits the preset stored under `settingsKey` in `settings` (which must outlive it).
    QuoRuleEditor(QuoSettings &settings, const QString &settingsKey, QWidget *parent = nullptr);

    const QString &settingsKey() const { return m_key; }
    QuoRuleEditorModel &model() { return m_model; }

    // Shows what the preset setting now holds, dropping an edit in progress.
    void reloadPredicate();
    // Writes the shown rules to the setting when they differ from what is stored, including
    // a text still being typed.
    void commitEdits();

    // The row widgets in display order (parents before children), for tests.
    QList<QWidget *> rowWidgets() const { return m_rowWidgets; }

signals:
    // After the rules were written to the setting.
    void predicateWritten();

private:
    void rebuildRows(const QuoRuleEditorRow *focusRow = nullptr);
    QWidget *makeRowWidget(QuoRuleEditorRow *row);
    void addSimpleControls(QuoRuleEditorRow *row, class QHBoxLayout *layout, QWidget *rowWidget);
    void addButtons(QuoRuleEditorRow *row, class QHBoxLayout *layout);
    // The row changed in place: remember it is edited and write.
    void rowChanged(QuoRuleEditorRow *row);
    void writePredicate();
    void onSettingChanged(const QString &key);

    QuoSettings &m_settings;
    QString m_key;
    QuoRuleEditorModel m_model;
    QString m_shownText;   // canonical text of what the setting held when last read or written
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsContainer = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QWidget *> m_rowWidgets;
    bool m_writing = false;
};
