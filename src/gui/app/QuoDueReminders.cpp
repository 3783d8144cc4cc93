// SPDX-License-Identifier: MIT
#include "gui/app/QuoDueReminders.h"

#include "core/settings/QuoSettings.h"
#include "core/document/QuoDocument.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/model/QuoDateUtility.h"
#include "core/reminders/QuoDueReminder.h"
#include "gui/app/QuoAppController.h"
#include "gui/app/QuoDesktopNotifications.h"
#include "gui/document/QuoDocumentWindow.h"

#include <QLineEdit>

namespace {

// Turns the schedule's remindersDue signal into notifications per document window, and an action
// on one of them back into a raised, filtered window. Two hashes link these steps: one leads from
// a notification id to its window, the other from a window to the id that its next reminder
// replaces. Settings reach the schedule through readSettings().
const QString kEnabledKey = QStringLiteral("remindersEnabled");
const QString kTimeKey = QStringLiteral("reminderTimeOfDay");

} // namespace

// m_clock copies the parameter before m_schedule moves from it. Members are initialised in the
// order they are declared, so m_clock has to stay declared before m_schedule.
QuoDueReminders::QuoDueReminders(QuoAppController *controller, QuoDesktopNotifications *notifications,
                                 QuoSettings &settings, QuoReminderSchedule::Clock clock, QObject *parent)
    : QObject(parent), m_controller(controller), m_notifications(notifications), m_settings(settings),
      m_clock(clock), m_schedule(std::move(clock))
{
    readSettings();
    connect(&m_settings, &QuoSettings::valueChanged, this, [this](const QString &key) {
        // An empty key counts as a change that may concern both settings.
        if (key == kEnabledKey || key == kTimeKey || key.isEmpty())
            readSettings();
    });
    connect(&m_schedule, &QuoReminderSchedule::remindersDue, this, [this](QuoReminderReason) { remind(); });
    connect(m_notifications, &QuoDesktopNotifications::actionInvoked, this,
            [this](quint32 id, const QString &) {
                // Ids that are not in the hash, and windows destroyed since, give a null pointer
                // and are ignored. The action key makes no difference.
                if (QuoDocumentWindow *window = m_windowOfNotification.value(id))
                    showDueTasks(window);
            });
    // Only the way from id to window is dropped; the window's last id remains for replacesId.
    connect(m_notifications, &QuoDesktopNotifications::notificationClosed, this,
            [this](quint32 id) { m_windowOfNotification.remove(id); });
}

void QuoDueReminders::readSettings()
{
    m_schedule.setEnabled(m_settings.boolForKey(kEnabledKey));
    m_schedule.setTimeOfDay(QuoDueReminder::timeOfDayFromSetting(m_settings.stringForKey(kTimeKey)));
}

QDate QuoDueReminders::today() const
{
    return (m_clock ? m_clock() : QuoDateUtility::now()).date();
}

void QuoDueReminders::start()
{
    readSettings();   // the launch arguments' values count too
    m_schedule.start();
}

void QuoDueReminders::remind()
{
    if (!m_controller)
        return;
    const QDate day = today();
    for (QuoDocumentWindow *window : m_controller->documentWindows()) {
        const QuoDueSummary summary = QuoDueReminder::summarize(window->document()->taskList(), day);
        if (summary.isEmpty())
            continue;
        QuoDesktopNotifications::Notification notification;
        notification.summary = QuoDueReminder::summaryText(summary);
        const QString name = window->displayName();
        // Captured by value, because the body may be built after remind() has returned, once the
        // service has told its capabilities.
        notification.bodyFor = [summary, name](bool markup) {
            return QuoDueReminder::bodyText(summary, name, markup);
        };
        notification.actions = {QStringLiteral("default"), tr("Show Tasks")};
        // A window without an earlier notification yields 0, which replaces nothing.
        notification.replacesId = m_lastNotificationOf.value(window);
        QPointer<QuoDocumentWindow> target(window);
        QPointer<QuoDueReminders> self(this);
        // The reply can arrive after the window or this object is gone, so both are checked
        // through QPointers before use.
        m_notifications->notify(notification, [this, self, target](quint32 id) {
            if (!self)
                return;
            if (target && id != 0) {
                m_windowOfNotification.insert(id, target);
                m_lastNotificationOf.insert(target.data(), id);
            }
            emit reminderSent(target.data(), id);
        });
    }
}

void QuoDueReminders::showDueTasks(QuoDocumentWindow *window)
{
    if (!window)
        return;
    // The search would narrow the list further: it is cleared first (which puts back the
    // preset), then the due filter replaces the preset until the next filter choice.
    window->searchField()->clear();
    QuoDocument *document = window->document();
    // The day is taken at the click: a notification sent on Monday and clicked on Tuesday filters
    // for Tuesday.
    document->setActiveFilterPredicate(QuoDueReminder::filterPredicate(today()));
    document->updateTaskListMetadata();
    // Clears the minimised bit but keeps others, such as maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
