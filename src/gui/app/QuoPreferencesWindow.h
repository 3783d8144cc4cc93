// SPDX-License-Identifier: MIT
#pragma once
// The preferences window: one control per user setting, grouped in tabs. Every control
// stores into its setting the moment it changes, and every control follows its setting
// when it changes elsewhere (the status bar toggled in a document window, the reset of
// all preferences), so the window never shows stale values.
//
// Changes that affect how the task lists look (hide options, colours, font, the status
// bar format and its reset) call the refresh handler given at construction, which brings
// every open document window up to date. The app controller makes one window per run and
// keeps it; closing the window only hides it.
//
// Dialogs (file chooser, colour and font choosers, the reset confirmation) are window-modal,
// opened with open(), and passed to QuoDialogHook right after opening, so tests answer them.

#include <QFont>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

class QuoPreferencesWindow : public QWidget {
    Q_OBJECT
public:
    // `visualRefreshAll` refreshes every open document window; it may be empty.
    explicit QuoPreferencesWindow(std::function<void()> visualRefreshAll,
                                  QWidget *parent = nullptr);

    // Opens a file chooser for the archive file / the default task list, confirming with
    // "Choose Archive File" / "Choose todo.txt File"; a confirmed choice is stored as the
    // file's full path under the key, a cancelled one changes nothing.
    void chooseArchiveFile();
    void chooseDefaultTodoFile();
    void chooseFileForUserDefaultsKey(const QString &key, const QString &prompt, bool mayBeNew = false);

    // The font chooser; the chosen font becomes the user font of the task list.
    void openFontPanel();
    // The user font at its stored size; the application's default font when none is stored.
    QFont selectedFont() const;
    // Replaces the user font (a size of 0 or less keeps the stored size) and refreshes.
    void setSelectedFont(const QFont &font);

    // Inserts the tag selected in the tag list into the format field at its cursor,
    // replacing the field's selection. Nothing happens when no tag is selected.
    void insertTagIntoStatusBarFormat();
    // Asks for confirmation, then puts back the default status bar format.
    void resetStatusBarFormatToDefault();
    // Returns every preference to its default (filter presets and the font are kept) and
    // refreshes the document windows; the controls then show the defaults.
    void resetAllPreferences();

    const QStringList &availableStatusBarTags() const { return m_availableStatusBarTags; }
    QLineEdit *statusBarFormat() const { return m_statusBarFormat; }
    QListWidget *statusBarTags() const { return m_statusBarTags; }
    QTabWidget *tabWidget() const { return m_tabs; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildGeneralTab();
    QWidget *buildFilesTab();
    QWidget *buildDisplayTab();
    QWidget *buildFilteringTab();
    QWidget *buildStatusBarTab();

    QCheckBox *boundCheckBox(const QString &text, const QString &key, bool refreshesDisplay);
    QLineEdit *boundPathField(const QString &key);
    QToolButton *colorButton(const QString &key, const QString &accessibleName);
    void chooseColor(const QString &key);
    void updateColorButton(QToolButton *button, const QString &key);
    void updateFontLabel();
    void onSettingChanged(const QString &key);
    void refreshAllControls();
    void visualRefreshAll();

    std::function<void()> m_visualRefreshAll;
    QStringList m_availableStatusBarTags;
    // Per setting key: puts the setting's current value into its control.
    QHash<QString, std::function<void()>> m_updaters;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_statusBarFormat = nullptr;
    QListWidget *m_statusBarTags = nullptr;
    QLineEdit *m_fontLabel = nullptr;   // the chosen font's name and size
    // The format field's selection while it last had focus, so a tag inserted from the
    // list goes where the person left the cursor.
    int m_formatSelectionStart = -1;
    int m_formatSelectionLength = 0;
};
