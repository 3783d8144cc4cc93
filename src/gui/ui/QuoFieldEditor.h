// SPDX-License-Identifier: MIT
#pragma once
// Project and context completion for a QLineEdit (the new-task field, the
// search field and the task table's in-place editor), plus the Escape rule.
//
//  - After each key release inside a word beginning with "+" or "@" (except
//    Backspace, Delete, Return, Enter, Escape and Tab) the completion is (re)scheduled
//    0.25 s later; when it fires, a list of the matching projects or contexts
//    opens under the cursor, unless none match: an empty list is never shown.
//    Return or Enter stops a pending completion.
//  - While the list is open: Return, Enter or Tab pick the highlighted entry
//    (or the only one) when picking it changes the text, and do nothing else;
//    when the word before the cursor already is that entry, the list closes and
//    Return/Enter act as without it (returnPressed() adds the task, the cell
//    editor ends the edit), Tab only closes it. So Return does the same for
//    fast and slow typists. Escape closes the list and leaves the text.
//  - Escape with no list open: with the setting escapeKeyCancelsAllTextChanges
//    on, the text the field had when it last gained the focus is restored (the
//    field's own typing history is dropped); off, the completion list opens
//    (when there is anything to offer).
//  - The candidate lists come from setProjectsArray/setContextsArray or, when
//    a provider is set, from the provider each time the field gains focus.
//
// The editor is a child of the line edit and lives as long as it does. The
// rules (which word, which candidates) are QuoCompletion's.

#include "core/listviews/QuoCompletion.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCompleter;
class QKeyEvent;
class QLineEdit;
class QStringListModel;
class QTimer;

class QuoSettings;

class QuoFieldEditor : public QObject {
    Q_OBJECT
public:
    using ListsProvider = std::function<QuoCompletionLists()>;

    // Attaches completion to `lineEdit` (required); parented to it.
    explicit QuoFieldEditor(QLineEdit *lineEdit, ListsProvider provider = {});
    ~QuoFieldEditor() override;

    // The settings that decide what Escape does ("escapeKeyCancelsAllTextChanges"; off
    // without settings). They must outlive the editor or be replaced first.
    void setSettings(const QuoSettings *settings) { m_settings = settings; }

    // The editor attached to `lineEdit`, or null.
    static QuoFieldEditor *of(const QLineEdit *lineEdit);
    // The attached editor, made on the first call.
    static QuoFieldEditor *attach(QLineEdit *lineEdit, ListsProvider provider = {});

    QLineEdit *lineEdit() const;
    void setListsProvider(ListsProvider provider);

    QStringList projectsArray() const { return m_lists.projects; }
    void setProjectsArray(const QStringList &projects) { m_lists.projects = projects; }
    QStringList contextsArray() const { return m_lists.contexts; }
    void setContextsArray(const QStringList &contexts) { m_lists.contexts = contexts; }
    QString originalValue() const { return m_originalValue; }
    void setOriginalValue(const QString &value) { m_originalValue = value; }

    // The pending automatic completion.
    bool isCompletionPending() const;
    void startCompletionTimer();
    void stopCompletionTimer();
    // Opens the completion list for the word at the cursor now; a word without
    // candidates opens none (and closes an open one). Returns the candidates.
    QStringList complete();
    bool isCompletionListVisible() const;
    // The entries of the open (or last opened) list.
    QStringList completionListEntries() const;
    QCompleter *completer() const { return m_completer; }
    // The Escape key.
    void cancelOperation();

signals:
    // An entry of the list replaced the word at the cursor.
    void completionInserted(const QString &entry);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void doCompletion();
    // The list's rules for a key pressed while it is open (see above); false when
    // the key is not the list's (or no list is open).
    bool closeListOnKey(QKeyEvent *key);
    // The highlighted (or only) entry when picking it would change the text, else empty.
    QString entryThatChangesText() const;
    void insertCompletion(const QString &entry);
    void refreshOpenList();

    QPointer<QLineEdit> m_lineEdit;
    const QuoSettings *m_settings = nullptr;
    ListsProvider m_provider;
    QuoCompletionLists m_lists;
    QString m_originalValue;
    QTimer *m_completionTimer = nullptr;
    QCompleter *m_completer = nullptr;
    QStringListModel *m_listModel = nullptr;
    bool m_hadFocus = false;
};
