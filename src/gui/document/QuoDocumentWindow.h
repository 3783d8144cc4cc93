// SPDX-License-Identifier: MIT
#pragma once
// The main window of one open task list: the new-task field and the search
// field along the top, the task table, a bar that reports a failed save, and
// the status bar (22 px) along the bottom. The window owns its QuoDocument;
// the document does the work, the window collects input and shows results.
//
// Menus carry tags (the "quoTag" property of a QMenu or QAction) that
// validateMenuItem() interprets:
//   3000 on a menu   its items are disabled while a task row is edited in place
//   4000 on a menu   Sort menu; each item's tag is a sort type (0-8), ticked when active
//   5000 on a menu   Filter menu; each item's tag is a preset number (0-9), ticked when active
//   6000 on an item  shows or hides the status bar; titled "Hide/Show Status Bar"
//   7000 on an item  needs exactly one selected task (also during an edit)
//
// Single-key commands (n, u, x, d, ...) reach the window from the task table
// (QuoTaskTableView::commandRequested) only while the table has the focus; the
// menus show those keys (lower case, as typed) after a tab in the item text, without a real shortcut,
// so typing in a text field never triggers them.

#include "gui/document/QuoTasklistMetadataSheet.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QFrame;
class QPushButton;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QuoAppController;
class QuoDocument;

class QuoDocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    enum MenuTag {
        DisabledWhileEditingMenuTag = 3000,
        SortMenuTag = 4000,
        FilterMenuTag = 5000,
        StatusBarItemTag = 6000,
        SingleSelectionItemTag = 7000,
    };

    // Takes ownership of `document`. `app` (not owned, may be null in tests)
    // receives the application-wide commands (New, Open, Quit, ...).
    QuoDocumentWindow(QuoDocument *document, QuoAppController *app, QWidget *parent = nullptr);
    ~QuoDocumentWindow() override;

    QuoDocument *document() const { return m_document; }
    QuoTaskTableView *tableView() const { return m_table; }
    QLineEdit *textField() const { return m_textField; }
    QLineEdit *searchField() const { return m_searchField; }
    QLabel *statusBarTextField() const { return m_statusBarLabel; }
    QWidget *saveProblemBar() const { return m_saveProblemBar; }
    QuoTasklistMetadataSheet *tasklistMetadataSheet() const { return m_metadataSheet; }

    // The name shown in the title and the Window menu: the file name, or
    // "Untitled", "Untitled 2", ... for documents without a file.
    QString displayName() const;
    void setUntitledNumber(int number);
    int untitledNumber() const { return m_untitledNumber; }

    // The action or menu with this object name (see the .cpp for the names), or null.
    QAction *action(const QString &objectName) const;
    QMenu *menu(const QString &objectName) const;

    // Window set-up once the widgets exist: sort, filter, font, column, status bar.
    void awakeFromNib();

    // Task font: the user font when useUserFont is on, else the application font.
    void setTaskListFont();
    // After a change of the settings that show tasks: the font again, then the document's
    // visual refresh (filter, counts).
    void visualRefresh();
    bool usingUserFont() const { return m_usingUserFont; }
    QFont userFont() const { return m_userFont; }
    void setTableWidthToWidthOfContents();

    bool statusBarVisable() const;
    void setStatusBarVisable(bool visible);
    void toggleStatusBarVisability();

    // Focus moves into the search field; 0.5 s later it refuses keyboard
    // focus again (Tab skips it; a click still works).
    void moveFocusToSearchBox();
    void makeSearchBoxRefuseFocus();
    bool searchBoxAcceptsKeyboardFocus() const;
    void moveFocusToNewTaskTextField();

    // Clipboard commands on tasks. A text field with the focus handles its
    // own copy, cut and paste instead.
    void copy();
    void cut();
    void paste();

    // Enabling, ticks and titles of one item (rules in the header comment).
    bool validateMenuItem(QAction *item);
    // Validates every item of every menu (after selection, edit or undo changes,
    // so the shortcuts of disabled items do not fire).
    void validateAllMenuItems();

    // How a menu item shows its keys: single keys (typed in the task table) in lower case
    // after a tab; an item with a real shortcut shows only that, and names its single key in
    // the tooltip ("Ctrl+F, or f in the task list"). Every single-key item has a tooltip.
    struct MenuItemLabel {
        QString text;
        QString toolTip;
    };
    static MenuItemLabel menuItemLabel(const QString &text, const QKeySequence &shortcut, const QString &singleKey);

    // Runs the command a key of the table stands for (as its menu item would).
    void performTableCommand(QuoTableCommand command);

    // The commands with prompts; the prompt sheet calls the document on OK.
    void deleteSelectedTasks();
    void appendText();
    void prependText();
    void replaceText();
    void setPriority();
    void setDueDate();
    void setThresholdDate();
    void postpone();

    void showTasklistMetadata();
    void hideTasklistMetadata();

    // Save: the file when the document has one, else Save As. Save As asks for
    // a path (window-modal file chooser). Both return at once.
    void save();
    void saveAs();
    // Closes without asking about unsaved changes (after the user chose so).
    void closeDiscardingChanges();

    // Opens a task's address with the desktop's handler (Ctrl+click, "Open Link").
    void openLink(const QUrl &url);

    // The visible save problem, empty when none is shown.
    QString saveProblemText() const;

signals:
    // The window closed; the controller forgets it (the window deletes itself later).
    void windowClosed(QuoDocumentWindow *window);
    // The user kept the window open when asked about its unsaved changes.
    void closeCancelled();
    // The document got a path (Save As) or was opened: for the recent files list.
    void documentPathChanged(const QString &path);
    // Every menu item was validated / the status bar text was set (each once per user action).
    void menusValidated();
    void statusBarUpdated();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Validation and status bar asked for by the document's signals: at once, or once at the
    // end of the action that is running.
    void requestMenuValidation();
    void requestStatusBarUpdate();
    bool m_menuValidationPending = false;
    bool m_statusBarUpdatePending = false;
    void buildWidgets();
    // After a delete or an archive: the table (with the task the document selected) keeps
    // the keyboard.
    void keepKeyboardInTable();
    void buildMenus();
    void buildTaskContextMenu();
    void showTaskContextMenu(const QPoint &position);
    QAction *addAction(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut,
                       const QString &singleKey, int tag, void (QuoDocumentWindow::*slot)());
    QAction *addAction(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut,
                       const QString &singleKey, int tag, std::function<void()> handler);
    QMenu *addMenu(const QString &name, const QString &title, int tag = 0);
    void connectDocument();
    void updateWindowTitle();
    void updateStatusBarText();
    void applyStatusBarVisibility(bool visible);
    void showSaveProblem(const QString &message, bool isWarning);
    void hideSaveProblem();
    void searchTextChanged(const QString &text);
    void addNewTaskFromField();
    void rebuildRecentMenu();
    void askToSaveBeforeClosing();
    bool isEditingTask() const;
    int selectedTaskCount() const;

    QuoDocument *m_document = nullptr;
    QPointer<QuoAppController> m_app;
    QuoTaskTableView *m_table = nullptr;
    QLineEdit *m_textField = nullptr;
    QLineEdit *m_searchField = nullptr;
    QFrame *m_saveProblemBar = nullptr;
    QLabel *m_saveProblemLabel = nullptr;
    QPushButton *m_saveProblemSaveAs = nullptr;
    QLabel *m_statusBarLabel = nullptr;
    QTimer *m_searchFocusTimer = nullptr;
    QPointer<QuoTasklistMetadataSheet> m_metadataSheet;
    QMenu *m_taskContextMenu = nullptr;   // "menuTaskContext": the rows' right-click menu
    QAction *m_openLinkAction = nullptr;  // "actionOpenLink": shown for a row with a link
    QAction *m_openLinkSeparator = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QList<QMenu *> m_menuList;
    QFont m_userFont;
    bool m_usingUserFont = false;
    bool m_statusBarVisible = true;
    bool m_closeConfirmed = false;
    bool m_closeQuestionOpen = false;
    bool m_saveProblemIsWarning = false;
    bool m_closeAfterSaveAs = false;
    int m_untitledNumber = 1;
};
