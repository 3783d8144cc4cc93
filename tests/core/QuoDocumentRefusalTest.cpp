// SPDX-License-Identifier: MIT
// Commands the document refuses as a whole, as the editor runs them: a date a task line cannot
// hold, and archiving into the task list itself. Each row checks the alert, that no task and
// no undo step changed, and that the file's bytes are as before.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using QuoTestSupport::readAll;

namespace {

struct Alert {
    QString message, informative;
};

} // namespace

class QuoDocumentRefusal : public QuoDocumentFixture {
protected:
    void watchAlerts()
    {
        QObject::connect(m_doc.get(), &QuoDocument::alertRequested,
                         [this](const QString &m, const QString &i, const QString &) { m_alerts.push_back({m, i}); });
    }
    std::vector<Alert> m_alerts;
};

TEST_F(QuoDocumentRefusal, ChangesThatCannotBeWrittenAreRefusedWithAnAlertAndChangeNothing)
{
    const QString dateMessage = QuoCommandTexts::dateOutOfRangeMessage();
    const QString archiveMessage = QuoCommandTexts::archiveFailedMessage();
    struct Case {
        const char *name;
        QStringList lines;   // the file; every task is selected
        std::function<void()> setUp;
        std::function<void(QuoDocument &)> run;
        QString message;
        QString informativeContains;
    };
    auto setArchive = [this](const QString &value) {
        return [this, value] { setSetting(QStringLiteral("archiveFilePath"), value); };
    };
    auto relink = [this](bool symbolic) {
        return [this, symbolic] {
            const QByteArray list = QFile::encodeName(path());
            const QByteArray other = QFile::encodeName(path(QStringLiteral("other.txt")));
            if (symbolic)
                ASSERT_EQ(::symlink(list.constData(), other.constData()), 0);
            else
                ASSERT_EQ(::link(list.constData(), other.constData()), 0);
            setSetting(QStringLiteral("archiveFilePath"), path(QStringLiteral("other.txt")));
        };
    };
    const QString beyond = QStringLiteral("after 9999-12-31");
    const Case cases[] = {
        {"increase due past 9999", {"a due:9999-12-31"}, {}, [](QuoDocument &d) { d.increaseDueDateByOneDay(); },
         dateMessage, QStringLiteral("“a due:9999-12-31” would get a date")},
        {"decrease due before 0001", {"a due:0001-01-01"}, {}, [](QuoDocument &d) { d.decreaseDueDateByOneDay(); },
         dateMessage, beyond},
        {"set due 10000-01-01", {"a"}, {}, [](QuoDocument &d) { d.setDueDate(QDate(10000, 1, 1)); }, dateMessage, beyond},
        {"set threshold -1", {"a"}, {}, [](QuoDocument &d) { d.setThresholdDate(QDate(-1, 12, 31)); }, dateMessage, beyond},
        {"increase threshold past 9999", {"a t:9999-12-31"}, {},
         [](QuoDocument &d) { d.increaseThresholdDateByOneDay(); }, dateMessage, beyond},
        {"decrease threshold before 0001", {"a t:0001-01-01"}, {},
         [](QuoDocument &d) { d.decreaseThresholdDateByOneDay(); }, dateMessage, beyond},
        {"postpone 3000000", {"a due:2020-01-01", "b"}, {},
         [](QuoDocument &d) { EXPECT_TRUE(d.postpone(QStringLiteral("3000000"))); }, dateMessage, beyond},
        {"postpone by the largest qint64", {"a due:2020-01-01"}, {},
         [](QuoDocument &d) { EXPECT_TRUE(d.postpone(QStringLiteral("9223372036854775807"))); }, dateMessage, beyond},
        {"postpone by the smallest qint64", {"a due:2020-01-01"}, {},
         [](QuoDocument &d) { EXPECT_TRUE(d.postpone(QStringLiteral("-9223372036854775808"))); }, dateMessage, beyond},
        {"one of several tasks too far", {"a due:2020-01-01", "b due:9999-12-31"}, {},
         [](QuoDocument &d) { d.increaseDueDateByOneDay(); }, dateMessage, QStringLiteral("“b due:9999-12-31”")},
        {"complete rec:+1d on 9999-12-31", {"a due:9999-12-31 rec:+1d", "b"}, {},
         [](QuoDocument &d) { d.toggleTaskCompletion(); }, dateMessage, QStringLiteral("next occurrence")},
        {"complete rec:1y beyond any calendar", {"a rec:99999999999999999999y"}, {},
         [](QuoDocument &d) { d.toggleTaskCompletion(); }, dateMessage, QStringLiteral("next occurrence")},
        {"edit in place that completes rec:+1d on 9999-12-31", {"a due:9999-12-31 rec:+1d"}, {},
         [](QuoDocument &d) {
             d.initializeUpdateSelectedTask();
             d.getTaskListSelections().first()->setRawText(QStringLiteral("x 2020-03-04 a due:9999-12-31 rec:+1d"));
             d.finalizeUpdateSelectedTask();
         },
         dateMessage, QStringLiteral("next occurrence")},
        {"archive is the list, by its full name", {"x 2020-01-01 done", "open"},
         [this] { setSetting(QStringLiteral("archiveFilePath"), path()); },
         [](QuoDocument &d) { EXPECT_EQ(d.archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Failed); },
         archiveMessage, QStringLiteral("is this task list itself")},
        {"archive is the list, by a relative name", {"x 2020-01-01 done", "open"}, setArchive(QStringLiteral("todo.txt")),
         [](QuoDocument &d) { EXPECT_EQ(d.archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Failed); },
         archiveMessage, QStringLiteral("“todo.txt” is this task list itself")},
        {"archive is the list, through ..", {"x 2020-01-01 done", "open"},
         [this] {
             ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
             setSetting(QStringLiteral("archiveFilePath"), QStringLiteral("sub/../todo.txt"));
         },
         [](QuoDocument &d) { EXPECT_EQ(d.archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Failed); },
         archiveMessage, QStringLiteral("is this task list itself")},
        {"archive is the list, through a symlink", {"x 2020-01-01 done", "open"}, relink(true),
         [](QuoDocument &d) { EXPECT_EQ(d.archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Failed); },
         archiveMessage, QStringLiteral("is this task list itself")},
        {"archive is the list, through a hard link", {"x 2020-01-01 done", "open"}, relink(false),
         [](QuoDocument &d) { EXPECT_EQ(d.archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Failed); },
         archiveMessage, QStringLiteral("is this task list itself")},
        {"archive upon completion into the list", {"open"},
         [this] {
             setSetting(QStringLiteral("archiveFilePath"), QStringLiteral("todo.txt"));
             setSetting(QStringLiteral("archiveTasksUponCompletion"), 1);
         },
         [](QuoDocument &d) { d.toggleTaskCompletion(); }, archiveMessage, QStringLiteral("is this task list itself")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(QStringLiteral("other.txt")));
        setSetting(QStringLiteral("archiveFilePath"), path(QStringLiteral("done.txt")));
        setSetting(QStringLiteral("archiveTasksUponCompletion"), 0);
        m_alerts.clear();
        open(c.lines);
        if (c.setUp)
            c.setUp();
        select(c.lines);
        watchAlerts();
        const QByteArray before = readAll(path());
        const int stepsBefore = m_doc->undoManager()->undoStepCount();
        const QStringList textsBefore = texts();

        c.run(*m_doc);

        ASSERT_EQ(m_alerts.size(), 1u);
        EXPECT_EQ(m_alerts[0].message, c.message);
        EXPECT_TRUE(m_alerts[0].informative.contains(c.informativeContains)) << m_alerts[0].informative.toStdString();
        if (QByteArray(c.name) == "archive upon completion into the list") {
            // The completion itself is an edit; the archiving step moved nothing and wrote nothing.
            EXPECT_EQ(texts(), QStringList{"x 2020-03-04 open"});
        } else {
            EXPECT_EQ(texts(), textsBefore);
            EXPECT_EQ(m_doc->undoManager()->undoStepCount(), stepsBefore);
        }
        EXPECT_EQ(readAll(path()), before);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("done.txt"))));
    }
}

TEST_F(QuoDocumentRefusal, ARelativeArchiveIsTakenFromTheTaskListsFolderNotTheCurrentOne)
{
    EXPECT_EQ(QuoDocument::archivePathFor(QStringLiteral("done.txt"), QStringLiteral("/lists/todo.txt")),
              QStringLiteral("/lists/done.txt"));
    EXPECT_EQ(QuoDocument::archivePathFor(QStringLiteral("../old/done.txt"), QStringLiteral("/lists/todo.txt")),
              QStringLiteral("/lists/../old/done.txt"));
    EXPECT_EQ(QuoDocument::archivePathFor(QStringLiteral("/abs/done.txt"), QStringLiteral("/lists/todo.txt")),
              QStringLiteral("/abs/done.txt"));
    EXPECT_EQ(QuoDocument::archivePathFor(QStringLiteral("done.txt"), QString()), QStringLiteral("done.txt"));

    setSetting(QStringLiteral("archiveFilePath"), QStringLiteral("done.txt"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("list"))));
    open({"x 2020-01-01 done", "open"}, QStringLiteral("list/todo.txt"));
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const QuoDocument::ArchiveOutcome outcome = m_doc->archiveCompletedTasks();
    QDir::setCurrent(cwd);
    EXPECT_EQ(outcome, QuoDocument::ArchiveOutcome::Archived);
    EXPECT_EQ(readAll(path(QStringLiteral("list/done.txt"))), QByteArray("x 2020-01-01 done\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("done.txt"))));
    EXPECT_EQ(fileLines(QStringLiteral("list/todo.txt")), QStringList{"open"});
}

TEST_F(QuoDocumentRefusal, ADateWordWhoseDayNoTaskLineHoldsStaysAWord)
{
    open({"a"});
    m_clock->set(QDate(9999, 12, 31));
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("b due:tomorrow")));
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("c due:today")));
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("d t:tomorrow")));
    EXPECT_EQ(texts(), (QStringList{"a", "b due:tomorrow", "c due:9999-12-31", "d t:tomorrow"}));
}
