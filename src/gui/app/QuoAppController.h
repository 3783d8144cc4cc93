// SPDX-License-Identifier: MIT
#pragma once
// The application controller: owns the open document windows and runs the
// commands that concern the whole application (new, open, open recent, close
// all, reload all, refresh all, quit), the single preferences and filters
// windows, the help pages, and the start window shown while no document
// window is open.
//
// Opening a file that cannot be read (missing, unreadable, not valid UTF-8)
// opens no window; the reason is shown on the window the command came from,
// or on the start window when there is none. Opening a file that is already
// open brings its window to the front.
//
// Main thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QuoDocumentWindow;
class QuoStartWindow;
class QuoUserDefaults;

class QuoAppController : public QObject {
    Q_OBJECT
public:
    // `settings` is the store of the run (the program passes QuoUserDefaults::standard());
    // every document, window and list the controller makes reads and writes it.
    explicit QuoAppController(QuoUserDefaults &settings, QObject *parent = nullptr);
    ~QuoAppController() override;

    QuoUserDefaults &settings() const { return m_settings; }

    // Registers the settings defaults, with the launch-argument layer taken
    // from `launchArguments` ("-key value" pairs).
    void initializeUserDefaults(const QStringList &launchArguments);

    // The value of the `todo-file` launch argument, or nothing.
    std::optional<QString> commandLineArgumentTodoFile() const;

    // Opens the file at `path` in a new window (or raises the window that has
    // it). Returns the window, or null with *errorMessage set (when given) to
    // a sentence naming the file and the reason. Shows nothing by itself.
    QuoDocumentWindow *openDocumentFromFilePath(const QString &path, QString *errorMessage = nullptr);
    // The same, showing a failure on `origin` (a document window), or on the
    // start window when `origin` is null.
    QuoDocumentWindow *openDocumentReportingFailure(const QString &path, QWidget *origin);
    // A new untitled document window.
    QuoDocumentWindow *newDocument();
    // The file chooser (window-modal on `origin`, or application-modal without).
    void openDocumentWithDialog(QWidget *origin);
    void openRecentFile(const QString &path, QWidget *origin);

    QList<QuoDocumentWindow *> documentWindows() const { return m_windows; }
    QStringList recentFiles() const;
    void clearRecentFiles();

    // Closes every document window (each may ask about unsaved changes).
    // Returns true when all are closed.
    bool closeAllWindows();
    // Every open document's reloadFile(), in window order.
    void reloadAll();
    // Every open document's visual refresh (font, filter, table, column, counts).
    void visualRefreshAll();
    void resetUserDefaults();

    // The one preferences window and the one filters window of the run.
    void showPreferences();
    void showFilters();
    QWidget *preferencesWindow() const { return m_preferencesWindow; }
    QWidget *filtersWindow() const { return m_filtersWindow; }
    // The active document window, else the last opened one, else null: what
    // the Filters and Preferences windows open centred on.
    QuoDocumentWindow *frontDocumentWindow() const;

    // Help: the shipped user guide (front page and daily use) and the public
    // description of the todo.txt format.
    void openWebSite();
    void openGuideWebSite();
    void openTipsWebSite();
    // Opens an address in the user's browser; tests replace the opener.
    void launchURL(const QUrl &url);
    static std::function<bool(const QUrl &)> &urlOpener();

    // Closes all windows, then quits when they all closed.
    void quit();

    // What happens once no document window is left: quit or show the start window.
    void lastWindowClosed();
    QuoStartWindow *startWindow();
    bool isStartWindowVisible() const;
    // Shows the start window with `problems` listed (may be empty).
    void showStartWindow(const QStringList &problems = {});

signals:
    void documentWindowOpened(QuoDocumentWindow *window);
    void quitRequested();

private:
    QuoUserDefaults &m_settings;
    QuoDocumentWindow *addWindowForDocument(class QuoDocument *document);
    void windowClosed(QuoDocumentWindow *window);
    void rememberRecent(const QString &path);
    QuoDocumentWindow *windowForPath(const QString &path) const;
    void reportOpenFailure(const QString &message, QWidget *origin);

    QList<QuoDocumentWindow *> m_windows;
    QPointer<QuoStartWindow> m_startWindow;
    QPointer<QWidget> m_preferencesWindow;
    QPointer<QWidget> m_filtersWindow;
    bool m_quitting = false;
    bool m_quitPending = false;
};
