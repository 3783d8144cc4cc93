// SPDX-License-Identifier: MIT
#include "gui/app/QuoPreferencesWindow.h"

#include "core/app/FontNameTransformer.h"
#include "gui/app/QuoDialogHook.h"
#include "gui/document/QuoAlertSheet.h"
#include "core/app/QuoTodoFileTypes.h"
#include "core/app/QuoUserDefaults.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/reminders/QuoDueReminder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the preferences window, whose controls write to QuoUserDefaults as they change, without
// an Apply step. In the other direction, a bound control registers a closure in m_updaters under
// its settings key, and onSettingChanged() runs it when the store announces that key. Updaters of
// editable controls block the control's signals, so loading a value does not store it again.
// Settings that alter the task lists also call visualRefreshAll(), which runs the callback given
// to the constructor. Dialogs open without blocking and deliver their result later through
// signals.
QuoUserDefaults &defaults() { return QuoUserDefaults::standard(); }

QColor toQColor(const QuoColor &c) { return QColor(c.red, c.green, c.blue, c.alpha); }

// QColor gives its channels as ints from 0 to 255, so the narrowing casts lose nothing.
QuoColor fromQColor(const QColor &c)
{
    return QuoColor{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                    static_cast<std::uint8_t>(c.blue()), static_cast<std::uint8_t>(c.alpha())};
}

// Shows folders (to move through them) and only the files a person may choose; the file
// chooser's name filters are globs and cannot express "no extension".
class QuoTodoFileProxyModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // Names and folders can be judged only on a file system model; with another source model
        // the rows all stay visible.
        auto *fs = qobject_cast<QFileSystemModel *>(sourceModel());
        if (!fs)
            return true;
        const QModelIndex index = fs->index(row, 0, parent);
        // Folders pass before the name test, since their names need not look like a task file and
        // hiding them would block the way to the files inside.
        if (fs->isDir(index))
            return true;
        return QuoTodoFileTypes::isAllowedFileName(fs->fileName(index));
    }
};

// Ties the switch of one custom colour to the key of the colour and to its label. The labels are
// only marked for translation here and go through tr() when the tab is built; the context in
// QT_TRANSLATE_NOOP must stay the class name, or tr() will not find them.
struct ColorRole {
    // Names the boolean setting and, through boundCheckBox(), the check box object as well.
    const char *switchKey;
    // Names the colour setting and its button; chooseColor() compares against it to find the
    // matching switch.
    const char *colorKey;
    const char *label;
};

// The eight custom colours, in the order the task display uses them.
const ColorRole kColorRoles[] = {
    {"useCustomColorForDueTodayTasks", "dueTodayColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Tasks due today")},
    {"useCustomColorForOverdueTasks", "overdueColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Overdue tasks")},
    {"useCustomColorForProjects", "projectColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Projects")},
    {"useCustomColorForContexts", "contextColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Contexts")},
    {"useCustomColorForTags", "tagColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Tags")},
    {"useCustomColorForDueDates", "dueDateColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Due dates")},
    {"useCustomColorForThresholdDates", "thresholdDateColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Threshold dates")},
    {"useCustomColorForCreationDates", "creationDateColor", QT_TRANSLATE_NOOP("QuoPreferencesWindow", "Creation dates")},
};

// Passing the page to the constructor installs the layout on it, so callers only have to add their
// widgets.
QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    return layout;
}

// Draws the text in the placeholder colour, which is copied from the label's own palette when the
// label is made.
QLabel *hintLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

} // namespace

// The tabs come first because building them creates the controls and fills m_updaters, which
// refreshAllControls() needs at the end. The list of tags is set in the initialiser list, since
// buildStatusBarTab() reads it.
QuoPreferencesWindow::QuoPreferencesWindow(std::function<void()> visualRefreshAll, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_visualRefreshAll(std::move(visualRefreshAll))
    , m_availableStatusBarTags(QuoDocumentStatusBarText::availableTags())
{
    setObjectName(QStringLiteral("QuoPreferences"));
    setWindowTitle(tr("Preferences"));

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("preferencesTabs"));
    // The pages are built without a parent; addTab() gives them one, so they are deleted along
    // with the tab widget.
    m_tabs->addTab(buildGeneralTab(), tr("General"));
    m_tabs->addTab(buildFilesTab(), tr("Files and Archive"));
    m_tabs->addTab(buildDisplayTab(), tr("Display and Colours"));
    m_tabs->addTab(buildFilteringTab(), tr("Filtering"));
    m_tabs->addTab(buildStatusBarTab(), tr("Status Bar"));

    auto *resetAll = new QPushButton(tr("Reset All Preferences"));
    resetAll->setObjectName(QStringLiteral("resetAllPreferencesButton"));
    resetAll->setToolTip(tr("Return every preference to its default. Filter presets and the "
                            "task list font are kept."));
    connect(resetAll, &QPushButton::clicked, this, &QuoPreferencesWindow::resetAllPreferences);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("preferencesButtons"));
    // The Close button has the reject role, so a click on it arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(resetAll);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    // The store is shared and can outlive this window; with the window as receiver, the connection
    // ends when the window is destroyed.
    connect(&defaults(), &QuoUserDefaults::valueChanged, this,
            &QuoPreferencesWindow::onSettingChanged);
    // A tool window closes with Escape or Ctrl+W like a dialog; nothing is lost, every
    // change is already stored (or stored by the close).
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Cancel), QKeySequence(QKeySequence::Close)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    // Until here the controls hold their widget defaults, because the build methods register
    // updaters without running them.
    refreshAllControls();
    // Each dimension is raised to its minimum separately: a hint of 650 by 400 becomes 650 by 440.
    resize(sizeHint().expandedTo(QSize(600, 440)));
}

// ----------------------------------------------------------------------------------------
// Tabs

QWidget *QuoPreferencesWindow::buildGeneralTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("generalTab"));
    auto *layout = pageLayout(page);

    auto *newTasks = new QGroupBox(tr("New tasks"));
    auto *newLayout = new QVBoxLayout(newTasks);
    newLayout->addWidget(boundCheckBox(tr("Prepend today's date to new tasks"),
                                       QStringLiteral("prependDateOnNewTasks"), false));
    newLayout->addWidget(boundCheckBox(tr("Move to the task list after adding a task"),
                                       QStringLiteral("moveToTaskListAfterTaskCreation"), false));
    layout->addWidget(newTasks);

    auto *editing = new QGroupBox(tr("Editing"));
    auto *editLayout = new QVBoxLayout(editing);
    editLayout->addWidget(boundCheckBox(tr("Escape cancels all text changes in a field"),
                                        QStringLiteral("escapeKeyCancelsAllTextChanges"), false));
    auto *undoRow = new QHBoxLayout;
    auto *undoLabel = new QLabel(tr("Levels of undo:"));
    auto *undo = new QSpinBox;
    undo->setObjectName(QStringLiteral("levelsOfUndo"));
    undo->setRange(0, 9999);
    // A spin box shows this text in place of its minimum, so a stored 0 reads as Unlimited.
    undo->setSpecialValueText(tr("Unlimited"));
    undo->setMinimumWidth(110);
    undoLabel->setBuddy(undo);
    connect(undo, &QSpinBox::valueChanged, this, [](int value) {
        if (defaults().integerForKey(QStringLiteral("levelsOfUndo")) != value)
            defaults().setInteger(value, QStringLiteral("levelsOfUndo"));
    });
    m_updaters.insert(QStringLiteral("levelsOfUndo"), [undo] {
        // The clamp affects the display only: a stored 20000 shows as 9999, and the blocked signal
        // keeps 9999 from being written back. It works on 64-bit values, so the cast to int cannot
        // overflow.
        const QSignalBlocker blocker(undo);
        undo->setValue(static_cast<int>(
            qBound<qint64>(0, defaults().integerForKey(QStringLiteral("levelsOfUndo")), qint64(9999))));
    });
    undoRow->addWidget(undoLabel);
    undoRow->addWidget(undo);
    undoRow->addStretch(1);
    editLayout->addLayout(undoRow);
    layout->addWidget(editing);

    auto *app = new QGroupBox(tr("Windows"));
    auto *appLayout = new QVBoxLayout(app);
    auto *sortRow = new QHBoxLayout;
    auto *sortLabel = new QLabel(tr("Sort new windows by:"));
    auto *sort = new QComboBox;
    sort->setObjectName(QStringLiteral("taskListSortType"));
    // The row of an item is later used as the number of its sort type, in both directions. The
    // order of QuoSortTypes::all therefore has to agree with fromIndex() and number().
    for (const QuoSortType type : QuoSortTypes::all)
        sort->addItem(QuoDocumentStatusBarText::sortName(type));
    sortLabel->setBuddy(sort);
    // Every window stores its sort here when it changes; new windows start with it.
    connect(sort, &QComboBox::activated, this, [](int index) {
        // activated comes from a choice by the user and not from setCurrentIndex(), so no
        // comparison with the stored value is needed. A row without a sort type stores nothing.
        if (const std::optional<QuoSortType> type = QuoSortTypes::fromIndex(index))
            defaults().setInteger(QuoSortTypes::number(*type), QStringLiteral("taskListSortType"));
    });
    m_updaters.insert(QStringLiteral("taskListSortType"), [sort] {
        const QSignalBlocker blocker(sort);
        const std::optional<QuoSortType> type =
            QuoSortTypes::fromIndex(defaults().integerForKey(QStringLiteral("taskListSortType")));
        // A stored number that matches no sort type leaves the box without a selection instead of
        // showing a wrong one.
        sort->setCurrentIndex(type ? int(QuoSortTypes::number(*type)) : -1);
    });
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(sort);
    sortRow->addStretch(1);
    appLayout->addLayout(sortRow);
    appLayout->addWidget(boundCheckBox(tr("Quit when the last window is closed"),
                                       QStringLiteral("closingLastWindowClosesApplication"), false));
    layout->addWidget(app);

    auto *reminders = new QGroupBox(tr("Reminders"));
    auto *reminderLayout = new QVBoxLayout(reminders);
    const QString enabledKey = QStringLiteral("remindersEnabled");
    const QString timeKey = QStringLiteral("reminderTimeOfDay");
    QCheckBox *remind = boundCheckBox(tr("Show a desktop notification of tasks due today and overdue"),
                                      enabledKey, false);
    reminderLayout->addWidget(remind);
    auto *timeRow = new QHBoxLayout;
    auto *timeLabel = new QLabel(tr("At start, when the day changes, and daily at:"));
    auto *time = new QTimeEdit;
    time->setObjectName(timeKey);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    timeLabel->setBuddy(time);
    connect(time, &QTimeEdit::timeChanged, this, [timeKey](const QTime &value) {
        // The comparison is made on the text form, because that is what the store holds.
        const QString text = QuoDueReminder::settingFromTimeOfDay(value);
        if (defaults().stringForKey(timeKey) != text)
            defaults().setObject(text, timeKey);
    });
    m_updaters.insert(timeKey, [time, timeKey] {
        const QSignalBlocker blocker(time);
        time->setTime(QuoDueReminder::timeOfDayFromSetting(defaults().stringForKey(timeKey)));
    });
    // The time only matters while reminders are on.
    connect(remind, &QCheckBox::toggled, time, &QWidget::setEnabled);
    connect(remind, &QCheckBox::toggled, timeLabel, &QWidget::setEnabled);
    // Replaces the updater that boundCheckBox() registered under this key and runs the old one
    // first. The wrapper is needed because the check box is updated with its signals blocked, so
    // toggled does not reach the time field and its label then. It has to come after the
    // boundCheckBox() call, or there would be no updater to wrap.
    m_updaters.insert(enabledKey, [update = m_updaters.value(enabledKey), time, timeLabel, enabledKey] {
        update();
        time->setEnabled(defaults().boolForKey(enabledKey));
        timeLabel->setEnabled(defaults().boolForKey(enabledKey));
    });
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(time);
    timeRow->addStretch(1);
    reminderLayout->addLayout(timeRow);
    layout->addWidget(reminders);

    layout->addStretch(1);
    return page;
}

QWidget *QuoPreferencesWindow::buildFilesTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("filesTab"));
    auto *layout = pageLayout(page);

    auto *todo = new QGroupBox(tr("Default task list"));
    auto *todoLayout = new QGridLayout(todo);
    todoLayout->addWidget(boundCheckBox(tr("Open the default todo.txt file at start-up"),
                                        QStringLiteral("openDefaultTodoFileOnStartup"), false),
                          0, 0, 1, 3);
    auto *todoLabel = new QLabel(tr("File:"));
    QLineEdit *todoPath = boundPathField(QStringLiteral("defaultTodoFilePath"));
    todoLabel->setBuddy(todoPath);
    auto *chooseTodo = new QPushButton(tr("Choose…"));
    chooseTodo->setObjectName(QStringLiteral("chooseDefaultTodoFileButton"));
    connect(chooseTodo, &QPushButton::clicked, this, &QuoPreferencesWindow::chooseDefaultTodoFile);
    todoLayout->addWidget(todoLabel, 1, 0);
    todoLayout->addWidget(todoPath, 1, 1);
    todoLayout->addWidget(chooseTodo, 1, 2);
    // Extra width goes to the path field, while the label and the button keep their size.
    todoLayout->setColumnStretch(1, 1);
    layout->addWidget(todo);

    auto *archive = new QGroupBox(tr("Archive"));
    auto *archiveLayout = new QGridLayout(archive);
    auto *archiveLabel = new QLabel(tr("File:"));
    QLineEdit *archivePath = boundPathField(QStringLiteral("archiveFilePath"));
    archiveLabel->setBuddy(archivePath);
    auto *chooseArchive = new QPushButton(tr("Choose…"));
    chooseArchive->setObjectName(QStringLiteral("chooseArchiveFileButton"));
    connect(chooseArchive, &QPushButton::clicked, this, &QuoPreferencesWindow::chooseArchiveFile);
    archiveLayout->addWidget(archiveLabel, 0, 0);
    archiveLayout->addWidget(archivePath, 0, 1);
    archiveLayout->addWidget(chooseArchive, 0, 2);
    archiveLayout->addWidget(boundCheckBox(tr("Archive tasks when they are completed"),
                                           QStringLiteral("archiveTasksUponCompletion"), false),
                             1, 0, 1, 3);
    archiveLayout->addWidget(boundCheckBox(tr("Allow undo of the archive command"),
                                           QStringLiteral("allowUndoOfArchiveCommand"), false),
                             2, 0, 1, 3);
    archiveLayout->setColumnStretch(1, 1);
    layout->addWidget(archive);

    layout->addStretch(1);
    return page;
}

QWidget *QuoPreferencesWindow::buildDisplayTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("displayTab"));
    auto *layout = pageLayout(page);

    auto *font = new QGroupBox(tr("Task list font"));
    auto *fontLayout = new QGridLayout(font);
    fontLayout->addWidget(boundCheckBox(tr("Use a custom font for the task list"),
                                        QStringLiteral("useUserFont"), true),
                          0, 0, 1, 2);
    // A read-only field that takes no focus and serves as a display. It has no entry in m_updaters
    // because two settings, family and size, feed it; updateFontLabel() fills it.
    m_fontLabel = new QLineEdit;
    m_fontLabel->setObjectName(QStringLiteral("fontNameLabel"));
    m_fontLabel->setReadOnly(true);
    m_fontLabel->setFocusPolicy(Qt::NoFocus);
    auto *chooseFont = new QPushButton(tr("Choose Font…"));
    chooseFont->setObjectName(QStringLiteral("chooseFontButton"));
    connect(chooseFont, &QPushButton::clicked, this, &QuoPreferencesWindow::openFontPanel);
    fontLayout->addWidget(m_fontLabel, 1, 0);
    fontLayout->addWidget(chooseFont, 1, 1);
    fontLayout->setColumnStretch(0, 1);
    layout->addWidget(font);

    auto *colors = new QGroupBox(tr("Colours"));
    auto *colorLayout = new QGridLayout(colors);
    colorLayout->setHorizontalSpacing(24);
    colorLayout->addWidget(boundCheckBox(tr("Highlight projects, contexts, tags and dates"),
                                         QStringLiteral("useHighlightColorsInTaskList"), true),
                           0, 0, 1, 4);
    int index = 0;
    for (const ColorRole &role : kColorRoles) {
        const QString switchKey = QString::fromLatin1(role.switchKey);
        const QString colorKey = QString::fromLatin1(role.colorKey);
        QCheckBox *box = boundCheckBox(tr(role.label), switchKey, true);
        QToolButton *button = colorButton(colorKey, tr(role.label));
        // Choosing a colour means wanting it used: its switch goes on too.
        button->setProperty("quoSwitchKey", switchKey);
        // Two roles share a row below the general switch, each using one column for its check box
        // and one for its button. Index 3 gives row 1 + 3 / 2 = 2 and column (3 % 2) * 2 = 2, with
        // the button in column 3.
        const int row = 1 + index / 2;
        const int column = (index % 2) * 2;
        colorLayout->addWidget(box, row, column);
        colorLayout->addWidget(button, row, column + 1, Qt::AlignLeft);
        ++index;
    }
    // The button columns take the spare width, and as the buttons are aligned left the gap falls
    // to their right, not between a box and its button.
    colorLayout->setColumnStretch(1, 1);
    colorLayout->setColumnStretch(3, 1);
    layout->addWidget(colors);
    layout->addWidget(hintLabel(tr("Ticked items use the chosen colour; the others keep the "
                                   "built-in colour. Choosing a colour ticks its item.")));

    layout->addStretch(1);
    return page;
}

QWidget *QuoPreferencesWindow::buildFilteringTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("filteringTab"));
    auto *layout = pageLayout(page);

    auto *hide = new QGroupBox(tr("Hide tasks in every filter"));
    auto *hideLayout = new QVBoxLayout(hide);
    // Both switches pass true, because they change which tasks the open windows list and so need a
    // refresh at once.
    hideLayout->addWidget(boundCheckBox(tr("Hide future tasks (threshold date after today)"),
                                        QStringLiteral("hideFutureTasks"), true));
    hideLayout->addWidget(boundCheckBox(tr("Hide hidden tasks (marked h:1)"),
                                        QStringLiteral("hideHiddenTasks"), true));
    layout->addWidget(hide);
    layout->addWidget(hintLabel(tr("These apply on top of the filter preset chosen in each "
                                   "window, and also when no preset is chosen.")));
    layout->addStretch(1);
    return page;
}

QWidget *QuoPreferencesWindow::buildStatusBarTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("statusBarTab"));
    auto *layout = pageLayout(page);

    layout->addWidget(boundCheckBox(tr("Show the status bar in new windows"),
                                    QStringLiteral("showStatusBar"), false));

    auto *formatBox = new QGroupBox(tr("Status bar format"));
    auto *formatLayout = new QGridLayout(formatBox);
    formatLayout->setVerticalSpacing(8);

    m_statusBarFormat = new QLineEdit;
    m_statusBarFormat->setObjectName(QStringLiteral("statusBarFormat"));
    m_statusBarFormat->setMinimumWidth(420);
    // Stored at every change, not only when editing ends, so the status bars follow typing.
    connect(m_statusBarFormat, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Skips the write when the store already holds this text; the refresh runs either way.
        if (defaults().stringForKey(QStringLiteral("statusBarFormat")) != text)
            defaults().setObject(text, QStringLiteral("statusBarFormat"));
        visualRefreshAll();
    });
    // Remembers where the user last was in the format, because clicking the tag list or the button
    // takes the focus away before the tag is inserted. Cursor moves that happen without focus do
    // not come from the user's editing and are ignored.
    auto remember = [this] {
        if (!m_statusBarFormat->hasFocus())
            return;
        if (m_statusBarFormat->hasSelectedText()) {
            // With "cd" selected in "ab cd" this keeps start 3 and length 2; without a selection,
            // the cursor position is kept with length 0.
            m_formatSelectionStart = m_statusBarFormat->selectionStart();
            m_formatSelectionLength = m_statusBarFormat->selectionLength();
        } else {
            m_formatSelectionStart = m_statusBarFormat->cursorPosition();
            m_formatSelectionLength = 0;
        }
    };
    connect(m_statusBarFormat, &QLineEdit::cursorPositionChanged, this, remember);
    connect(m_statusBarFormat, &QLineEdit::selectionChanged, this, remember);
    m_updaters.insert(QStringLiteral("statusBarFormat"), [this] {
        const QString stored = defaults().stringForKey(QStringLiteral("statusBarFormat"));
        // While the user types, each stored change can come back here as an announcement. The text
        // is then already equal, and leaving it alone keeps the cursor and the undo history, which
        // setText() would reset.
        if (m_statusBarFormat->text() != stored) {
            const QSignalBlocker blocker(m_statusBarFormat);
            m_statusBarFormat->setText(stored);
            // Show the start of a long format rather than its end.
            m_statusBarFormat->setCursorPosition(0);
            // The old position belonged to the replaced text. A start of -1 means none is
            // remembered, and the next tag goes to the end.
            m_formatSelectionStart = -1;
            m_formatSelectionLength = 0;
        }
    });
    formatLayout->addWidget(m_statusBarFormat, 0, 0, 1, 2);

    auto *tagsLabel = new QLabel(tr("Tags:"));
    m_statusBarTags = new QListWidget;
    m_statusBarTags->setObjectName(QStringLiteral("statusBarTags"));
    for (const QString &tag : std::as_const(m_availableStatusBarTags)) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto *item = new QListWidgetItem(QuoDocumentStatusBarText::tagDisplayName(tag), m_statusBarTags);
        // The list shows a display name, so the tag itself travels in UserRole;
        // insertTagIntoStatusBarFormat() reads it from there.
        item->setData(Qt::UserRole, tag);
    }
    m_statusBarTags->setSelectionMode(QAbstractItemView::SingleSelection);
    m_statusBarTags->setMinimumHeight(180);
    tagsLabel->setBuddy(m_statusBarTags);
    connect(m_statusBarTags, &QListWidget::itemDoubleClicked, this,
            &QuoPreferencesWindow::insertTagIntoStatusBarFormat);

    auto *insert = new QPushButton(tr("Insert Tag"));
    insert->setObjectName(QStringLiteral("insertTagButton"));
    // Starts disabled to match the empty selection; the connection below enables it once a tag is
    // selected.
    insert->setEnabled(false);
    connect(m_statusBarTags, &QListWidget::itemSelectionChanged, insert, [this, insert] {
        insert->setEnabled(!m_statusBarTags->selectedItems().isEmpty());
    });
    connect(insert, &QPushButton::clicked, this, &QuoPreferencesWindow::insertTagIntoStatusBarFormat);
    auto *reset = new QPushButton(tr("Reset to Default…"));
    reset->setObjectName(QStringLiteral("resetStatusBarFormatButton"));
    connect(reset, &QPushButton::clicked, this,
            &QuoPreferencesWindow::resetStatusBarFormatToDefault);

    auto *side = new QVBoxLayout;
    side->addWidget(insert);
    side->addWidget(reset);
    side->addStretch(1);
    side->addWidget(hintLabel(tr("Double-click a tag to insert it at the cursor.")));

    formatLayout->addWidget(tagsLabel, 1, 0, 1, 2);
    formatLayout->addWidget(m_statusBarTags, 2, 0);
    formatLayout->addLayout(side, 2, 1);
    formatLayout->setColumnStretch(0, 1);
    layout->addWidget(formatBox, 1);
    return page;
}

// ----------------------------------------------------------------------------------------
// Bound controls

QCheckBox *QuoPreferencesWindow::boundCheckBox(const QString &text, const QString &key,
                                               bool refreshesDisplay)
{
    // One key names the setting, the object and the updater. The box starts unticked and gets its
    // stored value when its updater first runs. refreshesDisplay is for settings that show in the
    // task windows; the others are just stored.
    auto *box = new QCheckBox(text);
    box->setObjectName(key);
    connect(box, &QCheckBox::toggled, this, [this, key, refreshesDisplay](bool on) {
        // Writes only a real change, so a value the store already holds is not announced again.
        if (defaults().boolForKey(key) != on)
            defaults().setBool(on, key);
        if (refreshesDisplay)
            visualRefreshAll();
    });
    // A later insert under the same key replaces this updater, so a second control for the key has
    // to wrap it, as the reminder switch does. Without the blocker, setChecked() would emit
    // toggled and trigger another refresh.
    m_updaters.insert(key, [box, key] {
        const QSignalBlocker blocker(box);
        box->setChecked(defaults().boolForKey(key));
    });
    return box;
}

// Binds a text field to a path setting. The text is stored at each change, as typed, so unfinished
// paths reach the store too, and the clear button stores an empty string.
QLineEdit *QuoPreferencesWindow::boundPathField(const QString &key)
{
    auto *field = new QLineEdit;
    field->setObjectName(key);
    field->setClearButtonEnabled(true);
    field->setPlaceholderText(tr("None chosen"));
    field->setMinimumWidth(300);
    connect(field, &QLineEdit::textChanged, this, [key](const QString &text) {
        if (defaults().stringForKey(key) != text)
            defaults().setObject(text, key);
    });
    m_updaters.insert(key, [field, key] {
        const QString stored = defaults().stringForKey(key);
        // Equal text is left alone, so the announcement of the user's own typing does not move the
        // cursor.
        if (field->text() != stored) {
            const QSignalBlocker blocker(field);
            field->setText(stored);
        }
    });
    return field;
}

// Makes a button whose icon shows the stored colour. The icon is not drawn here but by the
// updater, which runs at the first refreshAllControls() and after each announced change of the
// key.
QToolButton *QuoPreferencesWindow::colorButton(const QString &key, const QString &accessibleName)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setAccessibleName(accessibleName);
    button->setToolTip(tr("Choose the colour of %1").arg(accessibleName.toLower()));
    button->setIconSize(QSize(40, 16));
    button->setMinimumSize(56, 26);
    connect(button, &QToolButton::clicked, this, [this, key] { chooseColor(key); });
    m_updaters.insert(key, [this, button, key] { updateColorButton(button, key); });
    return button;
}

void QuoPreferencesWindow::updateColorButton(QToolButton *button, const QString &key)
{
    // A colour that was never stored shows as dark grey, the same fallback that chooseColor()
    // starts from.
    const QColor color = toQColor(defaults().colorForKey(key).value_or(QuoColor::darkGrayColor()));
    // The pixmap is sized in device pixels: at a ratio of 2 the 40 by 16 icon gets 80 by 32.
    // Setting the ratio on it lets the drawing below keep using icon units.
    QPixmap swatch(button->iconSize() * devicePixelRatioF());
    swatch.setDevicePixelRatio(devicePixelRatioF());
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(color);
    // The outline is 1 wide and centred on the rectangle's edge. Starting at 0.5 with a width of
    // 39, it covers exactly 0 to 40, so no side is cut off.
    painter.drawRoundedRect(QRectF(0.5, 0.5, button->iconSize().width() - 1,
                                   button->iconSize().height() - 1),
                            3, 3);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    button->setIcon(QIcon(swatch));
    // Offers the shown colour as #AARRGGBB text, which is easier to read back than the icon.
    button->setProperty("quoColor", color.name(QColor::HexArgb));
}

// Lets the user pick the colour stored under `key`. The method returns while the dialog is still
// open; the choice arrives through colorSelected, and cancelling changes nothing.
void QuoPreferencesWindow::chooseColor(const QString &key)
{
    auto *dialog = new QColorDialog(this);
    // No pointer to the dialog is kept, so it deletes itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("colorDialog"));
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setCurrentColor(
        toQColor(defaults().colorForKey(key).value_or(QuoColor::darkGrayColor())));
    dialog->setProperty("quoSettingsKey", key);
    // Stays empty when no role uses this colour key; then just the colour is stored.
    QString switchKey;
    for (const ColorRole &role : kColorRoles)
        if (key == QLatin1String(role.colorKey))
            switchKey = QString::fromLatin1(role.switchKey);
    connect(dialog, &QColorDialog::colorSelected, this, [this, key, switchKey](const QColor &color) {
        if (!color.isValid())
            return;
        defaults().setColor(fromQColor(color), key);
        // Turning the switch on ticks its check box through the updater, with signals blocked. The
        // box therefore triggers no refresh of its own, and the call below does it once both
        // values are stored.
        if (!switchKey.isEmpty() && !defaults().boolForKey(switchKey))
            defaults().setBool(true, switchKey);
        visualRefreshAll();
    });
    // open() returns at once, and the hook has to follow it because it expects a dialog that is
    // already open.
    dialog->open();
    QuoRunDialogHook(dialog);
}

void QuoPreferencesWindow::updateFontLabel()
{
    // With no font chosen yet the label names the font the task list would start from.
    const QFont font = selectedFont();
    m_fontLabel->setText(FontNameTransformer::transformedValue(
        QuoUserFont{font.family(), font.pointSizeF()}));
    // Previews just the family; the field keeps its own size, so choosing a 40-point font does not
    // stretch the row.
    QFont shown = m_fontLabel->font();
    shown.setFamily(font.family());
    m_fontLabel->setFont(shown);
}

// Brings the control of a changed setting up to date. The two font keys share one label and are
// handled apart; keys without a control here are ignored.
void QuoPreferencesWindow::onSettingChanged(const QString &key)
{
    if (key == QLatin1String("userFontFamily") || key == QLatin1String("userFontPointSize")) {
        updateFontLabel();
        return;
    }
    const auto it = m_updaters.constFind(key);
    if (it != m_updaters.constEnd())
        (*it)();
}

// Loads the stored values into the controls without storing anything, as the updaters block
// signals. The font label has no updater and is refreshed separately.
void QuoPreferencesWindow::refreshAllControls()
{
    for (const auto &update : std::as_const(m_updaters))
        update();
    updateFontLabel();
}

// The callback is optional; without one, settings are still stored but no windows are told to
// redraw.
void QuoPreferencesWindow::visualRefreshAll()
{
    if (m_visualRefreshAll)
        m_visualRefreshAll();
}

// ----------------------------------------------------------------------------------------
// Actions

void QuoPreferencesWindow::chooseArchiveFile()
{
    // The archive file is created by the first archiving: a new name is fine.
    chooseFileForUserDefaultsKey(QStringLiteral("archiveFilePath"), tr("Choose Archive File"), true);
}

void QuoPreferencesWindow::chooseDefaultTodoFile()
{
    chooseFileForUserDefaultsKey(QStringLiteral("defaultTodoFilePath"),
                                 tr("Choose todo.txt File"));
}

// Opens a file dialog and stores the accepted path under `key`; the path field bound to that key
// follows through onSettingChanged(). mayBeNew chooses between naming a file that need not exist
// yet and picking an existing one.
void QuoPreferencesWindow::chooseFileForUserDefaultsKey(const QString &key, const QString &prompt,
                                                        bool mayBeNew)
{
    auto *dialog = new QFileDialog(this, prompt);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("chooseFileDialog"));
    // The proxy model that hides other files works only in Qt's own dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (mayBeNew) {
        // Save-style: a name typed in is taken whether the file exists or not; an existing
        // archive is appended to, never replaced, so there is nothing to confirm.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    // The prompt serves as both the window title and the text of the accept button.
    dialog->setLabelText(QFileDialog::Accept, prompt);
    // The dialog is the proxy's parent, so both are deleted together.
    dialog->setProxyModel(new QuoTodoFileProxyModel(dialog));
    // The filter names what the list shows (the proxy model decides); its pattern lets
    // every name through to that model.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(QuoTodoFileTypes::filterDescription() + QStringLiteral(" (*)"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setProperty("quoSettingsKey", key);
    // An empty setting leaves the dialog at its default folder with nothing preselected.
    const QString current = defaults().stringForKey(key);
    if (!current.isEmpty())
        dialog->selectFile(current);
    connect(dialog, &QFileDialog::fileSelected, this, [this, key](const QString &path) {
        // A name typed into the dialog bypasses the list's filter: check it again, and that
        // the folder of a new file exists.
        if (path.isEmpty())
            return;
        // An empty string means the path is acceptable. Otherwise the text is shown and the stored
        // path stays as it was.
        const QString problem = QuoTodoFileTypes::problemWithChosenPath(path);
        if (!problem.isEmpty()) {
            QuoAlertSheet::show(this, problem, QString(), tr("OK"));
            return;
        }
        // Stored as an absolute path, so it does not depend on the working directory of a later
        // run.
        defaults().setObject(QFileInfo(path).absoluteFilePath(), key);
    });
    dialog->open();
    QuoRunDialogHook(dialog);
}

// Returns the application font with the stored family and size laid over it. A size without a
// family is ignored, and a family without a positive size keeps the application's size: with an
// application font of 10 points, a stored family of size 0 is used at 10 points.
QFont QuoPreferencesWindow::selectedFont() const
{
    const std::optional<QuoUserFont> stored = defaults().userFont();
    QFont font = QApplication::font();
    if (stored && !stored->family.isEmpty()) {
        font.setFamily(stored->family);
        if (stored->pointSize > 0)
            font.setPointSizeF(stored->pointSize);
    }
    return font;
}

void QuoPreferencesWindow::setSelectedFont(const QFont &font)
{
    QuoUserFont stored;
    stored.family = font.family();
    stored.pointSize = font.pointSizeF();
    // pointSizeF() is -1 for a font whose size was set in pixels; the size in use so far is then
    // kept.
    if (stored.pointSize <= 0)
        stored.pointSize = selectedFont().pointSizeF();
    defaults().setUserFont(stored);
    // Called directly, so the label is right even if the store announces no change.
    updateFontLabel();
    visualRefreshAll();
}

void QuoPreferencesWindow::openFontPanel()
{
    // Starts from the font in effect, so without a stored choice the dialog opens on the
    // application font.
    auto *dialog = new QFontDialog(selectedFont(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("fontDialog"));
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFontDialog::fontSelected, this, &QuoPreferencesWindow::setSelectedFont);
    dialog->open();
    visualRefreshAll();
    QuoRunDialogHook(dialog);
}

// Inserts the selected tag at the remembered place in the format, replacing a remembered
// selection. It serves the button as well as a double click, and does nothing when no tag is
// selected.
void QuoPreferencesWindow::insertTagIntoStatusBarFormat()
{
    const QList<QListWidgetItem *> selected = m_statusBarTags->selectedItems();
    if (selected.isEmpty())
        return;
    const QString tag = selected.first()->data(Qt::UserRole).toString();
    const int length = int(m_statusBarFormat->text().size());
    // Falls back to the end of the text when no position is remembered or when the text has become
    // shorter than the position.
    if (m_formatSelectionStart < 0 || m_formatSelectionStart > length) {
        m_formatSelectionStart = length;
        m_formatSelectionLength = 0;
    }
    // Copied to locals first: focusing the field and moving its cursor fire the slot that
    // overwrites both members.
    const int start = m_formatSelectionStart;
    // Cuts the selection to what the text still holds: with 10 characters, start 8 and length 5,
    // min(5, 10 - 8) gives 2.
    const int selectionLength = qMin(m_formatSelectionLength, length - start);
    m_statusBarFormat->setFocus(Qt::OtherFocusReason);
    if (selectionLength > 0)
        m_statusBarFormat->setSelection(start, selectionLength);
    else
        m_statusBarFormat->setCursorPosition(start);
    // insert() is an ordinary edit: it replaces the selection, joins the field's undo
    // history and emits textChanged, which stores the format and refreshes the windows.
    m_statusBarFormat->insert(tag);
    // Remembers the place right after the tag, so that the next one follows it: a five-character
    // tag inserted at 2 leaves 7.
    m_formatSelectionStart = m_statusBarFormat->cursorPosition();
    m_formatSelectionLength = 0;
}

// The reset itself sits in the callback given to the alert, so it has not necessarily happened
// when this method returns.
void QuoPreferencesWindow::resetStatusBarFormatToDefault()
{
    QuoAlertSheet::confirm(
        this, QStringLiteral("resetStatusBarFormatAlert"), tr("Preferences"),
        tr("Reset status bar format to default?"),
        tr("Are you sure you want to do this? You will lose all status bar customizations."), [this] {
            // The field takes the new text through its updater with textChanged blocked, so the
            // refresh that typing would cause has to be called here.
            defaults().setObject(QuoDocumentStatusBarText::defaultFormat(), QStringLiteral("statusBarFormat"));
            visualRefreshAll();
        });
}

void QuoPreferencesWindow::resetAllPreferences()
{
    // One click would drop the archive path, colours, font and hide options: ask first.
    QuoAlertSheet::confirm(
        this, QStringLiteral("resetAllPreferencesAlert"), tr("Preferences"),
        tr("Reset all preferences to their defaults?"),
        tr("The archive file, colours, font, hide options and every other preference return to "
           "their defaults. Filter presets are kept."),
        [this] {
            // The controls are updated with their signals blocked and so cause no refresh
            // themselves; one call at the end covers all the changes.
            defaults().resetUserDefaults();
            // Every control follows through valueChanged; this catches keys whose stored value
            // was already the default and so announced nothing.
            refreshAllControls();
            visualRefreshAll();
        },
        tr("Reset"));
}

void QuoPreferencesWindow::closeEvent(QCloseEvent *event)
{
    // Every control stores as it changes; ending the edit also hides the cursor of a field
    // that still has focus when the window is shown again.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    // Accepting hides the window. Unless it is set to delete on close, its controls and
    // connections stay alive and keep following the settings.
    event->accept();
}
