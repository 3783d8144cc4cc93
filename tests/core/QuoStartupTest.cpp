// SPDX-License-Identifier: MIT
#include "core/app/QuoStartup.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
// Checks the decisions taken at start: how raw arguments split into option pairs and files, which
// files open and in what order, and when an untitled file or the start window appears. The two
// larger tests are tables whose rows go straight into the parse or plan function, so a new rule
// needs just a new row. Paths are compared after normalisation, as the plan returns them.
QString abs(const QString &p) { return QuoStartup::normalizedPath(p); }
}

TEST(QuoStartup, CommandLineSplitsIntoLaunchArgumentsAndFiles)
{
    struct Case {
        QStringList args;
        QStringList launch;
        QStringList files;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{"-todo-file", "/tmp/a.txt"}, {"-todo-file", "/tmp/a.txt"}, {}},
        {{"--todo-file", "/tmp/a.txt"}, {"-todo-file", "/tmp/a.txt"}, {}},
        {{"--todo-file=/tmp/a b.txt"}, {"-todo-file", "/tmp/a b.txt"}, {}},
        {{"notes.txt", "-showStatusBar", "NO", "other.txt"}, {"-showStatusBar", "NO"}, {"notes.txt", "other.txt"}},
        // The value of an option is taken even when it looks like a file.
        {{"-defaultTodoFilePath", "x.txt"}, {"-defaultTodoFilePath", "x.txt"}, {}},
        // "--" ends the options: a file whose name starts with a dash opens.
        {{"--", "-odd.txt", "--also"}, {}, {"-odd.txt", "--also"}},
        // A lone dash and empty arguments name no file.
        {{"-", ""}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const QuoStartup::CommandLine line = QuoStartup::parseCommandLine(c.args);
        EXPECT_EQ(line.launchArguments, c.launch);
        EXPECT_EQ(line.filePaths, c.files);
    }
    // An option at the end has no value to take, so it is reported by name and kept out of the
    // launch arguments; the file before it still opens.
    const QuoStartup::CommandLine dangling = QuoStartup::parseCommandLine({"a.txt", "-todo-file"});
    EXPECT_EQ(dangling.filePaths, QStringList{"a.txt"});
    EXPECT_TRUE(dangling.launchArguments.isEmpty());
    EXPECT_EQ(dangling.optionsWithoutValue, QStringList{"-todo-file"});
}

TEST(QuoStartup, PlanOpensCommandLineFileFirstThenDefaultAndUntitledOnlyWhenNothingAsked)
{
    struct Case {
        const char *name;
        std::optional<QString> todoFile;
        QStringList files;
        bool openDefault;
        QString defaultPath;
        QStringList expectedFiles;
        bool expectedUntitled;
    };
    // What was asked for decides about the untitled file, not the resulting list: an empty default
    // path leaves nothing to open, yet still suppresses it. Duplicates are found after
    // normalisation, so "/d/./default.txt" equals "/d/default.txt".
    const Case cases[] = {
        {"nothing asked", std::nullopt, {}, false, "/d/default.txt", {}, true},
        {"todo-file only", QString("/c/cli.txt"), {}, false, "/d/default.txt", {"/c/cli.txt"}, false},
        {"default only", std::nullopt, {}, true, "/d/default.txt", {"/d/default.txt"}, false},
        {"both, command line first", QString("/c/cli.txt"), {}, true, "/d/default.txt",
         {"/c/cli.txt", "/d/default.txt"}, false},
        {"same file twice opens once", QString("/d/default.txt"), {}, true, "/d/./default.txt",
         {"/d/default.txt"}, false},
        {"empty default path opens nothing and no untitled", std::nullopt, {}, true, "", {}, false},
        {"empty todo-file counts as none", QString(""), {}, false, "", {}, true},
        {"plain paths after todo-file", QString("/c/cli.txt"), {"/p/one.txt", "/p/two.txt"}, false, "",
         {"/c/cli.txt", "/p/one.txt", "/p/two.txt"}, false},
        {"plain path alone suppresses untitled", std::nullopt, {"/p/one.txt"}, false, "", {"/p/one.txt"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QuoStartup::Plan plan = QuoStartup::plan(c.todoFile, c.files, c.openDefault, c.defaultPath);
        EXPECT_EQ(plan.filesToOpen, c.expectedFiles);
        EXPECT_EQ(plan.openUntitled, c.expectedUntitled);
    }
}

TEST(QuoStartup, RelativePathsAreTakenFromTheCurrentFolder)
{
    const QuoStartup::Plan plan = QuoStartup::plan(QString("sub/../todo.txt"), {"./todo.txt", "~/x.txt"}, false, "");
    EXPECT_EQ(plan.filesToOpen, (QStringList{QDir::current().absoluteFilePath("todo.txt"),
                                             QDir::homePath() + "/x.txt"}));
    // An empty path must stay empty; made absolute, it would name the current folder.
    EXPECT_TRUE(abs("").isEmpty());
}

TEST(QuoStartup, UntitledAndLastWindowAnswersFollowTheSettings)
{
    // Either flag alone is enough to prevent the untitled file.
    EXPECT_FALSE(QuoStartup::shouldOpenUntitledFile(true, false));
    EXPECT_FALSE(QuoStartup::shouldOpenUntitledFile(true, true));
    EXPECT_FALSE(QuoStartup::shouldOpenUntitledFile(false, true));
    EXPECT_TRUE(QuoStartup::shouldOpenUntitledFile(false, false));
    EXPECT_EQ(QuoStartup::afterLastWindowClosed(true), QuoStartup::NoWindowAction::Quit);
    EXPECT_EQ(QuoStartup::afterLastWindowClosed(false), QuoStartup::NoWindowAction::ShowStartWindow);
}
