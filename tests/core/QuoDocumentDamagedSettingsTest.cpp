// SPDX-License-Identifier: MIT
// A document started on settings that cannot all be read: values that do not decode for their
// key's type, and values that decode but make no sense (an unknown sort type or preset, a
// negative undo depth). The document works with the defaults for what cannot be read, each
// damaged value is reported once however often it is read, and the task file is unaffected.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/filters/QuoFilterPredicates.h"

#include <QDir>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

class QuoDocumentDamagedSettings : public QuoDocumentFixture {
protected:
    void TearDown() override
    {
        QuoUserDefaults::standard().setWarningSink(nullptr);
        QuoDocumentFixture::TearDown();
    }
    void startWithSettings(const QByteArray &conf)
    {
        const QString home = m_dir.filePath(QStringLiteral("config"));
        QDir().mkpath(home + QStringLiteral("/quo"));
        ASSERT_TRUE(writeAll(home + QStringLiteral("/quo/quo.conf"), conf));
        QuoUserDefaults::resetForTesting(home);
        QuoUserDefaults::standard().setWarningSink([this](const QString &m) { m_warnings << m; });
    }
    QStringList m_warnings;
};

TEST_F(QuoDocumentDamagedSettings, DocumentWorksOnDefaultsAndEachDamagedValueIsReportedOnce)
{
    startWithSettings("[General]\n"
                      "levelsOfUndo=lots\n"
                      "taskListSortType=\"sort by vibes\"\n"
                      "activeFilterPreset=\"\\x1\"\n"
                      "filterPredicate1=\"((rawText\"\n"
                      "allowUndoOfArchiveCommand=perhaps\n"
                      "archiveTasksUponCompletion=\"2x\"\n"
                      "prependDateOnNewTasks=\"yes please\"\n"
                      "dueTodayColor=\"#gg0000\"\n"
                      "overdueColor=\"\"\n"
                      "statusBarFormat=\"{Shown Tasks} of {All Tasks} {unclosed\"\n");
    open({"(B) second", "(A) first", "x 2020-01-01 done"});
    for (int round = 0; round < 3; ++round) {
        m_doc->applyStoredListViewSettings();
        m_doc->startObservingListViews();
        m_doc->changeActiveFilterPredicateToPreset(1);   // the damaged preset reads as the default
        m_doc->removeTaskListFilter();
    }
    // Priority sort (the default), all tasks shown, no creation date prepended.
    EXPECT_EQ(shownTexts(), (QStringList{"(A) first", "(B) second", "x 2020-01-01 done"}));
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("new")));
    EXPECT_EQ(fileLines(), (QStringList{"(B) second", "(A) first", "x 2020-01-01 done", "new"}));
    select({"new"});
    m_doc->toggleTaskCompletion();   // not archived: archiveTasksUponCompletion reads off
    EXPECT_TRUE(texts().contains(QStringLiteral("x 2020-03-04 new")));
    // Undo without a limit.
    m_doc->undoManager()->undo();
    m_doc->undoManager()->undo();
    EXPECT_EQ(texts(), (QStringList{"(B) second", "(A) first", "x 2020-01-01 done"}));
    EXPECT_EQ(m_doc->statusBarText(), QStringLiteral("3 of 3 {unclosed"));
    EXPECT_EQ(QuoUserDefaults::standard().colorForKey(QStringLiteral("dueTodayColor")), QuoColor::redColor());

    QStringList keys;
    for (const QString &w : std::as_const(m_warnings)) {
        const qsizetype open = w.indexOf(u'"');
        keys << w.mid(open + 1, w.indexOf(u'"', open + 1) - open - 1);
    }
    keys.sort();
    for (qsizetype i = 1; i < keys.size(); ++i)
        EXPECT_NE(keys.at(i), keys.at(i - 1)) << "reported more than once: " << keys.at(i).toStdString();
    for (const char *key : {"levelsOfUndo", "taskListSortType", "activeFilterPreset", "filterPredicate1",
                            "archiveTasksUponCompletion", "prependDateOnNewTasks", "dueTodayColor"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key << " not reported: " << m_warnings.join(u'\n').toStdString();
}

TEST_F(QuoDocumentDamagedSettings, ValuesOutOfRangeShowEveryTaskAndNeverCrash)
{
    startWithSettings("[General]\n"
                      "levelsOfUndo=-5\n"
                      "taskListSortType=4000000000\n"
                      "activeFilterPreset=12\n");
    open({"b", "a"});
    m_doc->applyStoredListViewSettings();
    m_doc->startObservingListViews();
    EXPECT_EQ(m_doc->activeFilterPredicateNumber(), 12u);
    // An unknown sort type orders like the file, an unknown preset filters nothing.
    EXPECT_EQ(shownTexts(), (QStringList{"b", "a"}));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("n%1").arg(i)));
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 5);   // a negative depth means no limit
    EXPECT_EQ(fileLines(), (QStringList{"b", "a", "n0", "n1", "n2", "n3", "n4"}));
}
