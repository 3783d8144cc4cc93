// SPDX-License-Identifier: MIT
#pragma once
// View ▸ Statistics: charts of one document's numbers (QuoTaskStatistics): tasks completed
// and created per week, open tasks by project, by context and by priority, and the overdue
// count. It follows the list live: every change batch of the document's task list renews the
// numbers at the next turn of the event loop (several changes in a row renew them once), and
// so does a new day. The archive is read again only when its file changed.
//
// The window belongs to its document window (it closes with it) and is deleted when closed.
// Its colours come from the application's palette, dark ones too.

#include "core/stats/QuoStatisticsArchive.h"
#include "core/stats/QuoTaskStatistics.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QuoDocument;
class QChart;
class QChartView;
class QBarSet;
class QBarCategoryAxis;
class QValueAxis;
class QPieSeries;

class QuoStatisticsWindow : public QWidget {
    Q_OBJECT
public:
    QuoStatisticsWindow(QuoDocument *document, QWidget *owner);
    ~QuoStatisticsWindow() override;

    // The statistics window of `owner` (a document window) for `document`: the one it has,
    // else a new one; shown, raised and activated.
    static QuoStatisticsWindow *showFor(QWidget *owner, QuoDocument *document);

    const QuoTaskStatistics &statistics() const { return m_statistics; }
    // The archive the numbers come from: the archive setting's file for this list, else
    // done.txt beside it (as quo-cli reads it); empty for a list that was never saved.
    QString archivePath() const;

    // Renews the numbers and charts now (otherwise that happens at the next event-loop turn
    // after a change).
    void updateNow();
    // Renews them at the next event-loop turn when today is another day than the one they
    // were counted on (a timer asks once a minute).
    void updateIfTheDayChanged();

signals:
    // The numbers and charts were renewed.
    void updated();

protected:
    void changeEvent(QEvent *event) override;

private:
    void scheduleUpdate();
    void applyPalette();
    void showWeeks();
    void showNames(QBarSet *set, QBarCategoryAxis *names, QValueAxis *counts, const QList<QuoNamedCount> &top);
    void showPriorities();
    void showSummary();

    QPointer<QuoDocument> m_document;
    QuoStatisticsArchive m_archive;
    QuoTaskStatistics m_statistics;
    QTimer m_updateTimer;   // zero-interval, single shot: coalesces changes
    QTimer m_dayTimer;      // looks for a new day once a minute

    QLabel *m_openLabel = nullptr;
    QLabel *m_overdueLabel = nullptr;
    QLabel *m_dueTodayLabel = nullptr;
    QLabel *m_notesLabel = nullptr;
    QList<QChartView *> m_views;

    QChart *m_weeksChart = nullptr;
    QBarSet *m_completedSet = nullptr;
    QBarSet *m_createdSet = nullptr;
    QBarCategoryAxis *m_weekAxis = nullptr;
    QValueAxis *m_weekCountAxis = nullptr;

    QChart *m_projectsChart = nullptr;
    QBarSet *m_projectSet = nullptr;
    QBarCategoryAxis *m_projectAxis = nullptr;
    QValueAxis *m_projectCountAxis = nullptr;

    QChart *m_contextsChart = nullptr;
    QBarSet *m_contextSet = nullptr;
    QBarCategoryAxis *m_contextAxis = nullptr;
    QValueAxis *m_contextCountAxis = nullptr;

    QChart *m_prioritiesChart = nullptr;
    QPieSeries *m_prioritySeries = nullptr;
};
