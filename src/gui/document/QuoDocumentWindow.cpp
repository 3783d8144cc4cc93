// SPDX-License-Identifier: MIT
#include "gui/document/QuoDocumentWindow.h"

#include "gui/app/QuoAboutBox.h"
#include "gui/app/QuoAppController.h"
#include "gui/app/QuoAppIcon.h"
#include "gui/app/QuoDialogHook.h"
#include "gui/app/QuoGuiVersion.h"
#include "core/settings/QuoSettings.h"
#include "core/app/QuoWindowPlacements.h"
#include "gui/document/QuoAlertSheet.h"
#include "gui/document/QuoHistoryWindow.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoPromptSheet.h"
#include "gui/document/QuoTasklistMetadataSheet.h"
#include "gui/stats/QuoStatisticsWindow.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/model/QuoDateUtility.h"
#include "core/model/QuoTask.h"
#include "core/model/QuoTaskLinks.h"
#include "gui/ui/QuoFieldEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Holds the status bar's text: the label fills it, and a new text does not lay out the status
// bar and the window again (a label in a layout asks for that whenever its text changes, on
// every keystroke of a search). The text is cut at the right when the window is narrower.
class QuoStatusTextHolder : public QWidget {
public:
    explicit QuoStatusTextHolder(QWidget *parent) : QWidget(parent) {}
    // The pointer does not own the child: buildWidgets() creates the label with the holder as its
    // Qt parent. The child gets its size with the next resize event.
    void hold(QWidget *child) { m_child = child; }

protected:
    // No layout manages the child, so this handler is what sizes it. rect() starts at 0,0 in the
    // holder's own coordinates, which are the ones the child's geometry uses.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (m_child)
            m_child->setGeometry(rect());
    }

private:
    QWidget *m_child = nullptr;
};

// The dynamic property under which menus and actions carry their number. What the number means
// depends on the menu: a sort type in Sort, a preset number in Filter, an item tag elsewhere.
const char *const kTagProperty = "quoTag";

// Gives 0 for a null object and for one without the property, so 0 also means "no tag". addMenu()
// and addAction() rely on this and do not store a zero.
int tagOf(const QObject *object)
{
    if (!object)
        return 0;
    const QVariant v = object->property(kTagProperty);
    return v.isValid() ? v.toInt() : 0;
}

// The sort names, in sort type order.
const char *const kSortNames[] = {
    QT_TRANSLATE_NOOP("QuoDocumentWindow", "File"),          QT_TRANSLATE_NOOP("QuoDocumentWindow", "Priority"),
    QT_TRANSLATE_NOOP("QuoDocumentWindow", "Project"),       QT_TRANSLATE_NOOP("QuoDocumentWindow", "Context"),
    QT_TRANSLATE_NOOP("QuoDocumentWindow", "Due Date"),      QT_TRANSLATE_NOOP("QuoDocumentWindow", "Creation Date"),
    QT_TRANSLATE_NOOP("QuoDocumentWindow", "Completion Date"), QT_TRANSLATE_NOOP("QuoDocumentWindow", "Threshold Date"),
    QT_TRANSLATE_NOOP("QuoDocumentWindow", "Alphabetical")};

} // namespace

// Find with the shortcut Ctrl+F and the key "f" keeps its text and gets the tooltip "Ctrl+F, or f
// in the task list". Edit Task without a shortcut and with "u, Return" becomes "Edit Task", a tab
// and "u", with the tooltip "u or Return in the task list".
QuoDocumentWindow::MenuItemLabel QuoDocumentWindow::menuItemLabel(const QString &text, const QKeySequence &shortcut,
                                                                  const QString &singleKey)
{
    // A single key is shown as it is typed (lower case; "X" would read as Shift+X). The
    // shortcut column holds one key only: the real shortcut when there is one (Qt shows it
    // from the action), else the single key after a tab. The single key of an item that has
    // both goes into the tooltip, so "F, Ctrl+F" never reads as a chord.
    // Named keys (Backspace) keep their names, as Qt gives them in the user's language. Of several keys ("u, Return") the column
    // shows the first and the tooltip all of them.
    QStringList keys = singleKey.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    // A single letter stays away from QKeySequence, which writes letters in upper case. A digit
    // such as 3 passes through toLower() unchanged.
    for (QString &k : keys) {
        if (k.size() == 1)
            k = k.toLower();
        else   // in the user's language, as Qt names keys
            k = QKeySequence(k, QKeySequence::PortableText).toString(QKeySequence::NativeText);
    }
    // Without a single key there is nothing to add: Qt draws the real shortcut itself, and the
    // empty tooltip tells addAction() to leave the action's own one alone.
    if (keys.isEmpty())
        return {text, QString()};
    const QString key = keys.first();
    const QString where = tr("%1 in the task list").arg(keys.join(tr(" or ")));
    // Qt menus draw what follows a tab in the shortcut column, so the key lines up with the real
    // shortcuts of the other items.
    if (shortcut.isEmpty())
        return {text + QLatin1Char('\t') + key, where};
    return {text, tr("%1, or %2").arg(shortcut.toString(QKeySequence::NativeText), where)};
}

// The widgets and menus are built before the document is connected, because the signal handlers
// use the table, the labels and the actions. document must not be null, as the body uses it
// unchecked; app may be null, and the code checks it before each use.
QuoDocumentWindow::QuoDocumentWindow(QuoDocument *document, QuoAppController *app, QWidget *parent)
    : QMainWindow(parent), m_document(document), m_app(app)
{
    setObjectName(QStringLiteral("documentWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window owns the document from here on and deletes it as a child. The menu handlers can
    // therefore capture the plain pointer.
    m_document->setParent(this);

    buildWidgets();
    buildMenus();
    buildTaskContextMenu();
    // The font comes before the rows, so the rows are measured once, in it.
    setTaskListFont();
    // Connected before awakeFromNib() applies the stored sort and filter, so changes the document
    // reports during that step already reach this window.
    connectDocument();
    awakeFromNib();
    // The stored choice is applied without writing it back, so a value given
    // on the command line for this run does not become the stored one.
    applyStatusBarVisibility(m_document->settings().boolForKey(QStringLiteral("showStatusBar")));
    updateWindowTitle();
    // Shortcuts work without their menu having been opened, so the enabled states have to be right
    // from the start.
    validateAllMenuItems();

    // The size the user last gave a window, within the screen.
    QSize size(860, 600);
    // The size is stored as width, "x" and height, as closeEvent() writes it: "1000x700" splits
    // into 1000 and 700.
    const QStringList stored =
        m_document->settings().stringForKey(QStringLiteral("documentWindowSize")).split(QLatin1Char('x'));
    // toInt() gives 0 for text that is not a number, so a damaged value fails the same test as a
    // window that is too small. "300x200" and "axb" both leave the size at 860 by 600.
    if (stored.size() == 2 && stored[0].toInt() >= 400 && stored[1].toInt() >= 250)
        size = QSize(stored[0].toInt(), stored[1].toInt());
    // boundedTo() takes the smaller value of each dimension: 1600 by 700 on an available area of
    // 1366 by 728 becomes 1366 by 700. Without a screen the size stays as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);
}

QuoDocumentWindow::~QuoDocumentWindow()
{
    // The children (table, document) outlive this body and may still signal
    // while they are torn down; nothing may reach the members destroyed first.
    m_table->disconnect(this);
    // Disconnecting by receiver also removes the lambdas, because they were connected with this
    // window as their context object.
    m_document->disconnect(this);
    // The undo manager and the array controller are senders of their own, so disconnecting the
    // document does not cover them.
    m_document->undoManager()->disconnect(this);
    m_document->arrayController()->disconnect(this);
    m_searchField->disconnect(this);
    m_textField->disconnect(this);
}

// ----- Widgets -----------------------------------------------------------------------

void QuoDocumentWindow::buildWidgets()
{
    // The column holds the field bar, the save problem bar and the table, from top to bottom. The
    // table alone has a stretch factor and so takes the spare height.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QWidget(central);
    top->setObjectName(QStringLiteral("fieldBar"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 8, 8, 8);
    topLayout->setSpacing(8);

    m_textField = new QLineEdit(top);
    m_textField->setObjectName(QStringLiteral("newTaskField"));
    m_textField->setPlaceholderText(tr("New task, e.g. (A) Call mom +family @phone due:tomorrow"));
    m_textField->setClearButtonEnabled(false);
    m_textField->setAccessibleName(tr("New task"));
    topLayout->addWidget(m_textField, 3);

    m_searchField = new QLineEdit(top);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(tr("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setAccessibleName(tr("Search"));
    QAction *searchIcon = m_searchField->addAction(
        QuoAppIcon::searchIcon(palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    // The buttons inside the field are named after their actions, so a
    // screen reader can say what they are.
    searchIcon->setText(tr("Search"));
    // Qt gives its built-in clear action this internal name, and the action exists once
    // setClearButtonEnabled(true) has run, so the lookup must follow that call. If the name is not
    // found, the button works without the label.
    if (auto *clear = m_searchField->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setText(tr("Clear Search"));
    m_searchField->setMinimumWidth(180);
    // The stretch factors 3 and 1 share the row: of 800 free pixels the new-task field gets about
    // 600 and the search field 200. In a narrow window the search field's minimum of 180 takes
    // precedence.
    topLayout->addWidget(m_searchField, 1);
    layout->addWidget(top);

    m_saveProblemBar = new QFrame(central);
    m_saveProblemBar->setObjectName(QStringLiteral("saveProblemBar"));
    auto *problemLayout = new QHBoxLayout(m_saveProblemBar);
    problemLayout->setContentsMargins(10, 6, 8, 6);
    problemLayout->setSpacing(10);
    m_saveProblemLabel = new QLabel(m_saveProblemBar);
    m_saveProblemLabel->setObjectName(QStringLiteral("saveProblemText"));
    m_saveProblemLabel->setWordWrap(true);
    // Messages can contain paths and system errors, which plain text shows literally.
    m_saveProblemLabel->setTextFormat(Qt::PlainText);
    m_saveProblemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemLayout->addWidget(m_saveProblemLabel, 1);
    m_saveProblemSaveAs = new QPushButton(tr("Save As…"), m_saveProblemBar);
    m_saveProblemSaveAs->setObjectName(QStringLiteral("saveProblemSaveAsButton"));
    // A click on the button leaves the keyboard where it was, in a field or in the table.
    m_saveProblemSaveAs->setFocusPolicy(Qt::NoFocus);
    connect(m_saveProblemSaveAs, &QPushButton::clicked, this, &QuoDocumentWindow::saveAs);
    problemLayout->addWidget(m_saveProblemSaveAs, 0, Qt::AlignVCenter);
    // A hidden widget takes no room in the layout, so the table reaches up to the field bar until
    // showSaveProblem() shows this one.
    m_saveProblemBar->hide();
    layout->addWidget(m_saveProblemBar);

    m_table = new QuoTaskTableView(central);
    m_table->setObjectName(QStringLiteral("taskTable"));
    m_table->setAccessibleName(tr("Tasks"));
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &QuoDocumentWindow::showTaskContextMenu);
    m_table->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_table, 1);
    setCentralWidget(central);

    // Tab goes from the new-task field to the table and back; the search field
    // stays out of the keyboard order except right after moveFocusToSearchBox.
    m_searchField->setFocusPolicy(Qt::ClickFocus);
    setTabOrder(m_textField, m_table);

    // The lists are handed over as a function and not as data, so a later call sees the projects
    // and contexts as they are then. The search field and the table get the same kind of provider.
    QuoFieldEditor::attach(m_textField, [this]() {
        return QuoCompletionLists{m_document->tasklistMetadata().projectsArray(),
                                  m_document->tasklistMetadata().contextsArray()};
    })->setSettings(&m_document->settings());
    QuoFieldEditor::attach(m_searchField, [this]() {
        return QuoCompletionLists{m_document->tasklistMetadata().projectsArray(),
                                  m_document->tasklistMetadata().contextsArray()};
    })->setSettings(&m_document->settings());
    m_table->setCompletionListsProvider([this]() {
        return QuoCompletionLists{m_document->tasklistMetadata().projectsArray(),
                                  m_document->tasklistMetadata().contextsArray()};
    });

    auto *statusTextHolder = new QuoStatusTextHolder(this);
    // The label is a child of the holder and not of the status bar's layout. Adding it to the
    // status bar directly would bring back a new layout pass with each text.
    m_statusBarLabel = new QLabel(statusTextHolder);
    statusTextHolder->hold(m_statusBarLabel);
    m_statusBarLabel->setObjectName(QStringLiteral("statusBarTextField"));
    m_statusBarLabel->setTextFormat(Qt::PlainText);
    m_statusBarLabel->setContentsMargins(6, 0, 6, 0);
    QFont small = m_statusBarLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_statusBarLabel->setFont(small);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(statusTextHolder, 1);
    // The fixed height, together with the holder, keeps the bar's size independent of the text and
    // its font.
    statusBar()->setFixedHeight(22);
    statusBar()->setContentsMargins(0, 0, 0, 0);

    m_searchFocusTimer = new QTimer(this);
    m_searchFocusTimer->setSingleShot(true);
    m_searchFocusTimer->setInterval(500);
    // Ends the half second in which moveFocusToSearchBox() lets the Tab key reach the search
    // field.
    connect(m_searchFocusTimer, &QTimer::timeout, this, &QuoDocumentWindow::makeSearchBoxRefuseFocus);

    connect(m_textField, &QLineEdit::returnPressed, this, &QuoDocumentWindow::addNewTaskFromField);
    connect(m_searchField, &QLineEdit::textChanged, this, &QuoDocumentWindow::searchTextChanged);
    // The table reports its single keys as commands, and performTableCommand() sends them through
    // the matching menu actions.
    connect(m_table, &QuoTaskTableView::commandRequested, this, &QuoDocumentWindow::performTableCommand);
    // Dropped files open as documents, each in its window (or reports why it cannot).
    connect(m_table, &QuoTaskTableView::filesDropped, this, [this](const QStringList &paths) {
        if (!m_app)
            return;
        for (const QString &path : paths)
            m_app->openDocumentReportingFailure(path, this);
    });
    // Starting or ending an edit in a row changes the answer of validateMenuItem() for the Tasks
    // menu, Undo and Redo, so the actions are brought up to date at once.
    connect(m_table, &QuoTaskTableView::editingChanged, this, [this](bool) { validateAllMenuItems(); });
    connect(m_table, &QuoTaskTableView::linkActivated, this, &QuoDocumentWindow::openLink);
    m_textField->installEventFilter(this);
    // Qt calls the filter installed last first, so this window sees a key before filters put on
    // the field earlier. eventFilter() passes on what it does not handle.
    m_searchField->installEventFilter(this);
}

// Registers the menu under its name for menu() and has its items checked whenever it opens. A zero
// tag is not stored, because tagOf() reads a missing property as 0.
QMenu *QuoDocumentWindow::addMenu(const QString &name, const QString &title, int tag)
{
    QMenu *menu = menuBar()->addMenu(title);
    menu->setObjectName(name);
    if (tag)
        menu->setProperty(kTagProperty, tag);
    m_menus.insert(name, menu);
    m_menuList << menu;
    // The items are looked up at the moment of opening, so entries added after this call are
    // checked too.
    connect(menu, &QMenu::aboutToShow, this, [this, menu]() {
        for (QAction *item : menu->actions())
            validateMenuItem(item);
    });
    return menu;
}

// singleKey is for display: it goes into the label or the tooltip and is not registered as a
// shortcut. Typing "n" in a text field therefore stays text, while the same key in the table comes
// in through performTableCommand().
QAction *QuoDocumentWindow::addAction(QMenu *menu, const QString &name, const QString &text,
                                      const QKeySequence &shortcut, const QString &singleKey, int tag,
                                      std::function<void()> handler)
{
    const MenuItemLabel label = menuItemLabel(text, shortcut, singleKey);
    QString shown = label.text;
    QAction *action = menu->addAction(shown);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    if (!label.toolTip.isEmpty()) {
        action->setToolTip(label.toolTip);
        // Qt menus do not show the tooltips of their actions unless this is switched on.
        menu->setToolTipsVisible(true);
    }
    if (tag)
        action->setProperty(kTagProperty, tag);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)]() { handler(); });
    // performTableCommand(), buildTaskContextMenu() and validateAllMenuItems() find the actions
    // through this map. Names must be unique, since a second action with the same name would
    // replace the first here.
    m_actions.insert(name, action);
    return action;
}

// Lets a member function stand in for a handler: the lambda binds it to this window, and the other
// overload does the work.
QAction *QuoDocumentWindow::addAction(QMenu *menu, const QString &name, const QString &text,
                                      const QKeySequence &shortcut, const QString &singleKey, int tag,
                                      void (QuoDocumentWindow::*slot)())
{
    return addAction(menu, name, text, shortcut, singleKey, tag, [this, slot]() { (this->*slot)(); });
}

void QuoDocumentWindow::buildMenus()
{
    QuoDocument *doc = m_document;
    // The handlers call this when a command runs and so read m_app at that moment, not at the time
    // the menus were built. With a null result the command does nothing.
    const auto app = [this]() { return m_app.data(); };

    // File
    QMenu *file = addMenu(QStringLiteral("menuFile"), tr("&File"));
    addAction(file, QStringLiteral("actionNew"), tr("&New"), QKeySequence::New, {}, 0, [app]() {
        if (app())
            app()->newDocument();
    });
    addAction(file, QStringLiteral("actionOpen"), tr("&Open…"), QKeySequence::Open, {}, 0, [this, app]() {
        if (app())
            app()->openDocumentWithDialog(this);
    });
    // Made without addMenu(), so its entries do not go through validateMenuItem() on opening. That
    // check would enable the "No Recent Files" entry, which rebuildRecentMenu() disables.
    QMenu *recent = file->addMenu(tr("Open &Recent"));
    recent->setObjectName(QStringLiteral("menuOpenRecent"));
    m_menus.insert(recent->objectName(), recent);
    connect(recent, &QMenu::aboutToShow, this, &QuoDocumentWindow::rebuildRecentMenu);
    rebuildRecentMenu();
    file->addSeparator();
    addAction(file, QStringLiteral("actionSave"), tr("&Save"), QKeySequence::Save, {}, 0, &QuoDocumentWindow::save);
    addAction(file, QStringLiteral("actionSaveAs"), tr("Save &As…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")), {},
              0, &QuoDocumentWindow::saveAs);
    addAction(file, QStringLiteral("actionReloadFile"), tr("Re&load File"), {}, QStringLiteral("."), 0,
              [doc]() { doc->reloadFile(); });
    addAction(file, QStringLiteral("actionReloadAll"), tr("Reload All"), {}, {}, 0, [app]() {
        if (app())
            app()->reloadAll();
    });
    addAction(file, QStringLiteral("actionHistory"), tr("&History…"), {}, {}, 0, [this, doc]() {
        // The history window is a child of this window, so findChild() finds an existing one, and
        // choosing the item again raises it instead of making a second.
        QuoHistoryWindow *history = findChild<QuoHistoryWindow *>();
        if (!history)
            history = new QuoHistoryWindow(doc, this);
        history->show();
        history->raise();
        history->activateWindow();
    });
    file->addSeparator();
    addAction(file, QStringLiteral("actionClose"), tr("&Close"), QKeySequence::Close, {}, 0, [this]() { close(); });
    addAction(file, QStringLiteral("actionCloseAll"), tr("Close All"), QKeySequence(QStringLiteral("Ctrl+Shift+W")),
              {}, 0, [app]() {
                  if (app())
                      app()->closeAllWindows();
              });
    file->addSeparator();
    QAction *quit = addAction(file, QStringLiteral("actionQuit"), tr("&Quit"), QKeySequence::Quit, {}, 0, [app]() {
        if (app())
            app()->quit();
    });
    // On macOS Qt moves the Quit, Preferences and About items into the application menu. Explicit
    // roles make that independent of the translated texts, from which Qt would otherwise guess.
    quit->setMenuRole(QAction::QuitRole);

    // Edit
    QMenu *edit = addMenu(QStringLiteral("menuEdit"), tr("&Edit"));
    addAction(edit, QStringLiteral("actionUndo"), tr("&Undo"), QKeySequence::Undo, {}, 0, [this, doc]() {
        // A focused text field with something to undo comes first. One without falls through to
        // the document's undo, unless a row is being edited.
        if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()); line && line->isUndoAvailable())
            line->undo();
        else if (!isEditingTask())
            doc->undoManager()->undo();
    });
    addAction(edit, QStringLiteral("actionRedo"), tr("&Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), {}, 0,
              [this, doc]() {
                  if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                      line && line->isRedoAvailable())
                      line->redo();
                  else if (!isEditingTask())
                      doc->undoManager()->redo();
              });
    // setShortcuts() replaces the shortcut given to addAction(), so Ctrl+Shift+Z is listed again.
    // It comes first because the menu shows the first one.
    action(QStringLiteral("actionRedo"))->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    edit->addSeparator();
    addAction(edit, QStringLiteral("actionCut"), tr("Cu&t"), QKeySequence::Cut, {}, 0, &QuoDocumentWindow::cut);
    addAction(edit, QStringLiteral("actionCopy"), tr("&Copy"), QKeySequence::Copy, {}, 0, &QuoDocumentWindow::copy);
    addAction(edit, QStringLiteral("actionPaste"), tr("&Paste"), QKeySequence::Paste, {}, 0,
              &QuoDocumentWindow::paste);
    addAction(edit, QStringLiteral("actionSelectAll"), tr("Select &All"), QKeySequence::SelectAll, {}, 0, [this]() {
        // In a text field the command selects its text; with the focus elsewhere it selects the
        // rows.
        if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            line->selectAll();
        else
            m_table->selectAll();
    });
    edit->addSeparator();
    addAction(edit, QStringLiteral("actionFind"), tr("&Find"), QKeySequence::Find, QStringLiteral("f"), 0,
              &QuoDocumentWindow::moveFocusToSearchBox);
    edit->addSeparator();
    QAction *prefs = addAction(edit, QStringLiteral("actionPreferences"), tr("Pr&eferences…"),
                               QKeySequence(QStringLiteral("Ctrl+,")), {}, 0, [app]() {
                                   if (app())
                                       app()->showPreferences();
                               });
    prefs->setMenuRole(QAction::PreferencesRole);

    // Tasks: disabled while a row is edited in place, except single-task items.
    QMenu *tasks = addMenu(QStringLiteral("menuTasks"), tr("&Tasks"), DisabledWhileEditingMenuTag);
    addAction(tasks, QStringLiteral("actionNewTask"), tr("&New Task"), {}, QStringLiteral("n"), 0,
              &QuoDocumentWindow::moveFocusToNewTaskTextField);
    // The tag makes the item depend on exactly one task being selected, and in validateMenuItem()
    // it takes precedence over the tag of the menu.
    addAction(tasks, QStringLiteral("actionEditTask"), tr("&Edit Task"), {}, QStringLiteral("u, Return"),
              SingleSelectionItemTag, [this, doc]() {
                  // The editor opens when the document agrees; a false result leaves the table as
                  // it is.
                  if (doc->updateSelectedTask())
                      m_table->editSelectedTask();
              });
    addAction(tasks, QStringLiteral("actionCopyTaskToNewTask"), tr("Copy Task to New Task"), {}, QStringLiteral("c"),
              SingleSelectionItemTag, [this, doc]() {
                  // Without a value the new-task field keeps its text and the focus does not move.
                  if (const std::optional<QString> text = doc->copyTaskToNewTask()) {
                      m_textField->setText(*text);
                      m_textField->setFocus();
                  }
              });
    addAction(tasks, QStringLiteral("actionToggleCompletion"), tr("Toggle &Completion"), {}, QStringLiteral("x"), 0,
              [doc]() { doc->toggleTaskCompletion(); });
    addAction(tasks, QStringLiteral("actionDeleteTasks"), tr("&Delete Tasks…"), {}, QStringLiteral("Backspace"), 0,
              &QuoDocumentWindow::deleteSelectedTasks);
    tasks->addSeparator();
    addAction(tasks, QStringLiteral("actionAppendText"), tr("&Append Text…"), {}, QStringLiteral("a"), 0,
              &QuoDocumentWindow::appendText);
    addAction(tasks, QStringLiteral("actionPrependText"), tr("Prepend Text…"), {}, QStringLiteral("i"), 0,
              &QuoDocumentWindow::prependText);
    addAction(tasks, QStringLiteral("actionReplaceText"), tr("&Replace Text…"), {}, QStringLiteral("r"), 0,
              &QuoDocumentWindow::replaceText);
    tasks->addSeparator();
    addAction(tasks, QStringLiteral("actionSetPriority"), tr("&Set Priority…"), {}, QStringLiteral("s"), 0,
              &QuoDocumentWindow::setPriority);
    addAction(tasks, QStringLiteral("actionIncreasePriority"), tr("Increase Priority"),
              QKeySequence(QStringLiteral("Ctrl+Up")), {}, 0, [doc]() { doc->increasePriority(); });
    addAction(tasks, QStringLiteral("actionDecreasePriority"), tr("Decrease Priority"),
              QKeySequence(QStringLiteral("Ctrl+Down")), {}, 0, [doc]() { doc->decreasePriority(); });
    addAction(tasks, QStringLiteral("actionRemovePriority"), tr("Remove Priority"), {}, {}, 0,
              [doc]() { doc->removePriority(); });
    tasks->addSeparator();
    // Like the other items that end in "…", this one asks through a sheet first. The plain
    // increase, decrease and remove items act on the document directly.
    addAction(tasks, QStringLiteral("actionSetDueDate"), tr("Set D&ue Date…"), {}, QStringLiteral("d"), 0,
              &QuoDocumentWindow::setDueDate);
    addAction(tasks, QStringLiteral("actionIncreaseDueDate"), tr("Increase Due Date"),
              QKeySequence(QStringLiteral("Ctrl+Right")), {}, 0, [doc]() { doc->increaseDueDateByOneDay(); });
    addAction(tasks, QStringLiteral("actionDecreaseDueDate"), tr("Decrease Due Date"),
              QKeySequence(QStringLiteral("Ctrl+Left")), {}, 0, [doc]() { doc->decreaseDueDateByOneDay(); });
    addAction(tasks, QStringLiteral("actionRemoveDueDate"), tr("Remove Due Date"), {}, {}, 0,
              [doc]() { doc->removeDueDate(); });
    addAction(tasks, QStringLiteral("actionPostpone"), tr("&Postpone…"), {}, QStringLiteral("p"), 0,
              &QuoDocumentWindow::postpone);
    tasks->addSeparator();
    addAction(tasks, QStringLiteral("actionSetThresholdDate"), tr("Set &Threshold Date…"), {}, QStringLiteral("t"), 0,
              &QuoDocumentWindow::setThresholdDate);
    addAction(tasks, QStringLiteral("actionIncreaseThresholdDate"), tr("Increase Threshold Date"),
              QKeySequence(QStringLiteral("Alt+Right")), {}, 0, [doc]() { doc->increaseThresholdDateByOneDay(); });
    addAction(tasks, QStringLiteral("actionDecreaseThresholdDate"), tr("Decrease Threshold Date"),
              QKeySequence(QStringLiteral("Alt+Left")), {}, 0, [doc]() { doc->decreaseThresholdDateByOneDay(); });
    addAction(tasks, QStringLiteral("actionRemoveThresholdDate"), tr("Remove Threshold Date"), {}, {}, 0,
              [doc]() { doc->removeThresholdDate(); });
    tasks->addSeparator();
    addAction(tasks, QStringLiteral("actionArchiveCompletedTasks"), tr("Archive Completed Tasks"), {}, {}, 0,
              [this, doc]() {
                  // It takes the completed tasks the filter shows: it waits for the arrangement.
                  doc->whenArranged([doc] { doc->archiveCompletedTasks(); });
                  keepKeyboardInTable();
              });

    // Sort: item tags are the sort types.
    QMenu *sort = addMenu(QStringLiteral("menuSort"), tr("&Sort"), SortMenuTag);
    auto *sortGroup = new QActionGroup(this);
    for (const QuoSortType type : QuoSortTypes::all) {
        // One number serves as the object name's suffix, the index into kSortNames and the item's
        // tag. A new sort type needs a name at its own position in that array, or the lookup reads
        // past the end or shows the wrong name.
        const int tag = int(QuoSortTypes::number(type));
        QAction *item = addAction(sort, QStringLiteral("sortType%1").arg(tag), tr(kSortNames[tag]), {}, {}, 0,
                                  [doc, type]() { doc->sortTaskList(type); });
        // Written directly because addAction() skips a tag of 0, which is a real sort type here.
        item->setProperty(kTagProperty, tag);
        item->setCheckable(true);
        // An action group is exclusive by default, so checking one sort type unchecks the one
        // before.
        sortGroup->addAction(item);
    }

    // Filter: item tags are the preset numbers.
    QMenu *filter = addMenu(QStringLiteral("menuFilter"), tr("F&ilter"), FilterMenuTag);
    auto *filterGroup = new QActionGroup(this);
    for (int preset = 0; preset < 10; ++preset) {
        const QString text = preset == 0 ? tr("No Filter") : tr("Filter Preset %1").arg(preset);
        // performTableCommand() builds the names filterPreset0 to filterPreset9 again from the
        // key, so the two formats must stay the same.
        QAction *item = addAction(filter, QStringLiteral("filterPreset%1").arg(preset), text, {},
                                  QString::number(preset), 0,
                                  [doc, preset]() { doc->changeActiveFilterPredicateToPreset(quint64(preset)); });
        item->setProperty(kTagProperty, preset);
        item->setCheckable(true);
        filterGroup->addAction(item);
        if (preset == 0)
            filter->addSeparator();
    }
    filter->addSeparator();
    // The empty table of a preset without rules points here.
    addAction(filter, QStringLiteral("actionEditFilters"), tr("Edit Filters…"), {}, {}, 0, [app]() {
        if (app())
            app()->showFilters();
    });

    // View
    QMenu *view = addMenu(QStringLiteral("menuView"), tr("&View"));
    // The text is a starting value: applyStatusBarVisibility() has the item validated, which
    // chooses between Hide and Show.
    addAction(view, QStringLiteral("actionToggleStatusBar"), tr("Hide Status Bar"), {}, {}, StatusBarItemTag,
              &QuoDocumentWindow::toggleStatusBarVisability);
    addAction(view, QStringLiteral("actionShowTasklistMetadata"), tr("Task List &Info…"),
              QKeySequence(QStringLiteral("Ctrl+I")), {}, 0, &QuoDocumentWindow::showTasklistMetadata);
    addAction(view, QStringLiteral("actionShowStatistics"), tr("&Statistics"), {}, {}, 0,
              [this, doc]() { QuoStatisticsWindow::showFor(this, doc); });
    view->addSeparator();
    addAction(view, QStringLiteral("actionRefreshAll"), tr("&Refresh All Windows"), QKeySequence::Refresh, {}, 0,
              [app]() {
                  if (app())
                      app()->visualRefreshAll();
              });

    // Window
    QMenu *window = addMenu(QStringLiteral("menuWindow"), tr("&Window"));
    addAction(window, QStringLiteral("actionFilters"), tr("&Filters…"), QKeySequence(QStringLiteral("Ctrl+Shift+F")),
              {}, 0, [app]() {
                  if (app())
                      app()->showFilters();
              });
    addAction(window, QStringLiteral("actionMinimize"), tr("&Minimize"), QKeySequence(QStringLiteral("Ctrl+M")), {}, 0,
              [this]() { showMinimized(); });
    window->addSeparator();
    // The open document windows, to switch between them; rebuilt each time the menu opens.
    connect(window, &QMenu::aboutToShow, this, [this, window]() {
        // actions() returns a copy of the list, so entries can be taken out during the loop. The
        // property marks the entries made below and spares Filters, Minimize and the separator.
        for (QAction *item : window->actions()) {
            if (item->property("quoWindowItem").toBool()) {
                window->removeAction(item);
                item->deleteLater();
            }
        }
        if (!m_app)
            return;
        for (QuoDocumentWindow *other : m_app->documentWindows()) {
            QAction *item = window->addAction(other->displayName());
            item->setProperty("quoWindowItem", true);
            item->setCheckable(true);
            item->setChecked(other == this);
            item->setToolTip(other->document()->filePath());
            // The window behind an entry may be gone by the time the entry is chosen, and the
            // guarded pointer is null then.
            QPointer<QuoDocumentWindow> target = other;
            connect(item, &QAction::triggered, this, [target]() {
                if (!target)
                    return;
                // A minimized window has to be shown again before raise() and activateWindow() can
                // bring it to the user.
                target->showNormal();
                target->raise();
                target->activateWindow();
            });
        }
    });

    // Help
    QMenu *help = addMenu(QStringLiteral("menuHelp"), tr("&Help"));
    addAction(help, QStringLiteral("actionHomePage"), tr("Quo &Home Page"), {}, {}, 0, [app]() {
        if (app())
            app()->openWebSite();
    });
    addAction(help, QStringLiteral("actionGuide"), tr("Quo User &Guide"), QKeySequence::HelpContents, {}, 0,
              [app]() {
                  if (app())
                      app()->openGuideWebSite();
              });
    addAction(help, QStringLiteral("actionTips"), tr("todo.txt Format &Tips"), {}, {}, 0, [app]() {
        if (app())
            app()->openTipsWebSite();
    });
    help->addSeparator();
    QAction *about = addAction(help, QStringLiteral("actionAbout"), tr("&About Quo"), {}, {}, 0, [this]() {
        auto *box = new QuoAboutBox(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
        QuoRunDialogHook(box);
    });
    about->setMenuRole(QAction::AboutRole);
}

// Has to run after buildMenus(), because action() finds the shared items by name. Their parent
// stays the menu that created them, so validateMenuItem() treats them here by the rules of that
// menu.
void QuoDocumentWindow::buildTaskContextMenu()
{
    // The rows' own menu shares the Tasks and Edit menus' actions: the same
    // names, keys and enabled states.
    m_taskContextMenu = new QMenu(this);
    m_taskContextMenu->setObjectName(QStringLiteral("menuTaskContext"));
    // The menu is registered without the opening check that addMenu() connects;
    // showTaskContextMenu() validates the actions before it opens the menu.
    m_menus.insert(m_taskContextMenu->objectName(), m_taskContextMenu);
    // This action is not in m_actions, so validateAllMenuItems() does not touch it.
    // showTaskContextMenu() sets its link and its visibility.
    m_openLinkAction = m_taskContextMenu->addAction(tr("Open Link"));
    m_openLinkAction->setObjectName(QStringLiteral("actionOpenLink"));
    connect(m_openLinkAction, &QAction::triggered, this,
            [this] { openLink(m_openLinkAction->data().toUrl()); });
    m_openLinkSeparator = m_taskContextMenu->addSeparator();
    // Each row is one group of the menu, filled up with nullptr to four names.
    const char *groups[][4] = {
        {"actionEditTask", "actionToggleCompletion", nullptr, nullptr},
        {"actionSetPriority", "actionIncreasePriority", "actionDecreasePriority", "actionRemovePriority"},
        {"actionSetDueDate", "actionPostpone", "actionRemoveDueDate", nullptr},
        {"actionCopy", "actionCopyTaskToNewTask", nullptr, nullptr},
        {"actionDeleteTasks", nullptr, nullptr, nullptr},
    };
    for (const auto &group : groups) {
        // Before the first group the last entry is the link separator, so no second one is added.
        // Before the second group it is Toggle Completion, and a separator goes in.
        if (m_taskContextMenu->actions().constLast() != m_openLinkSeparator)
            m_taskContextMenu->addSeparator();
        for (const char *name : group) {
            // Skips the nullptr fillers and names without a registered action.
            if (QAction *item = name ? action(QString::fromLatin1(name)) : nullptr)
                m_taskContextMenu->addAction(item);
        }
    }
}

// The position is in the coordinates of the table's viewport, as scroll areas report it. indexAt()
// expects these, and the popup position is mapped from the viewport for the same reason.
void QuoDocumentWindow::showTaskContextMenu(const QPoint &position)
{
    // A click on a row outside the selection selects that row first, as
    // file managers do; on a selected row the selection stays.
    const QModelIndex index = m_table->indexAt(position);
    // Below the last row there is no task to act on, so no menu opens.
    if (!index.isValid())
        return;
    if (!m_table->selectionModel()->isRowSelected(index.row(), QModelIndex()))
        m_table->selectRow(index.row());
    m_table->setFocus(Qt::MouseFocusReason);
    // Comes after the selection is settled, since the enabled states depend on it: with three rows
    // selected Edit Task is disabled, with one it is enabled.
    validateAllMenuItems();
    // The link under the pointer, else the row's first one.
    QUrl link = m_table->linkAt(position);
    if (!link.isValid()) {
        if (const QuoTaskPtr task = m_table->taskModel()->taskAt(index.row())) {
            // The positions of the links refer to the raw text, so the same text has to be passed
            // to QuoTaskLinks::url().
            const QList<QuoTaskLink> links = QuoTaskLinks::find(task->rawText());
            if (!links.isEmpty())
                link = QuoTaskLinks::url(task->rawText(), links.first());
        }
    }
    // The action carries the link to its triggered handler, which reads it back from data(). It is
    // set anew for each popup, so a link from an earlier row cannot be opened by mistake.
    m_openLinkAction->setData(link);
    m_openLinkAction->setVisible(link.isValid());
    m_openLinkAction->setToolTip(link.toDisplayString());
    // The separator is hidden with the action, otherwise the menu would begin with a stray line.
    m_openLinkSeparator->setVisible(link.isValid());
    // popup() returns at once; the chosen action arrives later through its own signal.
    m_taskContextMenu->popup(m_table->viewport()->mapToGlobal(position));
}

void QuoDocumentWindow::openLink(const QUrl &url)
{
    if (!url.isValid())
        return;
    // Without a controller the link goes to the static opener directly, so links also work in a
    // window that was created without one.
    if (m_app)
        m_app->launchURL(url);
    else
        QuoAppController::urlOpener()(url);
}

void QuoDocumentWindow::rebuildRecentMenu()
{
    QMenu *recent = m_menus.value(QStringLiteral("menuOpenRecent"));
    if (!recent)
        return;
    // clear() also deletes the actions the menu owns, and their connections with them, so repeated
    // openings do not pile up entries.
    recent->clear();
    // Without a controller the list is empty and the menu shows the disabled placeholder.
    const QStringList paths = m_app ? m_app->recentFiles() : QStringList();
    for (const QString &path : paths) {
        QAction *item = recent->addAction(QFileInfo(path).fileName() + QStringLiteral("  —  ") +
                                          QFileInfo(path).absolutePath());
        item->setData(path);
        // The path is captured by value, because the loop variable is gone when the entry is
        // chosen.
        connect(item, &QAction::triggered, this, [this, path]() {
            if (m_app)
                m_app->openRecentFile(path, this);
        });
    }
    if (paths.isEmpty()) {
        recent->addAction(tr("No Recent Files"))->setEnabled(false);
    } else {
        recent->addSeparator();
        recent->addAction(tr("Clear Menu"), this, [this]() {
            if (m_app)
                m_app->clearRecentFiles();
        });
    }
}

// ----- Document ----------------------------------------------------------------------

void QuoDocumentWindow::connectDocument()
{
    QuoDocument *doc = m_document;
    m_table->setParentDocument(doc);

    // A new task that is shown (and selected) takes the keyboard when the setting says so.
    connect(doc, &QuoDocument::newTaskAdded, this, [this](bool shown) {
        // A task that the current filter hides leaves the keyboard in the field. The setting is
        // read with each new task, so a change takes effect without reopening the window.
        if (!shown || !m_document->settings().boolForKey(QStringLiteral("moveToTaskListAfterTaskCreation")))
            return;
        m_table->setFocus(Qt::TabFocusReason);
        // value(0) gives an invalid index when nothing is selected, and the scrolling is skipped
        // then.
        const QModelIndex current = m_table->selectionModel()->selectedRows().value(0);
        if (current.isValid())
            m_table->scrollTo(current);
    });
    connect(doc, &QuoDocument::alertRequested, this,
            [this](const QString &message, const QString &informativeText, const QString &buttonTitle) {
                QuoAlertSheet::show(this, message, informativeText, buttonTitle);
            });
    // Failures and warnings share one bar. The second argument of showSaveProblem() chooses the
    // colours, decides whether Save As is offered, and tells the saved handler below how to treat
    // the bar.
    connect(doc, &QuoDocument::saveFailed, this, [this](const QString &message) { showSaveProblem(message, false); });
    connect(doc, &QuoDocument::saveWarning, this, [this](const QString &message) { showSaveProblem(message, true); });
    connect(doc, &QuoDocument::historyProblem, this, [this](const QString &message) { showSaveProblem(message, true); });
    // The file's last save had been interrupted and was finished when it was opened.
    if (!doc->recoveryNotice().isEmpty())
        showSaveProblem(doc->recoveryNotice(), true);
    connect(doc, &QuoDocument::saved, this, [this]() {
        // A warning about a save in place stays until the next save; a failure ends here.
        if (!m_saveProblemIsWarning)
            hideSaveProblem();
        // Reset after the check, so a warning outlives one save: the first saved() finds true,
        // keeps the bar and clears the flag, and the next one finds false and hides the bar.
        m_saveProblemIsWarning = false;
        updateWindowTitle();
    });
    connect(doc, &QuoDocument::documentEditedChanged, this, [this](bool) { updateWindowTitle(); });
    // Whatever one action changes, the menus are validated and the status bar is set once,
    // when it has ended; a change outside an action (a click on a row) is followed at once.
    connect(doc, &QuoDocument::statusBarTextChanged, this, [this](const QString &) { requestStatusBarUpdate(); });
    connect(doc, &QuoDocument::taskListChanged, this, [this]() { requestMenuValidation(); });
    connect(doc, &QuoDocument::fileReloaded, this, [this]() {
        requestStatusBarUpdate();
        requestMenuValidation();
    });
    connect(doc->undoManager(), &QuoUndoManager::stacksChanged, this, [this]() { requestMenuValidation(); });
    connect(doc->arrayController(), &QuoArrayController::selectionChanged, this, [this]() {
        requestMenuValidation();
    });
    // std::exchange() clears each flag before its update runs, so a request made during the update
    // is kept for later and not wiped out. Without a pending request nothing is done.
    connect(doc, &QuoDocument::actionFinished, this, [this]() {
        if (std::exchange(m_statusBarUpdatePending, false))
            updateStatusBarText();
        if (std::exchange(m_menuValidationPending, false))
            validateAllMenuItems();
    });
}

// During an action this just sets a flag, which the actionFinished handler picks up. An action
// that changes the tasks, the undo stacks and the selection thus costs one validation instead of
// three.
void QuoDocumentWindow::requestMenuValidation()
{
    if (m_document->isInAction())
        m_menuValidationPending = true;
    else
        validateAllMenuItems();
}

// The same deferral as for the menus, with a flag of its own, so a change of the text alone does
// not validate the menus.
void QuoDocumentWindow::requestStatusBarUpdate()
{
    if (m_document->isInAction())
        m_statusBarUpdatePending = true;
    else
        updateStatusBarText();
}

void QuoDocumentWindow::visualRefresh()
{
    // The font is read from the settings again before the refresh, so the rows are redone in the
    // new one.
    setTaskListFont();
    m_document->visualRefreshOnly();
}

void QuoDocumentWindow::awakeFromNib()
{
    // The stored sort type and the stored preset as the filter, then the
    // observations of the selection, the search and the settings.
    m_document->applyStoredListViewSettings();
    m_document->startObservingListViews();
    setTaskListFont();
    setTableWidthToWidthOfContents();
    updateStatusBarText();
}

void QuoDocumentWindow::setTaskListFont()
{
    QuoSettings &defaults = m_document->settings();
    m_usingUserFont = defaults.boolForKey(QStringLiteral("useUserFont"));
    // The application's font is the base, and the stored one replaces just the parts it defines.
    QFont font = QApplication::font();
    if (m_usingUserFont) {
        // If the setting is on but no font is stored, the application's font is used and
        // setTaskFont() is still told that a user font is in use.
        if (const std::optional<QuoUserFont> stored = defaults.userFont()) {
            if (!stored->family.isEmpty())
                font.setFamily(stored->family);
            // A size of zero or less counts as not set: a stored family with size 0 over a 10
            // point application font gives that family at 10 points.
            if (stored->pointSize > 0)
                font.setPointSizeF(stored->pointSize);
        }
    }
    m_userFont = font;
    m_table->setTaskFont(font, m_usingUserFont);
}

void QuoDocumentWindow::setTableWidthToWidthOfContents()
{
    m_table->setTableWidthToWidthOfContents();
}

void QuoDocumentWindow::updateWindowTitle()
{
    // Qt replaces [*] with an asterisk while the window is marked as modified and with nothing
    // otherwise. The two-argument arg() fills both places in one pass, so a "%2" inside a file
    // name stays as it is.
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(displayName(), QuoGuiVersion::applicationName()));
    setWindowFilePath(m_document->filePath());
    setWindowModified(m_document->isDocumentEdited());
}

QString QuoDocumentWindow::displayName() const
{
    // Without a path, numbers from 2 up are added to the name: if fileName() gives "Untitled",
    // number 3 shows "Untitled 3" and number 1 plain "Untitled". Once a path is set, the number is
    // ignored.
    if (m_document->filePath().isEmpty() && m_untitledNumber > 1)
        return tr("%1 %2").arg(m_document->fileName()).arg(m_untitledNumber);
    return m_document->fileName();
}

void QuoDocumentWindow::setUntitledNumber(int number)
{
    m_untitledNumber = number;
    // displayName() depends on the number, so the title has to be built again.
    updateWindowTitle();
}

void QuoDocumentWindow::updateStatusBarText()
{
    m_statusBarLabel->setText(m_document->statusBarText());
    emit statusBarUpdated();
}

// ----- Save problems ----------------------------------------------------------------

void QuoDocumentWindow::showSaveProblem(const QString &message, bool isWarning)
{
    // The bar holds one message at a time, and a newer one replaces both the text and this flag.
    m_saveProblemIsWarning = isWarning;
    m_saveProblemLabel->setText(message);
    // The style is set on the bar and reaches the label through its object name, so the names
    // given in buildWidgets() must match these selectors.
    m_saveProblemBar->setStyleSheet(
        isWarning ? QStringLiteral("#saveProblemBar { background: #fff4ce; border-bottom: 1px solid #e8d27c; }"
                                   "#saveProblemText { color: #5c4400; }")
                  : QStringLiteral("#saveProblemBar { background: #fde7e9; border-bottom: 1px solid #f1b4b9; }"
                                   "#saveProblemText { color: #8a1c1c; }"));
    // A failed save can be taken elsewhere; a warning needs no action.
    m_saveProblemSaveAs->setVisible(!isWarning);
    m_saveProblemBar->show();
}

void QuoDocumentWindow::hideSaveProblem()
{
    m_saveProblemBar->hide();
    m_saveProblemLabel->clear();
}

QString QuoDocumentWindow::saveProblemText() const
{
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the window is not on screen, and the message would seem to be missing.
    return m_saveProblemBar->isHidden() ? QString() : m_saveProblemLabel->text();
}

// ----- Status bar -------------------------------------------------------------------

bool QuoDocumentWindow::statusBarVisable() const
{
    // The stored flag is used because the widget's isVisible() is false while the window itself is
    // not shown.
    return m_statusBarVisible;
}

void QuoDocumentWindow::applyStatusBarVisibility(bool visible)
{
    // Set before validateMenuItem() runs, because that reads the flag to choose between Hide and
    // Show.
    m_statusBarVisible = visible;
    statusBar()->setVisible(visible);
    m_statusBarLabel->setVisible(visible);
    if (QAction *item = action(QStringLiteral("actionToggleStatusBar")))
        validateMenuItem(item);
}

void QuoDocumentWindow::setStatusBarVisable(bool visible)
{
    applyStatusBarVisibility(visible);
    // This is the path for a choice made by the user; the constructor calls
    // applyStatusBarVisibility() directly and so leaves the setting untouched.
    m_document->settings().setBool(visible, QStringLiteral("showStatusBar"));
}

void QuoDocumentWindow::toggleStatusBarVisability()
{
    setStatusBarVisable(!statusBarVisable());
}

// ----- Focus ------------------------------------------------------------------------

void QuoDocumentWindow::moveFocusToSearchBox()
{
    // StrongFocus accepts Tab as well as a click, and so puts the field into the keyboard order
    // while the timer runs.
    m_searchField->setFocusPolicy(Qt::StrongFocus);
    m_searchField->setFocus(Qt::ShortcutFocusReason);
    // The old search is selected, so typing replaces it.
    m_searchField->selectAll();
    // start() begins the interval anew when the timer is already running: a second call after 300
    // ms moves the end to 800 ms after the first.
    m_searchFocusTimer->start();
}

void QuoDocumentWindow::makeSearchBoxRefuseFocus()
{
    // Changing the policy does not take the focus away, so a user who is typing in the field can
    // go on.
    m_searchField->setFocusPolicy(Qt::ClickFocus);
}

bool QuoDocumentWindow::searchBoxAcceptsKeyboardFocus() const
{
    // StrongFocus contains the TabFocus bit and ClickFocus does not, so the result is true between
    // moveFocusToSearchBox() and the end of the timer.
    return m_searchField->focusPolicy() & Qt::TabFocus;
}

void QuoDocumentWindow::moveFocusToNewTaskTextField()
{
    m_textField->setFocus(Qt::ShortcutFocusReason);
}

void QuoDocumentWindow::searchTextChanged(const QString &text)
{
    // textChanged also fires when the clear button empties the field, so the document hears of the
    // end of a search in the same way as of each keystroke.
    m_document->setSearchText(text);
}

void QuoDocumentWindow::addNewTaskFromField()
{
    const QString text = m_textField->text();
    if (text.isEmpty())
        return;
    // The field is emptied before the document may move the focus to the table.
    m_textField->clear();
    // If the document refuses the task, the typed text goes back into the field and is not lost.
    if (!m_document->addNewTask(text))
        m_textField->setText(text);
}

bool QuoDocumentWindow::eventFilter(QObject *object, QEvent *event)
{
    // Escape in the search field hands the keyboard back to the table, as
    // desktop search boxes do once their text is cleared.
    if (object == m_searchField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // With text in the field the key goes on to the field's other handling. Returning true
        // below stops the event, so the line edit does not see this Escape.
        if (key->key() == Qt::Key_Escape && m_searchField->text().isEmpty()) {
            m_table->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QMainWindow::eventFilter(object, event);
}

// ----- Clipboard --------------------------------------------------------------------

void QuoDocumentWindow::copy()
{
    // The window check leaves out a text field that has the focus in another window, such as a
    // dialog; the command then works on the rows.
    if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()); line && line->window() == this) {
        line->copy();
        return;
    }
    QStringList lines;
    const QList<QuoTaskPtr> &arranged = m_document->arrayController()->arrangedObjects();
    // The indexes refer to the arranged list, that is, to the rows as shown. The range check skips
    // an index that does not fit the current arrangement.
    for (qsizetype row : m_document->arrayController()->selectionIndexes()) {
        if (row >= 0 && row < arranged.size())
            lines << arranged.at(row)->rawText();
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Each task is one line in its raw text, the form in which paste() hands text back to the
    // document.
    clipboard->setText(lines.join(QLatin1Char('\n')));
}

void QuoDocumentWindow::cut()
{
    if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()); line && line->window() == this) {
        line->cut();
        return;
    }
    QList<QuoTask> copies;
    // The tasks are copied by value before the removal, so the list does not depend on the shared
    // objects or on the selection, which changes with it.
    for (const QuoTaskPtr &task : m_document->arrayController()->selectedObjects())
        copies << QuoTask(*task);
    QuoUndoManager *undo = m_document->undoManager();
    // The group makes the cut one undo step; it has to be closed by endUndoGrouping() on the way
    // out.
    undo->beginUndoGrouping();
    // Has to come before the removal, since it reads the current selection. The test for a text
    // field has already failed here, so copy() takes the rows as well.
    copy();
    // Removing records "add the tasks back" as its inverse, which is the undo
    // of the cut; it refreshes and saves.
    m_document->removeTasks(copies);
    // The name is given while the group is open, and validateMenuItem() adds the undo manager's
    // action name to the Undo text.
    undo->setActionName(QStringLiteral("Cut"));
    undo->endUndoGrouping();
}

void QuoDocumentWindow::paste()
{
    if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget()); line && line->window() == this) {
        line->paste();
        return;
    }
    // The whole text is passed on unsplit; turning it into tasks is left to the document.
    m_document->addNewTasksFromClipboard(QGuiApplication::clipboard()->text());
}

// ----- Menu validation --------------------------------------------------------------

bool QuoDocumentWindow::isEditingTask() const
{
    return m_table->isEditingTask();
}

int QuoDocumentWindow::selectedTaskCount() const
{
    return int(m_document->arrayController()->selectionIndexes().size());
}

bool QuoDocumentWindow::validateMenuItem(QAction *item)
{
    // Null and separators are answered with false and left alone, so callers can loop over
    // menu->actions() without a check of their own.
    if (!item || item->isSeparator())
        return false;
    // The parent is the menu that created the action. An item shown in the context menu is
    // therefore still judged as a member of Tasks or Edit.
    const int menuTag = tagOf(item->parent() ? qobject_cast<QMenu *>(item->parent()) : nullptr);
    const int itemTag = tagOf(item);
    if (menuTag == SortMenuTag)
        item->setChecked(QuoSortTypes::fromIndex(itemTag) == m_document->activeSortType());
    if (menuTag == FilterMenuTag)
        item->setChecked(itemTag >= 0 && quint64(itemTag) == m_document->activeFilterPredicateNumber());
    if (itemTag == StatusBarItemTag)
        item->setText(statusBarVisable() ? tr("Hide Status Bar") : tr("Show Status Bar"));

    bool enabled = true;
    // Tested before the menu's tag, so Edit Task follows the selection even while a row is being
    // edited: one selected task enables it, none or three disable it.
    if (itemTag == SingleSelectionItemTag) {
        enabled = selectedTaskCount() == 1;
    } else if (menuTag == DisabledWhileEditingMenuTag) {
        enabled = !isEditingTask();
    } else {
        // The standard validation of document commands.
        const QString name = item->objectName();
        QuoUndoManager *undo = m_document->undoManager();
        if (name == QLatin1String("actionUndo")) {
            enabled = undo->canUndo() && !isEditingTask();
            // The plain text is set again when the item is disabled or has no action name,
            // otherwise the name of an earlier action would remain in the menu.
            item->setText(enabled && !undo->undoActionName().isEmpty() ? tr("&Undo %1").arg(undo->undoActionName())
                                                                        : tr("&Undo"));
        } else if (name == QLatin1String("actionRedo")) {
            enabled = undo->canRedo() && !isEditingTask();
            item->setText(enabled && !undo->redoActionName().isEmpty() ? tr("&Redo %1").arg(undo->redoActionName())
                                                                        : tr("&Redo"));
        } else if (name == QLatin1String("actionReloadFile")) {
            // A list that has no file yet has nothing to read again.
            enabled = !m_document->filePath().isEmpty();
        }
    }
    // The clipboard items also serve the text fields, so they stay enabled.
    item->setEnabled(enabled);
    // The result lets performTableCommand() refresh the state and act on it in one step.
    return enabled;
}

void QuoDocumentWindow::validateAllMenuItems()
{
    // as_const() keeps the range-for from detaching, and so copying, Qt's implicitly shared
    // container. Entries of the recent files and the window list are not in the map and are not
    // visited.
    for (QAction *item : std::as_const(m_actions))
        validateMenuItem(item);
    emit menusValidated();
}

QAction *QuoDocumentWindow::action(const QString &objectName) const
{
    // An unknown name gives a null pointer, so callers have to check the result.
    return m_actions.value(objectName);
}

QMenu *QuoDocumentWindow::menu(const QString &objectName) const
{
    return m_menus.value(objectName);
}

// ----- Commands ---------------------------------------------------------------------

void QuoDocumentWindow::performTableCommand(QuoTableCommand command)
{
    // Keys lead to the names of menu actions and not to methods, so a key follows the same enabled
    // state and runs the same handler as the menu item. A new command needs an entry here, or it
    // does nothing.
    static const QHash<int, QString> names = {
        {int(QuoTableCommand::NewTask), QStringLiteral("actionNewTask")},
        {int(QuoTableCommand::EditTask), QStringLiteral("actionEditTask")},
        {int(QuoTableCommand::ToggleCompletion), QStringLiteral("actionToggleCompletion")},
        {int(QuoTableCommand::DeleteTasks), QStringLiteral("actionDeleteTasks")},
        {int(QuoTableCommand::SetDueDate), QStringLiteral("actionSetDueDate")},
        {int(QuoTableCommand::SetThresholdDate), QStringLiteral("actionSetThresholdDate")},
        {int(QuoTableCommand::Postpone), QStringLiteral("actionPostpone")},
        {int(QuoTableCommand::SetPriority), QStringLiteral("actionSetPriority")},
        {int(QuoTableCommand::Append), QStringLiteral("actionAppendText")},
        {int(QuoTableCommand::Prepend), QStringLiteral("actionPrependText")},
        {int(QuoTableCommand::Replace), QStringLiteral("actionReplaceText")},
        {int(QuoTableCommand::CopyToNewTask), QStringLiteral("actionCopyTaskToNewTask")},
        {int(QuoTableCommand::Find), QStringLiteral("actionFind")},
        {int(QuoTableCommand::Reload), QStringLiteral("actionReloadFile")},
        {int(QuoTableCommand::IncreasePriority), QStringLiteral("actionIncreasePriority")},
        {int(QuoTableCommand::DecreasePriority), QStringLiteral("actionDecreasePriority")},
        {int(QuoTableCommand::IncreaseDueDate), QStringLiteral("actionIncreaseDueDate")},
        {int(QuoTableCommand::DecreaseDueDate), QStringLiteral("actionDecreaseDueDate")},
        {int(QuoTableCommand::IncreaseThresholdDate), QStringLiteral("actionIncreaseThresholdDate")},
        {int(QuoTableCommand::DecreaseThresholdDate), QStringLiteral("actionDecreaseThresholdDate")},
        {int(QuoTableCommand::Copy), QStringLiteral("actionCopy")},
    };
    QString name = names.value(int(command));
    // The presets are not in the map and are worked out from their distance to Preset0, so the ten
    // enumerators must stay consecutive: Preset3 lies 3 above Preset0 and gives "filterPreset3".
    if (name.isEmpty() && int(command) >= int(QuoTableCommand::Preset0) &&
        int(command) <= int(QuoTableCommand::Preset9))
        name = QStringLiteral("filterPreset%1").arg(int(command) - int(QuoTableCommand::Preset0));
    QAction *item = action(name);
    // The state is computed anew just before the trigger, since it may be out of date. For a
    // command without an action, item is null and nothing happens.
    if (item && validateMenuItem(item))
        item->trigger();
}

void QuoDocumentWindow::deleteSelectedTasks()
{
    // The deletion runs in the callback, when the user has answered. The guarded pointer is
    // checked there because the document may be gone by then.
    QuoPromptSheet::askForConfirmation(this, tr("Delete"),
                                       tr("Are you sure you want to delete all selected tasks?"),
                                       [this, doc = QPointer<QuoDocument>(m_document)]() {
                                           if (!doc)
                                               return;
                                           doc->deleteSelectedTasks();
                                           // Called after the deletion, because it scrolls to the
                                           // task the document has selected in its place.
                                           keepKeyboardInTable();
                                       });
}

void QuoDocumentWindow::keepKeyboardInTable()
{
    // The document selected the task after the removed ones; the keyboard goes on from
    // there. Once the sheet has closed (without a window manager X leaves the focus on the
    // root window then), the window and its table take the keyboard back.
    m_table->setFocus(Qt::OtherFocusReason);
    // A zero timer fires once control is back in the event loop, after the handlers now running.
    // With this window as context it is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [this] {
        // The window may have been closed in the meantime, and it should not ask for the focus
        // then.
        if (!isVisible())
            return;
        activateWindow();
        m_table->setFocus(Qt::OtherFocusReason);
        const QModelIndex current = m_table->selectionModel()->selectedRows().value(0);
        if (current.isValid())
            m_table->scrollTo(current);
    });
}

void QuoDocumentWindow::appendText()
{
    // Just the text is handed on; the document works out which tasks it applies to when the
    // callback runs.
    QuoPromptSheet::askForText(this, tr("Append Text"), tr("Text to append to each selected task:"),
                               [doc = QPointer<QuoDocument>(m_document)](const QString &text) {
                                   if (doc)
                                       doc->appendText(text);
                               });
}

void QuoDocumentWindow::prependText()
{
    QuoPromptSheet::askForText(this, tr("Prepend Text"),
                               tr("Text to prepend to each selected task:"),
                               [doc = QPointer<QuoDocument>(m_document)](const QString &text) {
                                   if (doc)
                                       doc->prependText(text);
                               });
}

void QuoDocumentWindow::replaceText()
{
    // The callback gets both texts from one sheet, in the order find, then replacement.
    QuoPromptSheet::askForFindAndReplace(
        this, tr("Replace Text"), tr("Text to find and replace in each selected task:"),
        [doc = QPointer<QuoDocument>(m_document)](const QString &find, const QString &replacement) {
            if (doc)
                doc->replaceText(find, replacement);
        });
}

void QuoDocumentWindow::setPriority()
{
    // The typed text goes to the document as it is; this window does not check it.
    QuoPromptSheet::askForText(this, tr("Set Priority"), tr("Priority:"),
                               [doc = QPointer<QuoDocument>(m_document)](const QString &text) {
                                   if (doc)
                                       doc->setPriority(text);
                               });
}

void QuoDocumentWindow::setDueDate()
{
    // today() is evaluated with each call, so a window left open past midnight passes the new day
    // to the sheet.
    QuoPromptSheet::askForDate(this, tr("Due date"), tr("Set the due date:"),
                               QuoDateUtility::today(), [doc = QPointer<QuoDocument>(m_document)](const QDate &date) {
                                   if (doc)
                                       doc->setDueDate(date);
                               });
}

void QuoDocumentWindow::setThresholdDate()
{
    QuoPromptSheet::askForDate(this, tr("Threshold Date"), tr("Set the threshold date:"),
                               QuoDateUtility::today(), [doc = QPointer<QuoDocument>(m_document)](const QDate &date) {
                                   if (doc)
                                       doc->setThresholdDate(date);
                               });
}

void QuoDocumentWindow::postpone()
{
    // The number of days is asked for as text: an entry of 3 reaches the document as the string
    // "3".
    QuoPromptSheet::askForText(this, tr("Postpone"), tr("Days to postpone task:"),
                               [doc = QPointer<QuoDocument>(m_document)](const QString &text) {
                                   if (doc)
                                       doc->postpone(text);
                               });
}

// ----- Metadata sheet ---------------------------------------------------------------

void QuoDocumentWindow::showTasklistMetadata()
{
    // The metadata is worked out anew first, so the sheet shows the list as it is now.
    m_document->updateTaskListMetadata();
    // An open sheet is reused and just gets the new data. hideTasklistMetadata() clears the
    // pointer, so the next call after that makes a new one.
    if (!m_metadataSheet) {
        m_metadataSheet = new QuoTasklistMetadataSheet(this);
        connect(m_metadataSheet, &QuoTasklistMetadataSheet::closeRequested, this,
                &QuoDocumentWindow::hideTasklistMetadata);
    }
    m_metadataSheet->showMetadata(m_document->tasklistMetadata(), m_document->filteredTasklistMetadata());
    QuoRunDialogHook(m_metadataSheet);
}

void QuoDocumentWindow::hideTasklistMetadata()
{
    if (!m_metadataSheet)
        return;
    QuoTasklistMetadataSheet *sheet = m_metadataSheet;
    // Cleared before the sheet is hidden, so a nested call that comes in during hide() finds null
    // and returns.
    m_metadataSheet = nullptr;
    sheet->hide();
    // This slot can run from the sheet's own closeRequested signal, so the sheet must not be
    // deleted before that call has returned.
    sheet->deleteLater();
}

// ----- Saving and closing -----------------------------------------------------------

void QuoDocumentWindow::save()
{
    // Without a path there is nowhere to write, so Save turns into Save As, whose own handler
    // reports the path.
    if (m_document->filePath().isEmpty()) {
        saveAs();
        return;
    }
    // The path is announced after a successful save; a failure reaches the user through the
    // document's saveFailed signal and the problem bar.
    if (m_document->saveToFile())
        emit documentPathChanged(m_document->filePath());
}

void QuoDocumentWindow::saveAs()
{
    // The dialog does not block, so this method returns before a file is chosen. The work is done
    // in the two handlers below.
    auto *dialog = new QFileDialog(this, tr("Save Task List As"));
    dialog->setObjectName(QStringLiteral("saveAsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({tr("Task lists (*.txt)"), tr("All files (*)")});
    // Added when the typed name has no suffix: "shopping" becomes "shopping.txt".
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    if (m_document->filePath().isEmpty())
        dialog->selectFile(QStringLiteral("todo.txt"));
    else
        dialog->selectFile(m_document->filePath());
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (path.isEmpty())
            return;
        // The path is set before the save, because saveToFile() takes no path and writes to the
        // document's own. The title follows it even if the save then fails.
        m_document->setFilePath(path);
        updateWindowTitle();
        if (m_document->saveToFile()) {
            emit documentPathChanged(m_document->filePath());
            // Set when the user chose Save in the close question. With m_closeConfirmed also set,
            // closeEvent() does not ask or save again.
            if (m_closeAfterSaveAs) {
                m_closeConfirmed = true;
                close();
            }
        }
        // Reset whether or not the save worked, so a later ordinary Save As does not close the
        // window.
        m_closeAfterSaveAs = false;
    });
    // Cancelling the dialog also ends a close that was waiting for it, and listeners are told. For
    // an ordinary Save As the flag is false and no signal is sent.
    connect(dialog, &QDialog::rejected, this, [this]() {
        if (m_closeAfterSaveAs)
            emit closeCancelled();
        m_closeAfterSaveAs = false;
    });
    dialog->open();
    QuoRunDialogHook(dialog);
}

void QuoDocumentWindow::closeDiscardingChanges()
{
    // closeEvent() skips its check for unsaved changes when this is set, so the following close()
    // goes through without a question.
    m_closeConfirmed = true;
    close();
}

void QuoDocumentWindow::askToSaveBeforeClosing()
{
    // The question does not block, so the user can try to close the window again while it is open.
    // The flag prevents a second box.
    if (m_closeQuestionOpen)
        return;
    m_closeQuestionOpen = true;
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("closeQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(tr("Unsaved Changes"));
    box->setText(tr("Do you want to save the changes made to “%1”?").arg(displayName()));
    // closeEvent() has tried to save a document that has a path before it asks, so in the second
    // case there is a failed save to report.
    box->setInformativeText(m_document->filePath().isEmpty()
                                ? tr("Your changes will be lost if you don't save them.")
                                : tr("The last save failed: %1").arg(m_document->lastErrorMessage()));
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                      "QLabel#qt_msgbox_informativelabel { min-width: 340px; }"));
    QPushButton *saveButton = box->addButton(tr("Save…"), QMessageBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    QPushButton *discard = box->addButton(tr("Don't Save"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardButton"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(saveButton);
    // finished() also comes when the box is dismissed with Escape. The clicked button is then
    // neither Save nor Don't Save, and the close counts as cancelled.
    connect(box, &QMessageBox::finished, this, [this, box, saveButton, discard]() {
        m_closeQuestionOpen = false;
        if (box->clickedButton() == discard) {
            // Queued: the answer may come while the window is still inside its close event.
            QTimer::singleShot(0, this, &QuoDocumentWindow::closeDiscardingChanges);
        } else if (box->clickedButton() == saveButton) {
            // A file that failed to save may be saved elsewhere.
            m_closeAfterSaveAs = true;
            // Also queued, so the dialog opens after this box has finished closing.
            // m_closeAfterSaveAs carries the wish to close over to it.
            QTimer::singleShot(0, this, &QuoDocumentWindow::saveAs);
        } else {
            // Lets a listener that waits for this window, for example while several are being
            // closed, know that it stays open.
            emit closeCancelled();
        }
    });
    box->open();
    QuoRunDialogHook(box);
}

void QuoDocumentWindow::closeEvent(QCloseEvent *event)
{
    // A confirmed close or an unchanged document goes straight on. A changed one with a path is
    // saved silently, and the question comes up when that fails or there is no path.
    if (!m_closeConfirmed && m_document->isDocumentEdited()) {
        // A document with a file saves itself; only when that fails (or there
        // is no file) the user decides.
        if (m_document->filePath().isEmpty() || !m_document->saveToFile()) {
            // The event has to be answered now, while the user's answer comes later. The window
            // therefore stays open, and the answer starts a new close().
            event->ignore();
            askToSaveBeforeClosing();
            return;
        }
    }
    if (m_metadataSheet)
        hideTasklistMetadata();
    // A maximized, full-screen or minimized window does not have the size the user gave it, so the
    // last normal size stays stored. 1000 by 700 is written as "1000x700", the form the
    // constructor reads.
    if (!isMinimized() && !isMaximized() && !isFullScreen())
        m_document->settings().setObject(QStringLiteral("%1x%2").arg(width()).arg(height()),
                                              QStringLiteral("documentWindowSize"));
    // Where this file's window was, for the next time it opens.
    if (!m_document->filePath().isEmpty())
        QuoWindowPlacements::setPlacementForPath(m_document->settings(), m_document->filePath(), saveGeometry());
    event->accept();
    // Sent last, when the size and the placement are stored. The window is not deleted on close,
    // so the pointer is still valid for the receivers.
    emit windowClosed(this);
}

void QuoDocumentWindow::changeEvent(QEvent *event)
{
    // The event comes both when the window gains and when it loses activation; the second test
    // picks the gain. The states may have become outdated while another window was in use.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        validateAllMenuItems();
    QMainWindow::changeEvent(event);
}
