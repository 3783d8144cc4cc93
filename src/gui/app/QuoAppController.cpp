// SPDX-License-Identifier: MIT
#include "gui/app/QuoAppController.h"

#include "core/app/QuoDesktopRecentFiles.h"
#include "gui/app/QuoDialogHook.h"
#include "gui/app/QuoGuiVersion.h"
#include "gui/app/QuoHelp.h"
#include "gui/app/QuoPreferencesWindow.h"
#include "core/app/QuoRecentFiles.h"
#include "gui/app/QuoStartWindow.h"
#include "core/app/QuoStartup.h"
#include "core/app/QuoUserDefaults.h"
#include "core/app/QuoWindowPlacements.h"
#include "gui/document/QuoAlertSheet.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoDocumentWindow.h"
#include "gui/filters/QuoFiltersWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Keeps the open document windows in opening order and carries the application-wide commands to
// them. Opening a path first looks for a window that already shows the file, then reads it, and
// only a successful read reaches addWindowForDocument(), which connects the window's signals back
// to this object. Closing comes back through windowClosed(), which drops the window from the list
// and, after the last one, either resumes a waiting quit or lets the settings choose between
// quitting and the start window. The start, preferences and filters windows are made on first use
// and held by guarded pointers.
QuoAppController::QuoAppController(QuoUserDefaults &settings, QObject *parent) : QObject(parent), m_settings(settings) {}

QuoAppController::~QuoAppController()
{
    // The list is copied and the member emptied before anything is deleted, so code that reaches
    // back into the controller during the deletion finds no windows instead of dangling pointers.
    const QList<QuoDocumentWindow *> windows = m_windows;
    m_windows.clear();
    qDeleteAll(windows);
    // These windows are created without a parent, so no parent deletes them. A QPointer whose
    // window has already gone yields null, which delete accepts.
    delete m_startWindow.data();
    delete m_preferencesWindow.data();
    delete m_filtersWindow.data();
}

void QuoAppController::initializeUserDefaults(const QStringList &launchArguments)
{
    m_settings.registerDefaults();
    m_settings.setLaunchArguments(launchArguments);
}

std::optional<QString> QuoAppController::commandLineArgumentTodoFile() const
{
    const QString value = m_settings.stringForKey(QStringLiteral("todo-file"));
    // A missing argument and an empty one both count as no file, so a returned value is never an
    // empty string.
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// ----- Opening ----------------------------------------------------------------------

QuoDocumentWindow *QuoAppController::windowForPath(const QString &path) const
{
    const QString wanted = QuoStartup::normalizedPath(path);
    const QString wantedCanonical = QFileInfo(wanted).canonicalFilePath();
    for (QuoDocumentWindow *window : m_windows) {
        const QString open = window->document()->filePath();
        if (open.isEmpty())
            continue;
        if (QuoStartup::normalizedPath(open) == wanted)
            return window;
        // Without the empty check, two different files that are both missing would each have an
        // empty canonical path and count as the same file.
        if (!wantedCanonical.isEmpty() && QFileInfo(open).canonicalFilePath() == wantedCanonical)
            return window;
    }
    return nullptr;
}

// Both newDocument() and openDocumentFromFilePath() end here. A document that belongs to a file
// must have been read before the call, because its path decides where the window is placed.
QuoDocumentWindow *QuoAppController::addWindowForDocument(QuoDocument *document)
{
    auto *window = new QuoDocumentWindow(document, this);
    m_windows << window;
    connect(window, &QuoDocumentWindow::windowClosed, this, &QuoAppController::windowClosed);
    connect(window, &QuoDocumentWindow::documentPathChanged, this, &QuoAppController::rememberRecent);
    // When the user keeps a window, the waiting quit is dropped; otherwise closing the last window
    // much later would end the application without regard to the setting.
    connect(window, &QuoDocumentWindow::closeCancelled, this, [this]() { m_quitPending = false; });

    // A file's window opens where it was last (restoreGeometry() keeps it on
    // a screen); any other steps down and right from the last one, as
    // desktop editors do.
    const QByteArray placement = document->filePath().isEmpty()
        ? QByteArray()
        : QuoWindowPlacements::placementForPath(m_settings, document->filePath());
    // restoreGeometry() returns false for data it cannot use, and the window is then placed like
    // one with no stored position.
    const bool placed = !placement.isEmpty() && window->restoreGeometry(placement);
    // The new window is already in the list, so the one before it is at size() - 2: for a third
    // window that is index 1, and the new one goes 28 pixels right of and below it.
    if (!placed && m_windows.size() > 1) {
        const QuoDocumentWindow *previous = m_windows.at(m_windows.size() - 2);
        window->move(previous->pos() + QPoint(28, 28));
    }
    window->show();
    window->raise();
    window->activateWindow();
    // Hidden only after the document window has been shown, so the screen is not left without a
    // window in between.
    if (m_startWindow)
        m_startWindow->hide();
    emit documentWindowOpened(window);
    return window;
}

QuoDocumentWindow *QuoAppController::openDocumentFromFilePath(const QString &path, QString *errorMessage)
{
    const QString normalized = QuoStartup::normalizedPath(path);
    if (normalized.isEmpty()) {
        if (errorMessage)
            *errorMessage = tr("No file name was given.");
        return nullptr;
    }
    // Checked before reading, so that one file does not end up in two documents with separate
    // edits. This path returns early and leaves the recent list as it was.
    if (QuoDocumentWindow *open = windowForPath(normalized)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *document = new QuoDocument(m_settings);
    // A large list shows its first rows at once and is arranged and counted in the background.
    document->setArrangesInBackground(true);
    QString reason;
    // The window is made only after a successful read. On failure nothing else holds the document
    // yet, so it is deleted here.
    if (!document->readFromFile(normalized, &reason)) {
        delete document;
        if (errorMessage) {
            // The reader's message usually names the file already; the file is
            // named once either way.
            const QString shown = QDir::toNativeSeparators(normalized);
            if (reason.isEmpty())
                *errorMessage = tr("“%1” could not be opened: the file could not be read.").arg(shown);
            else if (reason.contains(QFileInfo(normalized).fileName()))
                *errorMessage = reason;
            else
                *errorMessage = tr("“%1” could not be opened. %2").arg(shown, reason);
        }
        return nullptr;
    }
    QuoDocumentWindow *window = addWindowForDocument(document);
    // The file was read before addWindowForDocument() connected documentPathChanged, so it is
    // recorded explicitly here.
    rememberRecent(normalized);
    return window;
}

void QuoAppController::reportOpenFailure(const QString &message, QWidget *origin)
{
    // A message attached to a hidden window would not be seen, so an origin that is not visible is
    // treated like none.
    if (origin && origin->isVisible()) {
        QuoAlertSheet::show(origin, tr("The file could not be opened"), message, tr("OK"));
        return;
    }
    // showStartWindow() replaces the listed problems, so the present ones are fetched first and
    // the new one appended; two failures in a row are then both shown.
    QStringList problems = m_startWindow ? m_startWindow->problems() : QStringList();
    problems << message;
    showStartWindow(problems);
}

QuoDocumentWindow *QuoAppController::openDocumentReportingFailure(const QString &path, QWidget *origin)
{
    QString message;
    QuoDocumentWindow *window = openDocumentFromFilePath(path, &message);
    if (!window)
        reportOpenFailure(message, origin);
    return window;
}

QuoDocumentWindow *QuoAppController::newDocument()
{
    // The lowest number no open untitled window uses, as editors count them.
    QList<int> used;
    for (QuoDocumentWindow *window : m_windows) {
        if (window->document()->filePath().isEmpty())
            used << window->untitledNumber();
    }
    // With untitled windows 1 and 3 open, the new one becomes 2. A window whose document has
    // gained a file path is not counted, so its number is free again.
    int number = 1;
    while (used.contains(number))
        ++number;
    QuoDocumentWindow *window = addWindowForDocument(new QuoDocument(m_settings));
    window->setUntitledNumber(number);
    return window;
}

void QuoAppController::openDocumentWithDialog(QWidget *origin)
{
    QWidget *parent = origin ? origin->window() : nullptr;
    auto *dialog = new QFileDialog(parent, tr("Open Task List"));
    dialog->setObjectName(QStringLiteral("openDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilters({tr("Task lists (*.txt)"), tr("All files (*)")});
    const QStringList recent = recentFiles();
    dialog->setDirectory(recent.isEmpty() ? QDir::homePath() : QFileInfo(recent.first()).absolutePath());
    // The dialog does not block, so the window it was opened from may be gone when files are
    // chosen. The guard is then null, and a failure goes to the start window.
    QPointer<QWidget> originGuard = parent;
    connect(dialog, &QFileDialog::filesSelected, this, [this, originGuard](const QStringList &paths) {
        for (const QString &path : paths)
            openDocumentReportingFailure(path, originGuard.data());
    });
    // open() returns at once and the choice arrives later through filesSelected, so the connection
    // has to be made before it.
    dialog->open();
    QuoRunDialogHook(dialog);
}

void QuoAppController::openRecentFile(const QString &path, QWidget *origin)
{
    if (!openDocumentReportingFailure(path, origin)) {
        // A recent file that no longer opens leaves the list.
        QuoRecentFiles::removeFromStoredList(m_settings, path);
        // Reporting the failure may just have filled the start window with a list that still held
        // this path, so the list is set again after the removal.
        if (m_startWindow)
            m_startWindow->setRecentFiles(recentFiles());
    }
}

QStringList QuoAppController::recentFiles() const
{
    return QuoRecentFiles::storedList(m_settings);
}

void QuoAppController::clearRecentFiles()
{
    QuoRecentFiles::clearStoredList(m_settings);
    if (m_startWindow)
        m_startWindow->setRecentFiles({});
}

// Runs after a file is opened and also as the slot for documentPathChanged, so a document that
// moves to another path is recorded under the new one.
void QuoAppController::rememberRecent(const QString &path)
{
    if (path.isEmpty())
        return;
    QuoRecentFiles::addToStoredList(m_settings, path);
    // The desktop's own list too, which file choosers and launchers show. A
    // failure there is no reason to bother the person editing.
    const QString problem = QuoDesktopRecentFiles::addFile(
        QuoDesktopRecentFiles::defaultFilePath(),
        {path, QStringLiteral("text/x-todo-txt"), QuoGuiVersion::applicationName(),
         QStringLiteral("'quo %u'"), QDateTime::currentDateTimeUtc()});
    // The message is passed as an argument to "%s", so a percent sign in a file name is not read
    // as a format.
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    if (m_startWindow)
        m_startWindow->setRecentFiles(recentFiles());
}

// ----- Commands on all documents ----------------------------------------------------

bool QuoAppController::closeAllWindows()
{
    // Works on a copy because a window that closes can reach windowClosed(), which removes it from
    // m_windows during the loop. The pointers in the copy stay usable, as that slot uses
    // deleteLater(). A refusal does not stop the loop: the remaining windows are still asked to
    // close.
    const QList<QuoDocumentWindow *> windows = m_windows;
    bool all = true;
    for (QuoDocumentWindow *window : windows) {
        if (!window->close())
            all = false;
    }
    return all;
}

void QuoAppController::reloadAll()
{
    const QList<QuoDocumentWindow *> windows = m_windows;
    for (QuoDocumentWindow *window : windows) {
        // Untitled documents have no file to read again and are skipped.
        if (!window->document()->filePath().isEmpty())
            window->document()->reloadFile();
    }
}

void QuoAppController::visualRefreshAll()
{
    const QList<QuoDocumentWindow *> windows = m_windows;
    for (QuoDocumentWindow *window : windows)
        window->visualRefresh();
}

void QuoAppController::resetUserDefaults()
{
    m_settings.resetUserDefaults();
}

namespace {

// A window that is not showing opens centred on `parent` (the front document
// window), moved as far as needed to be wholly on that window's screen.
void centreOn(QWidget *window, const QWidget *parent)
{
    // Applies the style first, since fonts and margins affect the size computed next. A window
    // that was given an explicit size keeps it; any other takes its size hint.
    window->ensurePolished();
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QPoint centre = parent ? parent->frameGeometry().center() : available.center();
    // Limiting the frame to the screen's size keeps the upper bound of each clamp below from
    // falling under the lower one, which std::clamp requires. On a screen with x from 0 to 1919, a
    // frame 500 wide may start at 1420 at most (1919 - 500 + 1), so one centred near the right
    // edge is pushed back to there.
    QRect frame(QPoint(), window->frameGeometry().size().boundedTo(available.size()));
    frame.moveCenter(centre);
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    window->move(frame.topLeft());
}

void present(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Shows `window`; when it was hidden, centred on `parent`, placed once before
// it maps and once more when its frame is known.
void presentCentred(QWidget *window, const QWidget *parent)
{
    // Read before show() changes it, since both placements depend on it. A window that is already
    // visible is only raised and stays where the user put it.
    const bool wasHidden = !window->isVisible();
    if (wasHidden)
        centreOn(window, parent);
    window->show();
    if (wasHidden)
        centreOn(window, parent);
    window->raise();
    window->activateWindow();
}
} // namespace

void QuoAppController::showPreferences()
{
    if (!m_preferencesWindow) {
        // The callback captures this controller, whose destructor deletes the window, so the
        // window does not outlive what it calls.
        m_preferencesWindow = new QuoPreferencesWindow([this] { visualRefreshAll(); });
        m_preferencesWindow->setObjectName(QStringLiteral("preferencesWindow"));
    }
    presentCentred(m_preferencesWindow, frontDocumentWindow());
}

void QuoAppController::showFilters()
{
    if (!m_filtersWindow) {
        m_filtersWindow = new QuoFiltersWindow(m_settings);
        m_filtersWindow->setObjectName(QStringLiteral("filtersWindow"));
    }
    presentCentred(m_filtersWindow, frontDocumentWindow());
}

QuoDocumentWindow *QuoAppController::frontDocumentWindow() const
{
    // The cast gives null when no window is active or when the active one is of another kind, such
    // as the preferences window; the last opened document window is used then.
    if (auto *active = qobject_cast<QuoDocumentWindow *>(QApplication::activeWindow()))
        return active;
    return m_windows.isEmpty() ? nullptr : m_windows.last();
}

// ----- Help -------------------------------------------------------------------------

std::function<bool(const QUrl &)> &QuoAppController::urlOpener()
{
    // One function object shared by the whole process and returned by reference, so assigning to
    // the result changes the opener for later launchURL() calls.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

void QuoAppController::launchURL(const QUrl &url)
{
    if (!url.isValid())
        return;
    if (!urlOpener()(url)) {
        QWidget *origin = QApplication::activeWindow();
        const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
        if (origin)
            QuoAlertSheet::show(origin, tr("The page could not be opened"),
                                tr("No program to show %1 was found.").arg(where), tr("OK"));
    }
}

void QuoAppController::openWebSite()
{
    launchURL(QuoHelp::homePageUrl());
}

void QuoAppController::openGuideWebSite()
{
    launchURL(QuoHelp::guideUrl());
}

void QuoAppController::openTipsWebSite()
{
    launchURL(QuoHelp::tipsUrl());
}

// ----- Windows coming and going -----------------------------------------------------

void QuoAppController::windowClosed(QuoDocumentWindow *window)
{
    // Removed first, so that the empty check below tells whether this was the last window.
    // Deletion is deferred because the window is still emitting the signal that led here.
    m_windows.removeAll(window);
    window->deleteLater();
    // While quit() is closing the windows, m_quitting keeps the last of them from starting a
    // second quit or bringing up the start window.
    if (m_windows.isEmpty() && !m_quitting) {
        // A quit that waited for the user's answer about unsaved changes goes on.
        if (m_quitPending)
            quit();
        else
            lastWindowClosed();
    }
}

void QuoAppController::lastWindowClosed()
{
    // Read at the moment the last window closes, so a change made during the run takes effect.
    const bool quitAfterLast =
        m_settings.boolForKey(QStringLiteral("closingLastWindowClosesApplication"));
    if (QuoStartup::afterLastWindowClosed(quitAfterLast) == QuoStartup::NoWindowAction::Quit) {
        quit();
        return;
    }
    showStartWindow();
}

QuoStartWindow *QuoAppController::startWindow()
{
    if (!m_startWindow) {
        m_startWindow = new QuoStartWindow;
        connect(m_startWindow, &QuoStartWindow::newDocumentRequested, this, [this]() { newDocument(); });
        connect(m_startWindow, &QuoStartWindow::openDocumentRequested, this,
                [this]() { openDocumentWithDialog(m_startWindow); });
        // No origin is passed, so a recent file that fails is added to the problems listed in the
        // start window, whereas a failure from the Open dialog is shown as a message on it.
        connect(m_startWindow, &QuoStartWindow::openRecentRequested, this,
                [this](const QString &path) { openRecentFile(path, nullptr); });
        connect(m_startWindow, &QuoStartWindow::quitRequested, this, &QuoAppController::quit);
    }
    return m_startWindow;
}

bool QuoAppController::isStartWindowVisible() const
{
    return m_startWindow && m_startWindow->isVisible();
}

void QuoAppController::showStartWindow(const QStringList &problems)
{
    QuoStartWindow *window = startWindow();
    // Both lists are set on each showing; calling without problems clears those left from an
    // earlier failure.
    window->setRecentFiles(recentFiles());
    window->setProblems(problems);
    present(window);
}

void QuoAppController::quit()
{
    m_quitting = true;
    if (!closeAllWindows()) {
        // A window stays open while the user is asked about its unsaved
        // changes; the quit goes on once the last window has closed, and is
        // dropped when the user keeps a window.
        m_quitting = false;
        // m_quitting must be false again by now, or windowClosed() would ignore the last window.
        // Example: of two windows one closes and one asks about changes; once that one closes too,
        // windowClosed() calls quit() again, which finds no windows left and goes through to the
        // end.
        m_quitPending = true;
        return;
    }
    m_quitPending = false;
    if (m_startWindow)
        m_startWindow->hide();
    for (QWidget *window : {m_preferencesWindow.data(), m_filtersWindow.data()}) {
        if (window)
            window->hide();
    }
    emit quitRequested();
    QCoreApplication::quit();
}
