#pragma once
// The commands of quo-cli. Each command is one function taking the parsed context; main.cpp
// holds the table that maps command names to these functions. Adding a command: write
// Cli<Name>.cpp with the function, declare it below, and add one line to the table in main.cpp.
//
// Exit codes: 0 success, 1 failure (reported on stderr as "quo-cli: FILE: reason" or
// "quo-cli: reason"), 2 usage error (message and usage on stderr).

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

// The translation context of quo-cli's messages and help.
struct QuoCliText {
    Q_DECLARE_TR_FUNCTIONS(QuoCliText)
};

struct QuoCliContext {
    QString filePath;        // absolute path of the task list (--file, $TODO_FILE, ./todo.txt)
    QString displayPath;     // the same path as the user gave it, for messages
    QString commandName;
    QStringList arguments;   // the arguments after the command name
    FILE *out = stdout;
    FILE *err = stderr;
};

enum QuoCliExit : int { QuoCliOk = 0, QuoCliFailure = 1, QuoCliUsageError = 2 };

using QuoCliFunction = int (*)(QuoCliContext &context);

struct QuoCliCommand {
    const char *name;
    QuoCliFunction run;
    const char *usage;     // arguments, for the usage text
    const char *summary;   // one line
};

// The table in main.cpp; the last entry has name == nullptr.
extern const QuoCliCommand quoCliCommands[];

// The whole usage text.
QString quoCliUsage();

// Listing.
int quoCliLs(QuoCliContext &context);

// Adding tasks.
int quoCliAdd(QuoCliContext &context);
int quoCliPaste(QuoCliContext &context);

// Commands on selected tasks and the in-place edit.
int quoCliDo(QuoCliContext &context);
int quoCliRm(QuoCliContext &context);
int quoCliEdit(QuoCliContext &context);
int quoCliAppend(QuoCliContext &context);
int quoCliPrepend(QuoCliContext &context);
int quoCliReplace(QuoCliContext &context);
int quoCliPri(QuoCliContext &context);
int quoCliPriUp(QuoCliContext &context);
int quoCliPriDown(QuoCliContext &context);
int quoCliDepri(QuoCliContext &context);
int quoCliDue(QuoCliContext &context);
int quoCliDueUp(QuoCliContext &context);
int quoCliDueDown(QuoCliContext &context);
int quoCliUndue(QuoCliContext &context);
int quoCliPostpone(QuoCliContext &context);
int quoCliThreshold(QuoCliContext &context);
int quoCliThresholdUp(QuoCliContext &context);
int quoCliThresholdDown(QuoCliContext &context);
int quoCliUnthreshold(QuoCliContext &context);

// Archiving.
int quoCliArchive(QuoCliContext &context);

// List views and settings (CliListViews.cpp).
int quoCliStatus(QuoCliContext &context);
int quoCliPreset(QuoCliContext &context);
int quoCliConfig(QuoCliContext &context);
