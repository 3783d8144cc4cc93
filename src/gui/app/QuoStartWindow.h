// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

// The small window shown while no document window is open: New, Open…, the
// recently opened files and Quit, plus a line telling which files could not be
// opened and why. It only emits requests; the application controller acts.
class QuoStartWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuoStartWindow(QWidget *parent = nullptr);

    void setRecentFiles(const QStringList &paths);
    // Problems to show (one per line); an empty list hides the message.
    void setProblems(const QStringList &problems);
    QStringList problems() const { return m_problems; }

signals:
    void newDocumentRequested();
    void openDocumentRequested();
    void openRecentRequested(const QString &path);
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_problemLabel = nullptr;
    QListWidget *m_recentList = nullptr;
    QLabel *m_recentTitle = nullptr;
    QStringList m_problems;
};
