// SPDX-License-Identifier: MIT
#include "gui/stats/QuoStatisticsWindow.h"

#include "core/settings/QuoSettings.h"
#include "core/document/QuoDocument.h"
#include "core/model/QuoDateUtility.h"
#include "core/model/QuoTaskList.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shows counts of a document's tasks as three labels, four charts and a line of notes, and keeps
// them current while the window is open. The charts, series and axes are made once in the
// constructor; afterwards only their contents change. Changes to the task list, the archive path
// setting or the calendar day go to scheduleUpdate(), which merges them into one run of
// updateNow(). That run refreshes the archive counts, computes m_statistics and passes its parts
// to the show methods. Colours follow separately through applyPalette().
QChart *newChart(QWidget *window, QList<QChartView *> &views, const QString &name)
{
    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The view takes ownership of the chart, and the window owns the view.
    auto *view = new QChartView(chart, window);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setMinimumSize(240, 200);
    // The order of creation becomes the index in the list, which the grid in the constructor uses.
    views.append(view);
    return chart;
}

// The largest count on an axis: a little room above the highest bar, and at least 1.
qreal axisTop(qsizetype highest)
{
    // A highest count of 7 gives 7, and an empty chart gives 1, so the axis never shrinks to a
    // range from 0 to 0. Any room above the bars comes from applyNiceNumbers(), which the callers
    // run afterwards.
    return std::max<qreal>(1, qreal(highest));
}

} // namespace

// Builds the empty charts, connects the sources of change and fills everything once. The document
// must not be null, as its name, task list and settings are used here directly.
QuoStatisticsWindow::QuoStatisticsWindow(QuoDocument *document, QWidget *owner)
    : QWidget(owner, Qt::Window), m_document(document)
{
    setObjectName(QStringLiteral("statisticsWindow"));
    // Closing destroys the window, so a later showFor() builds a new one with fresh statistics.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Statistics of %1").arg(document->fileName()));
    resize(1100, 820);

    m_openLabel = new QLabel(this);
    m_openLabel->setObjectName(QStringLiteral("openTasksLabel"));
    m_overdueLabel = new QLabel(this);
    m_overdueLabel->setObjectName(QStringLiteral("overdueLabel"));
    m_dueTodayLabel = new QLabel(this);
    m_dueTodayLabel->setObjectName(QStringLiteral("dueTodayLabel"));
    for (QLabel *label : {m_openLabel, m_overdueLabel, m_dueTodayLabel}) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 1.4);
        label->setFont(font);
    }
    // The font is read back after the loop so that the bold version keeps the enlarged size.
    QFont bold = m_overdueLabel->font();
    bold.setBold(true);
    m_overdueLabel->setFont(bold);
    m_notesLabel = new QLabel(this);
    m_notesLabel->setObjectName(QStringLiteral("notesLabel"));
    m_notesLabel->setWordWrap(true);
    m_notesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Completed and created per week, side by side.
    m_weeksChart = newChart(this, m_views, QStringLiteral("weeksChart"));
    m_weeksChart->setTitle(tr("Completed and created per week"));
    m_completedSet = new QBarSet(tr("Completed"));
    m_createdSet = new QBarSet(tr("Created"));
    auto *weekSeries = new QBarSeries;
    weekSeries->append(m_completedSet);
    weekSeries->append(m_createdSet);
    m_weeksChart->addSeries(weekSeries);
    m_weekAxis = new QBarCategoryAxis;
    m_weekAxis->setLabelsAngle(-90);
    m_weekCountAxis = new QValueAxis;
    m_weekCountAxis->setLabelFormat(QStringLiteral("%d"));
    m_weeksChart->addAxis(m_weekAxis, Qt::AlignBottom);
    m_weeksChart->addAxis(m_weekCountAxis, Qt::AlignLeft);
    // A series can only be attached to an axis once both belong to the same chart, hence the order
    // of addSeries(), addAxis() and attachAxis().
    weekSeries->attachAxis(m_weekAxis);
    weekSeries->attachAxis(m_weekCountAxis);
    m_weeksChart->legend()->setAlignment(Qt::AlignTop);

    // Open tasks by project and by context: horizontal bars, the most at the top.
    auto namesChart = [this](const QString &name, QChart **chart, QBarSet **set, QBarCategoryAxis **names,
                             QValueAxis **counts) {
        *chart = newChart(this, m_views, name);
        *set = new QBarSet(tr("Open tasks"));
        // The lambda creates the objects itself, so it takes the addresses of the member pointers
        // and fills them in. The chart's title is left to updateNow(), as it contains counts.
        auto *series = new QHorizontalBarSeries;
        series->append(*set);
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        (*chart)->addSeries(series);
        *names = new QBarCategoryAxis;
        *counts = new QValueAxis;
        (*counts)->setLabelFormat(QStringLiteral("%d"));
        (*chart)->addAxis(*names, Qt::AlignLeft);
        (*chart)->addAxis(*counts, Qt::AlignBottom);
        series->attachAxis(*names);
        series->attachAxis(*counts);
        (*chart)->legend()->hide();
    };
    // These two calls must stay between the weeks chart and the priorities chart: they make the
    // projects view number 1 and the contexts view number 2.
    namesChart(QStringLiteral("projectsChart"), &m_projectsChart, &m_projectSet, &m_projectAxis, &m_projectCountAxis);
    namesChart(QStringLiteral("contextsChart"), &m_contextsChart, &m_contextSet, &m_contextAxis, &m_contextCountAxis);

    m_prioritiesChart = newChart(this, m_views, QStringLiteral("prioritiesChart"));
    m_prioritiesChart->setTitle(tr("Priorities of open tasks"));
    m_prioritySeries = new QPieSeries;
    m_prioritySeries->setPieSize(0.8);
    m_prioritiesChart->addSeries(m_prioritySeries);
    // The slices are named in the legend: labels around a pie get cut off at its sides.
    m_prioritiesChart->legend()->setAlignment(Qt::AlignRight);

    auto *summary = new QHBoxLayout;
    summary->addWidget(m_openLabel);
    summary->addSpacing(24);
    summary->addWidget(m_overdueLabel);
    summary->addSpacing(24);
    summary->addWidget(m_dueTodayLabel);
    summary->addStretch(1);
    auto *charts = new QGridLayout;
    // By order of creation the views are 0 weeks, 1 projects, 2 contexts and 3 priorities. Weeks
    // and priorities share the top row, projects and contexts the bottom one.
    charts->addWidget(m_views[0], 0, 0, 1, 2);
    charts->addWidget(m_views[3], 0, 2);
    charts->addWidget(m_views[1], 1, 0, 1, 1);
    charts->addWidget(m_views[2], 1, 1, 1, 2);
    // The three columns let the rows divide differently: with 3, 1 and 2 the top row splits 4 to 2
    // and the bottom row 3 to 3.
    charts->setColumnStretch(0, 3);
    charts->setColumnStretch(1, 1);
    charts->setColumnStretch(2, 2);
    // Fifteen names need more height than the weeks' bars.
    charts->setRowStretch(0, 2);
    charts->setRowStretch(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(summary);
    layout->addLayout(charts, 1);
    layout->addWidget(m_notesLabel);

    m_updateTimer.setSingleShot(true);
    // An interval of 0 fires as soon as the event loop is reached again, after the code that
    // reported the change has returned.
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &QuoStatisticsWindow::updateNow);
    // One batch of the task list is one user action (or one read of the file).
    connect(document->tasks(), &QuoTaskList::changed, this, &QuoStatisticsWindow::scheduleUpdate);
    // The window has nothing to show without its document, so it closes, and thereby deletes
    // itself, along with it.
    connect(document, &QObject::destroyed, this, &QWidget::close);
    connect(&document->settings(), &QuoSettings::valueChanged, this, [this](const QString &key) {
        if (key == u"archiveFilePath")
            scheduleUpdate();
    });
    // Midnight causes no change in the task list, so the date is checked every minute; a window
    // left open is at most about a minute behind.
    m_dayTimer.setInterval(60 * 1000);
    connect(&m_dayTimer, &QTimer::timeout, this, &QuoStatisticsWindow::updateIfTheDayChanged);
    m_dayTimer.start();

    applyPalette();
    // Called directly rather than scheduled, so the window has its contents before it is first
    // shown.
    updateNow();
}

QuoStatisticsWindow::~QuoStatisticsWindow() = default;

// Brings up the statistics of a document, reusing a window that this owner already has for it.
// Only direct children are searched, which is where the constructor's parent argument puts them.
QuoStatisticsWindow *QuoStatisticsWindow::showFor(QWidget *owner, QuoDocument *document)
{
    QuoStatisticsWindow *window = nullptr;
    for (QuoStatisticsWindow *w : owner->findChildren<QuoStatisticsWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->m_document == document)
            window = w;
    }
    if (!window)
        window = new QuoStatisticsWindow(document, owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Works out which archive file to count. A document without a path gives an empty result; an empty
// setting falls back to "done.txt", and the document's own path is passed along with the name.
QString QuoStatisticsWindow::archivePath() const
{
    if (!m_document || m_document->filePath().isEmpty())
        return QString();
    const QString setting = m_document->settings().stringForKey(QStringLiteral("archiveFilePath"));
    return QuoDocument::archivePathFor(setting.isEmpty() ? QStringLiteral("done.txt") : setting, m_document->filePath());
}

void QuoStatisticsWindow::updateIfTheDayChanged()
{
    // The comparison is with the day of the last computed statistics, so minutes within the same
    // day cost no update.
    if (QuoDateUtility::today() != m_statistics.today)
        scheduleUpdate();
}

void QuoStatisticsWindow::scheduleUpdate()
{
    // Ten changes before the event loop runs again start the timer once and lead to one recount.
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void QuoStatisticsWindow::updateNow()
{
    // A direct call makes a waiting update superfluous, so it is cancelled.
    m_updateTimer.stop();
    if (!m_document)
        return;
    // The archive must be refreshed first, since its counts go into the computation below.
    m_archive.refresh(archivePath());
    QuoStatisticsOptions options;
    // Day and week start are read once per update, so all the figures rest on the same values.
    options.today = QuoDateUtility::today();
    options.firstDayOfWeek = QLocale().firstDayOfWeek();
    m_statistics = QuoTaskStatistics::compute(m_document->taskList(), m_archive.counts(), options);
    setWindowTitle(tr("Statistics of %1").arg(m_document->fileName()));
    showSummary();
    showWeeks();
    showNames(m_projectSet, m_projectAxis, m_projectCountAxis, m_statistics.projects);
    m_projectsChart->setTitle(m_statistics.projectCount == 0
                                  ? tr("No open task has a project")
                                  : tr("Open tasks by project (%1 of %2)")
                                        .arg(m_statistics.projects.size())
                                        .arg(m_statistics.projectCount));
    showNames(m_contextSet, m_contextAxis, m_contextCountAxis, m_statistics.contexts);
    m_contextsChart->setTitle(m_statistics.contextCount == 0
                                  ? tr("No open task has a context")
                                  : tr("Open tasks by context (%1 of %2)")
                                        .arg(m_statistics.contexts.size())
                                        .arg(m_statistics.contextCount));
    showPriorities();
    // Sent last, when the labels and all four charts show the new figures.
    emit updated();
}

void QuoStatisticsWindow::showSummary()
{
    const QuoTaskStatistics &s = m_statistics;
    m_openLabel->setText(tr("Open tasks: %1").arg(s.openTasks));
    m_overdueLabel->setText(tr("Overdue: %1").arg(s.overdue));
    m_dueTodayLabel->setText(tr("Due today: %1").arg(s.dueToday));
    QStringList notes;
    // Qt numbers the weekdays from 1 for Monday to 7 for Sunday in both the enum and dayName(), so
    // the cast is enough. This note is added every time; the others depend on the data.
    notes.append(tr("Weeks start on %1.").arg(QLocale().dayName(int(s.firstDayOfWeek))));
    if (s.withoutCreationDate > 0)
        notes.append(tr("Tasks without creation date, not counted as created: %1.").arg(s.withoutCreationDate));
    if (!s.archiveNote.isEmpty())
        notes.append(s.archiveNote);
    m_notesLabel->setText(notes.join(u' '));
}

void QuoStatisticsWindow::showWeeks()
{
    const QString format = tr("d MMM", "the date format of a week's first day under its bars");
    QStringList labels;
    qsizetype highest = 0;
    for (const QuoWeekCounts &w : m_statistics.weeks) {
        labels.append(QLocale().toString(w.weekStart, format));
        // Both sets share one count axis, so the highest bar of either decides: 4 completed and 9
        // created give 9.
        highest = std::max({highest, w.completed, w.created});
    }
    // The week labels seldom differ between two updates, so the axis is rebuilt only when they do.
    if (m_weekAxis->categories() != labels) {
        m_weekAxis->clear();
        m_weekAxis->append(labels);
    }
    QList<qreal> completed, created;
    for (const QuoWeekCounts &w : m_statistics.weeks) {
        completed.append(qreal(w.completed));
        created.append(qreal(w.created));
    }
    // append() adds to what a set already holds, so the old values are removed first; otherwise
    // each update would add another run of weeks.
    m_completedSet->remove(0, m_completedSet->count());
    m_completedSet->append(completed);
    m_createdSet->remove(0, m_createdSet->count());
    m_createdSet->append(created);
    // The legend carries the totals over all the weeks shown.
    m_completedSet->setLabel(tr("Completed (%1)").arg(m_statistics.completedInWeeks));
    m_createdSet->setLabel(tr("Created (%1)").arg(m_statistics.createdInWeeks));
    m_weekCountAxis->setRange(0, axisTop(highest));
    // This rounds the range the axis has at that moment, so it has to follow setRange().
    m_weekCountAxis->applyNiceNumbers();
}

// Refills one of the two bar charts of names, for projects or contexts. An empty list leaves the
// chart without bars or names and the axis starting from a range of 0 to 1.
void QuoStatisticsWindow::showNames(QBarSet *set, QBarCategoryAxis *names, QValueAxis *counts,
                                    const QList<QuoNamedCount> &top)
{
    // Horizontal bars are drawn from the bottom up: the most goes last.
    QStringList labels;
    QList<qreal> values;
    qsizetype highest = 0;
    // Walking backwards turns a 9, b 4, c 1 into c, b, a, which puts a at the top of the chart.
    // Labels and values are filled in the same pass, so each bar keeps its name.
    for (auto it = top.crbegin(); it != top.crend(); ++it) {
        labels.append(it->name);
        values.append(qreal(it->count));
        highest = std::max(highest, it->count);
    }
    // The values go before the names and return after them, so at no step does the chart hold bars
    // without a category.
    set->remove(0, set->count());
    names->clear();
    names->append(labels);
    set->append(values);
    counts->setRange(0, axisTop(highest));
    counts->applyNiceNumbers();
}

void QuoStatisticsWindow::showPriorities()
{
    // Clearing deletes the old slices; each update makes new ones, as the set of priorities in use
    // may have changed.
    m_prioritySeries->clear();
    for (const QuoPriorityCount &p : m_statistics.priorities) {
        // The character '~' marks the tasks without priority and is shown as a word; 'A' becomes
        // "(A)", and with 3 tasks the legend reads "(A): 3".
        const QString name = p.priority == u'~' ? tr("None", "the open tasks without priority, in the legend of the priorities") : QStringLiteral("(%1)").arg(QChar(p.priority));
        m_prioritySeries->append(QStringLiteral("%1: %2").arg(name).arg(p.count), qreal(p.count));
    }
    m_prioritiesChart->setTitle(m_statistics.openTasks == 0 ? tr("No open tasks") : tr("Priorities of open tasks"));
}

void QuoStatisticsWindow::changeEvent(QEvent *event)
{
    // The base class handles the event first, and the charts are then recoloured, since they do
    // not take their colours from the widget palette by themselves.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyPalette();
}

// Colours all charts to match the window's palette. Within each chart the theme comes first,
// because setting it overwrites the brushes, pens and fonts that the later lines adjust.
void QuoStatisticsWindow::applyPalette()
{
    const QPalette pal = palette();
    // Lightness runs from 0 to 255, so a window colour in the darker half, such as a grey of 32,
    // selects the dark theme.
    const bool dark = pal.color(QPalette::Window).lightness() < 128;
    for (QChartView *view : std::as_const(m_views)) {
        QChart *chart = view->chart();
        chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        chart->setDropShadowEnabled(false);
        chart->setBackgroundBrush(pal.brush(QPalette::Base));
        chart->setBackgroundPen(Qt::NoPen);
        chart->setTitleBrush(pal.brush(QPalette::Text));
        chart->legend()->setLabelColor(pal.color(QPalette::Text));
        // The pie chart has no axes, so this loop does nothing for it.
        for (QAbstractAxis *axis : chart->axes()) {
            axis->setLabelsBrush(pal.brush(QPalette::Text));
            axis->setGridLineColor(pal.color(QPalette::Mid));
            axis->setLinePenColor(pal.color(QPalette::Mid));
        }
        view->setBackgroundBrush(pal.brush(QPalette::Base));
    }
    // The counts of these bars stand outside the bar ends, on the chart's background, so they need
    // the palette's text colour to be readable there.
    for (QBarSet *set : {m_projectSet, m_contextSet})
        set->setLabelColor(pal.color(QPalette::Text));
    // A name taller than its row is drawn as "...": a smaller font than the theme's (which
    // setTheme() just put back) keeps fifteen of them readable.
    for (QBarCategoryAxis *names : {m_projectAxis, m_contextAxis}) {
        QFont font = names->labelsFont();
        // The factor applies to the theme's size each time: 10 points give 8.5 on every call.
        // Without the theme being set first, repeated palette changes would shrink the names
        // further and further.
        font.setPointSizeF(font.pointSizeF() * 0.85);
        names->setLabelsFont(font);
    }
}
