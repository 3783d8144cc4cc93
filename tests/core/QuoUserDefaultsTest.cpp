// SPDX-License-Identifier: MIT
#include "core/app/QuoDefaultsTable.h"
#include "core/app/QuoUserDefaults.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoDocumentStatusBarText.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Runs the settings store against a temporary config folder and checks how values are read,
// layered, saved, reset and recovered from bad files. The store is shared by the whole process, so
// each test starts by pointing it at the fixture's own folder. Calling repoint() again stands in
// for a restart: the folder stays, and values saved by sync() must come back from quo/quo.conf.
// Tests that prepare the file by hand write it first and then repoint. Warnings are collected in
// m_warnings, where their number matters as much as their text, since a problem is to be reported
// once.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { repoint(); }
    // The sink captures this fixture and the store lives on after it, so the sink must go before
    // the fixture does.
    void TearDown() override { QuoUserDefaults::standard().setWarningSink(nullptr); }

    void repoint()
    {
        QuoUserDefaults::resetForTesting(m_dir.path());
        // Set straight after the reset and before a test reads a value, so that complaints about
        // the file end up in m_warnings.
        QuoUserDefaults::standard().setWarningSink([this](const QString &m) { m_warnings.append(m); });
    }
    QString confPath() const { return m_dir.filePath(QStringLiteral("quo/quo.conf")); }
    void writeConf(const QByteArray &bytes)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("quo")));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QuoTestSupport::writeAll(confPath(), bytes));
    }
    QuoUserDefaults &d() { return QuoUserDefaults::standard(); }

    QTemporaryDir m_dir;
    QStringList m_warnings;
};

TEST_F(UserDefaultsTest, FreshInstallationReadsTheDefaultsTable)
{
    // Both sizes are pinned, so a new default means changing the first number, and the second too
    // if a reset is to clear it.
    EXPECT_EQ(QuoDefaultsTable::entries().size(), 48);
    EXPECT_EQ(QuoDefaultsTable::resetKeys().size(), 38);
    EXPECT_TRUE(d().boolForKey(QStringLiteral("remindersEnabled")));
    EXPECT_EQ(d().stringForKey(QStringLiteral("reminderTimeOfDay")), QStringLiteral("09:00"));
    EXPECT_TRUE(d().boolForKey(QStringLiteral("showStatusBar")));
    EXPECT_TRUE(d().boolForKey(QStringLiteral("useHighlightColorsInTaskList")));
    EXPECT_TRUE(d().boolForKey(QStringLiteral("allowUndoOfArchiveCommand")));
    EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 1);
    EXPECT_EQ(d().integerForKey(QStringLiteral("levelsOfUndo")), 0);
    EXPECT_EQ(d().integerForKey(QStringLiteral("activeFilterPreset")), 0);
    EXPECT_EQ(d().stringForKey(QStringLiteral("archiveFilePath")), QString());
    EXPECT_EQ(d().stringForKey(QStringLiteral("defaultTodoFilePath")), QString());
    EXPECT_EQ(d().stringForKey(QStringLiteral("statusBarFormat")), QuoDocumentStatusBarText::defaultFormat());
    EXPECT_EQ(QuoDocumentStatusBarText::defaultFormat().size(), 215);
    // Goes through the whole table by type, so a new boolean that defaults to true must be added
    // to the four exceptions, and a new filter key must start with the default predicate.
    for (const QuoDefaultEntry &e : QuoDefaultsTable::entries()) {
        SCOPED_TRACE(e.key.toStdString());
        if (e.type == QuoSettingType::Boolean && e.key != u"showStatusBar" && e.key != u"useHighlightColorsInTaskList"
            && e.key != u"allowUndoOfArchiveCommand" && e.key != u"remindersEnabled") {
            EXPECT_FALSE(d().boolForKey(e.key));
        }
        if (e.type == QuoSettingType::Filter) {
            EXPECT_EQ(d().stringForKey(e.key), QuoFilterPredicates::defaultFilterPredicateData());
        }
    }
    EXPECT_EQ(d().colorForKey(QStringLiteral("dueTodayColor")), QuoColor::redColor());
    EXPECT_EQ(d().colorForKey(QStringLiteral("overdueColor")), QuoColor::purpleColor());
    EXPECT_EQ(d().colorForKey(QStringLiteral("tagColor")), QuoColor::darkGrayColor());
    // Keys without a default give an empty optional, an invalid variant, false or 0, and no
    // warning.
    EXPECT_FALSE(d().colorForKey(QStringLiteral("noSuchColor")).has_value());
    EXPECT_FALSE(d().objectForKey(QStringLiteral("noSuchKey")).isValid());
    EXPECT_FALSE(d().boolForKey(QStringLiteral("noSuchKey")));
    EXPECT_EQ(d().integerForKey(QStringLiteral("noSuchKey")), 0);
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_FALSE(QFile::exists(confPath()));   // reading never writes
}

TEST_F(UserDefaultsTest, LayersAreSearchedLaunchThenStoredThenDefaults)
{
    d().setInteger(5, QStringLiteral("taskListSortType"));
    // A name with a leading dash takes the next argument as its value, so "7" becomes the sort
    // type and is read as an integer. The program name before the pairs and the command "ls" after
    // them must not upset this.
    d().setLaunchArguments({QStringLiteral("quo"), QStringLiteral("-taskListSortType"), QStringLiteral("7"),
                            QStringLiteral("-todo-file"), QStringLiteral("/tmp/x.txt"), QStringLiteral("ls")});
    EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 7);
    EXPECT_EQ(d().stringForKey(QStringLiteral("todo-file")), QStringLiteral("/tmp/x.txt"));
    // Replaces the earlier arguments with none, which uncovers the stored 5; removing that in turn
    // uncovers the default 1.
    d().setLaunchArguments({});
    EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 5);
    d().removeObjectForKey(QStringLiteral("taskListSortType"));
    EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 1);
    // Launch arguments are never stored.
    d().setLaunchArguments({QStringLiteral("-hideFutureTasks"), QStringLiteral("1")});
    EXPECT_TRUE(d().boolForKey(QStringLiteral("hideFutureTasks")));
    ASSERT_TRUE(d().sync());
    repoint();
    EXPECT_FALSE(d().boolForKey(QStringLiteral("hideFutureTasks")));
}

TEST_F(UserDefaultsTest, TypedValuesSurviveARestartAndAreObserved)
{
    QStringList changed;
    // The lambda writes to a local list and the store outlives the test, so the connection must be
    // cut before the test ends. Naming the store as receiver too is what lets disconnect() find
    // it.
    QObject::connect(&d(), &QuoUserDefaults::valueChanged, &d(), [&](const QString &k) { changed.append(k); });
    // Holds characters that mean something in an ini file, such as the quote, backslash, semicolon
    // and equals sign, plus a line break and a non-ASCII letter, so escaping must work in both
    // directions.
    const QString odd = QStringLiteral("a \"quoted\" \\ path; with = and, commas\nnewline café");
    d().setBool(true, QStringLiteral("hideHiddenTasks"));
    d().setInteger(-3, QStringLiteral("levelsOfUndo"));
    d().setObject(odd, QStringLiteral("archiveFilePath"));
    d().setColor(QuoColor{1, 2, 3, 4}, QStringLiteral("tagColor"));
    // Reads the same as the default, so only hasStoredValue() below can tell that the empty value
    // was really saved.
    d().setObject(QString(), QStringLiteral("defaultTodoFilePath"));
    // Writes two keys, family and size, which is why six calls give seven signals.
    d().setUserFont({QStringLiteral("DejaVu Sans"), 13.5});
    EXPECT_EQ(changed, (QStringList{QStringLiteral("hideHiddenTasks"), QStringLiteral("levelsOfUndo"),
                                    QStringLiteral("archiveFilePath"), QStringLiteral("tagColor"),
                                    QStringLiteral("defaultTodoFilePath"), QStringLiteral("userFontFamily"),
                                    QStringLiteral("userFontPointSize")}));
    ASSERT_TRUE(d().sync());
    QObject::disconnect(&d(), &QuoUserDefaults::valueChanged, &d(), nullptr);
    repoint();
    EXPECT_TRUE(d().boolForKey(QStringLiteral("hideHiddenTasks")));
    // The type must survive too: a boolean comes back as a boolean, not as the text "true".
    EXPECT_EQ(d().objectForKey(QStringLiteral("hideHiddenTasks")).typeId(), QMetaType::Bool);
    EXPECT_EQ(d().integerForKey(QStringLiteral("levelsOfUndo")), -3);
    EXPECT_EQ(d().stringForKey(QStringLiteral("archiveFilePath")), odd);
    EXPECT_EQ(d().colorForKey(QStringLiteral("tagColor")), (QuoColor{1, 2, 3, 4}));
    EXPECT_TRUE(d().hasStoredValue(QStringLiteral("defaultTodoFilePath")));
    EXPECT_EQ(d().userFont(), (QuoUserFont{QStringLiteral("DejaVu Sans"), 13.5}));
    EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(u'\n').toStdString();
}

TEST_F(UserDefaultsTest, ResetRestoresDefaultsButKeepsPresetsActivePredicateAndFont)
{
    const QuoPredicatePtr preset = QuoPredicate::parse(QStringLiteral("rawText CONTAINS[cd] \"home\"")).predicate;
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(preset, 3);
    QuoFilterPredicates(QuoUserDefaults::standard()).setActiveFilterPredicate(preset);
    QuoFilterPredicates(QuoUserDefaults::standard()).setActiveFilterPredicatePresetNumber(3);
    d().setUserFont({QStringLiteral("Serif"), 20});
    d().setBool(false, QStringLiteral("showStatusBar"));
    d().setObject(QStringLiteral("/tmp/archive.txt"), QStringLiteral("archiveFilePath"));
    d().setInteger(4, QStringLiteral("levelsOfUndo"));
    // Not a key of the defaults table, so the reset must leave it alone.
    d().setObject(QStringLiteral("custom"), QStringLiteral("someOtherKey"));
    QStringList changed;
    QObject::connect(&d(), &QuoUserDefaults::valueChanged, &d(), [&](const QString &k) { changed.append(k); });
    d().resetUserDefaults();
    QObject::disconnect(&d(), &QuoUserDefaults::valueChanged, &d(), nullptr);
    // Signals are expected for values the reset alters, such as levelsOfUndo going from 4 to 0,
    // and not for the preset it keeps.
    EXPECT_TRUE(changed.contains(QStringLiteral("levelsOfUndo")));
    EXPECT_FALSE(changed.contains(QStringLiteral("filterPredicate3")));
    EXPECT_TRUE(d().boolForKey(QStringLiteral("showStatusBar")));
    EXPECT_EQ(d().stringForKey(QStringLiteral("archiveFilePath")), QString());
    // The preset number goes back to 0 although the active predicate itself is kept.
    EXPECT_EQ(d().integerForKey(QStringLiteral("activeFilterPreset")), 0);
    EXPECT_EQ(d().integerForKey(QStringLiteral("levelsOfUndo")), 0);
    EXPECT_TRUE(QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromPresetNumber(3)->isEqual(*preset));
    EXPECT_EQ(d().stringForKey(QStringLiteral("activeFilterPredicate")), preset->canonicalText());
    EXPECT_EQ(d().userFont(), (QuoUserFont{QStringLiteral("Serif"), 20}));
    EXPECT_EQ(d().stringForKey(QStringLiteral("someOtherKey")), QStringLiteral("custom"));
}

TEST_F(UserDefaultsTest, UndecodableStoredValuesReadAsDefaultsAndAreReportedOnce)
{
    // Four values that cannot be decoded stand beside two good ones, filterPredicate3 and
    // hideFutureTasks, which must still be read: one bad value does not spoil the file.
    writeConf("[General]\n"
              "taskListSortType=\"abc\"\n"
              "showStatusBar=maybe\n"
              "dueTodayColor=\"not a colour\"\n"
              "filterPredicate2=\"rawText CONTAINS\"\n"
              "filterPredicate3=\"rawText CONTAINS[cd] \\\"x\\\"\"\n"
              "hideFutureTasks=true\n");
    repoint();
    // Reads everything twice: the second round must give the same defaults without adding
    // warnings, so 4 are expected, not 8.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 1);
        EXPECT_TRUE(d().boolForKey(QStringLiteral("showStatusBar")));
        EXPECT_EQ(d().colorForKey(QStringLiteral("dueTodayColor")), QuoColor::redColor());
        EXPECT_TRUE(QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromUserDefaultsKey(QStringLiteral("filterPredicate2"))
                        ->isEqual(*QuoFilterPredicates::defaultFilterPredicate()));
        EXPECT_EQ(QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromUserDefaultsKey(QStringLiteral("filterPredicate3"))
                      ->canonicalText(),
                  QStringLiteral("rawText CONTAINS[cd] \"x\""));
        EXPECT_TRUE(d().boolForKey(QStringLiteral("hideFutureTasks")));
    }
    EXPECT_EQ(m_warnings.size(), 4) << m_warnings.join(u'\n').toStdString();
    for (const QString &w : m_warnings)
        EXPECT_TRUE(w.contains(QStringLiteral("using its default"))) << w.toStdString();
}

TEST_F(UserDefaultsTest, DamagedFilesStartWithDefaultsKeepACopyAndAreReplacedOnSave)
{
    // Only the last file has a readable setting, which must survive both the load and the later
    // save. The zero bytes need the constructor with a size, as a literal would end at the first
    // one. A hex escape runs on over following hex digits, so text placed after one must not begin
    // with a digit or a letter from a to f.
    const struct {
        const char *name;
        QByteArray bytes;
        bool keepsHideFuture;
    } cases[] = {
        {"empty", QByteArray(), false},
        {"zero-filled", QByteArray(4096, '\0'), false},
        {"garbage", QByteArray("\xff\xfe\x01garbage\x80\x81 no ini here\n"), false},
        {"partly damaged", QByteArray("[General]\nhideFutureTasks=true\n\x01\x02\x03\nbroken line\n"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder, or copies from the one before would be counted. This
        // deletes the temporary folder itself, so it is made again before the file is written.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        writeConf(c.bytes);
        m_warnings.clear();
        repoint();
        EXPECT_EQ(d().boolForKey(QStringLiteral("hideFutureTasks")), c.keepsHideFuture);
        EXPECT_TRUE(d().boolForKey(QStringLiteral("showStatusBar")));
        ASSERT_EQ(m_warnings.size(), 1);
        EXPECT_TRUE(m_warnings[0].contains(QStringLiteral("damaged")));
        const QStringList copies = QDir(m_dir.filePath(QStringLiteral("quo")))
                                       .entryList({QStringLiteral("quo.conf.damaged-*")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        // The copy must match byte for byte, so nothing is lost when the damaged file is replaced.
        EXPECT_EQ(QuoTestSupport::readAll(m_dir.filePath(QStringLiteral("quo/") + copies[0])), c.bytes);
        // Gives sync() something to save over the damaged file.
        d().setInteger(6, QStringLiteral("taskListSortType"));
        // A save in a later second still keeps one copy only: the copy is given a name no save
        // now can make, as if it had been made long ago.
        const QString earlier = QStringLiteral("quo.conf.damaged-20000101-000000");
        const QDir settings(m_dir.filePath(QStringLiteral("quo")));
        ASSERT_TRUE(QFile::rename(settings.filePath(copies[0]), settings.filePath(earlier)));
        ASSERT_TRUE(d().sync());
        EXPECT_EQ(settings.entryList({QStringLiteral("quo.conf.damaged-*")}), QStringList{earlier});
        EXPECT_EQ(m_warnings.size(), 1);   // reported once, also when saving over it
        m_warnings.clear();
        // After the save the file is whole again, so a restart finds the new value and has nothing
        // to report.
        repoint();
        EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(u'\n').toStdString();
        EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 6);
        EXPECT_EQ(d().boolForKey(QStringLiteral("hideFutureTasks")), c.keepsHideFuture);
    }
}

TEST_F(UserDefaultsTest, SyncKeepsKeysAnotherProcessWroteAndReportsUnwritableFolders)
{
    d().setInteger(2, QStringLiteral("taskListSortType"));
    ASSERT_TRUE(d().sync());
    // Another process adds a key to the file.
    QByteArray bytes = QuoTestSupport::readAll(confPath());
    // Written behind the store's back, straight under the section header that the first save
    // produced. The next sync() must join three sources: this key from disk, the 2 saved before
    // and the pending 3. The quoted "true" must still read as a boolean.
    bytes.replace("[General]\n", "[General]\nhideHiddenTasks=\"true\"\n");
    ASSERT_TRUE(QuoTestSupport::writeAll(confPath(), bytes));
    d().setInteger(3, QStringLiteral("levelsOfUndo"));
    ASSERT_TRUE(d().sync());
    repoint();
    EXPECT_TRUE(d().boolForKey(QStringLiteral("hideHiddenTasks")));
    EXPECT_EQ(d().integerForKey(QStringLiteral("levelsOfUndo")), 3);
    EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 2);

    // A config home that is a file: the save fails with a message and the value stays pending.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(QuoTestSupport::writeAll(blocker, "x"));
    // The quo folder cannot be made below a regular file, so the save has to fail even for a user
    // with all rights.
    QuoUserDefaults::resetForTesting(blocker);
    d().setInteger(8, QStringLiteral("taskListSortType"));
    QString error;
    EXPECT_FALSE(d().sync(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("could not save the settings"))) << error.toStdString();
    EXPECT_EQ(d().integerForKey(QStringLiteral("taskListSortType")), 8);
}

} // namespace

TEST_F(UserDefaultsTest, SettingsThatAreNoRegularFileOrTooLargeReadAsDefaultsAndAreNeverReplaced)
{
    // A pipe would block the read for ever and /dev/zero would fill memory: only a regular
    // file of at most 16 MB is read, else the defaults are used with one warning.
    const struct {
        const char *name;
        // Puts the odd object at the settings path. A failed ASSERT in it returns from the lambda
        // alone, so the loop body goes on.
        std::function<void(const QString &)> make;
        const char *reason;
    } cases[] = {
        {"named pipe", [](const QString &p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "not a regular file"},
        {"device", [](const QString &p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); }, "not a regular file"},
        {"folder", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p)); }, "folder"},
        {"17 MB file",
         [](const QString &p) {
             // 17 << 20 is 17825792 bytes, above the 16777216 of 16 MB. The file starts with a
             // valid setting, so reading false for it below shows that no part was used.
             // Semicolons start comments in ini files, so only the size is at issue.
             ASSERT_TRUE(QuoTestSupport::writeAll(p, "[General]\nhideFutureTasks=true\n" + QByteArray(17 << 20, ';')));
         },
         "larger than 16 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.filePath(QStringLiteral("quo")));
        c.make(confPath());
        const QFileInfo before(confPath());
        const qint64 sizeBefore = before.size();
        m_warnings.clear();
        repoint();
        EXPECT_FALSE(d().boolForKey(QStringLiteral("hideFutureTasks")));
        EXPECT_TRUE(d().boolForKey(QStringLiteral("showStatusBar")));
        // Two settings were read, but the unreadable file is reported once.
        ASSERT_EQ(m_warnings.size(), 1) << m_warnings.join(u'\n').toStdString();
        EXPECT_TRUE(m_warnings[0].contains(QStringLiteral("cannot read the settings file")));
        EXPECT_TRUE(m_warnings[0].contains(QString::fromLatin1(c.reason))) << m_warnings[0].toStdString();

        d().setInteger(6, QStringLiteral("taskListSortType"));
        QString error;
        // Saving fails for the same reason as loading, and says so in the error text; the number
        // of warnings stays at one.
        EXPECT_FALSE(d().sync(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("could not save the settings"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        EXPECT_EQ(m_warnings.size(), 1);
        const QFileInfo after(confPath());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), sizeBefore);
        // One entry means that neither a damaged copy nor a temporary file was left behind.
        // QDir::System is needed for pipes and devices to be listed at all.
        EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("quo"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 1);
        // Drops the unsaved 6, which could not be written, so that it does not reach the next
        // case.
        d().discardPendingChanges();
    }
}
