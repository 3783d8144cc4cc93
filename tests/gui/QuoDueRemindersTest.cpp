// SPDX-License-Identifier: MIT
// Reminders of due tasks against a fake notification service on a private D-Bus bus that
// the test starts: what the service receives, the action that raises the window with the
// due tasks, and a bus without a service.

#include "QuoAppControllerFixture.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/model/QuoTask.h"
#include "gui/app/QuoDesktopNotifications.h"
#include "gui/app/QuoDueReminders.h"
#include "gui/document/QuoDocumentWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace QuoGuiTest;

// A bus of the test's own: dbus-daemon with a configuration that starts no services, so
// nothing but the fake answers org.freedesktop.Notifications.
class PrivateBus {
public:
    // Each early return leaves m_address empty, and isRunning() reports just that, so a missing
    // dbus-daemon becomes a skipped test instead of a failure.
    PrivateBus()
    {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen>\n"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        // Closing flushes the buffered text to disk; the daemon reads the file as soon as it
        // starts.
        file.close();
        // Without forking, the daemon stays the direct child of m_daemon, so the destructor's
        // kill() reaches the bus itself. The printed address goes to standard output, where the
        // loop below picks it up.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // The address is the daemon's first line: waiting for it is waiting for the bus.
        QDeadlineTimer deadline(10000);
        // Ends on a full line, after ten seconds, or when the daemon exits, for instance because
        // it rejects the configuration. The lower bound of 1 covers a deadline that runs out
        // between the check and the call.
        while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
            m_daemon.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps named connections for the whole process, and connecting again under a known
        // name returns the old one. Since the tests reuse "fake" and "quo", a name left behind
        // would tie the next test to a dead bus.
        for (const QString &name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        // The process has to be gone before the members are destroyed: m_daemon must not be
        // destroyed while running, and m_dir holds the socket and the configuration.
        m_daemon.waitForFinished(10000);
    }
    bool isRunning() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Declared before m_daemon so that it is destroyed after it, and the directory outlasts the
    // process that uses it.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Fields stand in the order of Notify()'s parameters, because Notify() fills the struct by
// position.
struct ReceivedNotification {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// Answers as a desktop's notification service does and keeps what it received.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The object is registered before the name is claimed, so a client that finds the service also
    // finds the object. Just the public slots are exported, under the interface named in
    // Q_CLASSINFO; invokeAction() stays local to the test.
    FakeNotificationService(QDBusConnection bus, QStringList capabilities)
        : m_bus(std::move(bus)), m_capabilities(std::move(capabilities))
    {
        m_bus.registerObject(QuoDesktopNotifications::objectPath(), this, QDBusConnection::ExportAllSlots);
        m_registered = m_bus.registerService(QuoDesktopNotifications::serviceName());
    }
    bool isRegistered() const { return m_registered; }
    QList<ReceivedNotification> received;

    // Sends the signal a desktop emits when the user clicks a notification. It names no
    // destination, so it is a broadcast, and it takes effect once the receiver's event loop runs.
    // `id` has to be one that Notify() returned.
    void invokeAction(uint id, const QString &key)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QuoDesktopNotifications::objectPath(),
                                                         QuoDesktopNotifications::serviceName(),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        m_bus.send(signal);
    }

public slots:
    QStringList GetCapabilities() { return m_capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        received.append({appName, replacesId, appIcon, summary, body, actions, hints, timeout});
        emit notified();
        // A new notification gets 100 plus the number received so far, so the first is 101; a
        // replacement keeps its id. The result is thus not 0, the value the tests below expect for
        // a reminder that failed.
        return replacesId ? replacesId : uint(100 + received.size());
    }

signals:
    void notified();

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    bool m_registered = false;
};

class DueRemindersTest : public AppControllerFixture {
protected:
    // Skipping here leaves out the test body but not TearDown(), which therefore has to cope with
    // members that are still null.
    void SetUp() override
    {
        AppControllerFixture::SetUp();
        m_bus = std::make_unique<PrivateBus>();
        if (!m_bus->isRunning())
            GTEST_SKIP() << "dbus-daemon could not start a private bus";
    }
    void TearDown() override
    {
        // Users go before what they use: the reminders hold plain pointers to the notifications
        // and the controller. The bus goes last, since its destructor drops the connections the
        // others were given.
        m_reminders.reset();
        m_notifications.reset();
        m_fake.reset();
        AppControllerFixture::TearDown();
        m_bus.reset();
    }
    // Builds the objects without sending anything. The clock reads m_now on each call, so "today"
    // is fixed. When called a second time in one test, m_reminders must be reset first, or the old
    // reminders would briefly point to destroyed notifications.
    void startReminders(const QDBusConnection &bus)
    {
        m_notifications = std::make_unique<QuoDesktopNotifications>(bus);
        m_reminders = std::make_unique<QuoDueReminders>(m_controller.get(), m_notifications.get(),
                                                        QuoUserDefaults::standard(), [this] { return m_now; });
    }
    // Waits for the reminders of `count` lists to have gone out (or failed).
    std::vector<quint32> remindAndWait(int count, bool start = false)
    {
        // Returns the ids in the order they were reported, 0 standing for a failure. On a timeout
        // the list is shorter than `count`, which is why callers check its size.
        std::vector<quint32> ids;
        // Ends the connection on return; the lambda refers to the local `ids` and must not run
        // later.
        QObject context;
        QObject::connect(m_reminders.get(), &QuoDueReminders::reminderSent, &context,
                         [&ids](QuoDocumentWindow *, quint32 id) { ids.push_back(id); });
        // With `start` set, start() alone has to lead to the reminder, with no call of remind().
        if (start)
            m_reminders->start();
        else
            m_reminders->remind();
        QDeadlineTimer deadline(10000);
        // The fake service lives in this thread too, so its Notify() slot runs only while events
        // are processed; a plain blocking wait would stall both sides.
        while (int(ids.size()) < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return ids;
    }

    // The due dates in the tests are relative to this day: 2026-12-20 is due today, 2026-12-18 is
    // overdue.
    QDateTime m_now{QDate(2026, 12, 20), QTime(8, 30)};
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeNotificationService> m_fake;
    std::unique_ptr<QuoDesktopNotifications> m_notifications;
    std::unique_ptr<QuoDueReminders> m_reminders;
};

TEST_F(DueRemindersTest, EachListWithDueTasksGetsOneNotificationWhoseActionShowsThem)
{
    // Announcing "body-markup" is what makes the body arrive escaped, as checked below.
    m_fake = std::make_unique<FakeNotificationService>(m_bus->connect(QStringLiteral("fake")),
                                                      QStringList{QStringLiteral("body"), QStringLiteral("actions"),
                                                                  QStringLiteral("body-markup")});
    ASSERT_TRUE(m_fake->isRegistered());
    QuoDocumentWindow *work = m_controller->openDocumentFromFilePath(write(
        QStringLiteral("work.txt"),
        "pay rent due:2026-12-20\n(A) call <Bob> & co due:2026-12-18\nx 2026-12-19 done due:2026-12-19\n"
        "later due:2026-12-24\nreview due:2026-12-20\nplan due:2026-12-20\n"));
    // Neither task is due by the fixed day, so this list must not produce a notification.
    QuoDocumentWindow *home = m_controller->openDocumentFromFilePath(
        write(QStringLiteral("home.txt"), "nothing due here\nlater due:2027-01-01\n"));
    ASSERT_TRUE(work && home);
    startReminders(m_bus->connect(QStringLiteral("quo")));

    const std::vector<quint32> ids = remindAndWait(1, true);
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(m_fake->received.size(), 1);
    const ReceivedNotification &n = m_fake->received.first();
    EXPECT_EQ(n.appName, QStringLiteral("Quo"));
    EXPECT_EQ(n.appIcon, QStringLiteral("org.quo_editor.Quo"));
    // Rent, review and plan are due today and the call is overdue. The completed task does not
    // count although its date has passed, nor does the one due on the 24th.
    EXPECT_EQ(n.summary, QStringLiteral("3 tasks due today, 1 overdue"));
    // Three of the four tasks are listed, the overdue one first; "plan" is the one left for "and 1
    // more".
    EXPECT_EQ(n.body, QStringLiteral("work.txt\n• (A) call &lt;Bob&gt; &amp; co due:2026-12-18\n"
                                     "• pay rent due:2026-12-20\n• review due:2026-12-20\nand 1 more"));
    // Actions travel as pairs of key and label; the key is what invokeAction() sends back below.
    EXPECT_EQ(n.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Show Tasks")}));
    EXPECT_EQ(n.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.quo_editor.Quo"));
    EXPECT_EQ(n.replacesId, 0u);
    // In the notification protocol, -1 leaves the display time to the service.
    EXPECT_EQ(n.timeout, -1);

    // The next reminder of the same list replaces the last one.
    ASSERT_EQ(remindAndWait(1).size(), 1u);
    ASSERT_EQ(m_fake->received.size(), 2);
    EXPECT_EQ(m_fake->received.last().replacesId, ids.front());

    // The action raises the list's window, showing its due tasks and nothing else.
    work->searchField()->setText(QStringLiteral("rent"));
    // Puts the other window in front and minimizes this one, so the checks on visibility below
    // depend on the action.
    home->show();
    home->activateWindow();
    work->showMinimized();
    m_fake->invokeAction(ids.front(), QStringLiteral("default"));
    QDeadlineTimer deadline(10000);
    // The search for "rent" matches one task and the whole file has six, so a count of four means
    // that the action has been handled.
    while (work->document()->arrayController()->arrangedObjects().size() != 4 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QStringList shown;
    for (const QuoTaskPtr &task : work->document()->arrayController()->arrangedObjects())
        shown << task->rawText();
    // Sorted so that the comparison does not depend on the order of the view.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("(A) call <Bob> & co due:2026-12-18"),
                                  QStringLiteral("pay rent due:2026-12-20"), QStringLiteral("plan due:2026-12-20"),
                                  QStringLiteral("review due:2026-12-20")}));
    EXPECT_TRUE(work->searchField()->text().isEmpty());
    EXPECT_TRUE(work->isVisible());
    EXPECT_FALSE(work->isMinimized());
    // The other list keeps its view.
    EXPECT_EQ(home->document()->arrayController()->arrangedObjects().size(), 2);
}

TEST_F(DueRemindersTest, AServiceWithoutMarkupGetsThePlainBody)
{
    m_fake = std::make_unique<FakeNotificationService>(m_bus->connect(QStringLiteral("fake")),
                                                      QStringList{QStringLiteral("body")});
    ASSERT_TRUE(m_fake->isRegistered());
    ASSERT_TRUE(m_controller->openDocumentFromFilePath(write(QStringLiteral("a&b.txt"), "call <Bob> due:2026-12-01\n")));
    startReminders(m_bus->connect(QStringLiteral("quo")));
    ASSERT_EQ(remindAndWait(1).size(), 1u);
    ASSERT_EQ(m_fake->received.size(), 1);
    // A single task takes the singular, and the part for tasks due today is dropped when there are
    // none.
    EXPECT_EQ(m_fake->received.first().summary, QStringLiteral("1 task overdue"));
    EXPECT_EQ(m_fake->received.first().body, QStringLiteral("a&b.txt\n• call <Bob> due:2026-12-01"));
}

TEST_F(DueRemindersTest, WithoutANotificationServiceOrABusNothingIsShownAndNothingFails)
{
    QuoDocumentWindow *window = m_controller->openDocumentFromFilePath(
        write(QStringLiteral("todo.txt"), "pay rent due:2026-12-20\n"));
    ASSERT_TRUE(window);

    // A bus where nobody answers for notifications.
    startReminders(m_bus->connect(QStringLiteral("quo")));
    // A failed reminder is still reported, with id 0, so the wait ends with one entry instead of
    // running into the deadline.
    EXPECT_EQ(remindAndWait(1), (std::vector<quint32>{0}));

    // No bus at all.
    m_reminders.reset();
    m_notifications.reset();
    // No connection was made under this name, so Qt hands back one that is not connected.
    startReminders(QDBusConnection(QStringLiteral("not connected")));
    EXPECT_EQ(remindAndWait(1), (std::vector<quint32>{0}));
    EXPECT_EQ(window->document()->arrayController()->arrangedObjects().size(), 1);
}

TEST_F(DueRemindersTest, TheScheduleFollowsTheSettings)
{
    startReminders(QDBusConnection(QStringLiteral("not connected")));
    // Before any setting is changed, reminders are on and set for nine o'clock.
    EXPECT_TRUE(m_reminders->schedule()->isEnabled());
    EXPECT_EQ(m_reminders->schedule()->timeOfDay(), QTime(9, 0));
    QuoUserDefaults::standard().setBool(false, QStringLiteral("remindersEnabled"));
    QuoUserDefaults::standard().setObject(QStringLiteral("18:45"), QStringLiteral("reminderTimeOfDay"));
    // The existing schedule reflects the new settings at once, without start() or a new object.
    EXPECT_FALSE(m_reminders->schedule()->isEnabled());
    EXPECT_EQ(m_reminders->schedule()->timeOfDay(), QTime(18, 45));
    QuoUserDefaults::standard().setObject(QStringLiteral("soon"), QStringLiteral("reminderTimeOfDay"));
    // Text that is not a time falls back to the default of 9:00, not to the 18:45 set before it.
    EXPECT_EQ(m_reminders->schedule()->timeOfDay(), QTime(9, 0));
}

} // namespace

#include "QuoDueRemindersTest.moc"
