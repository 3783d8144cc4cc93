// SPDX-License-Identifier: MIT
#pragma once
// The commands of quo-cli. Each command is one function taking the parsed context; main.cpp
// holds the table that maps command names to these functions and the options each accepts.
// Adding a command: write the function, declare it below, and add one row to the table in
// main.cpp.
//
// Exit codes: 0 done; 1 nothing done (refused input, nothing to change, no such task), with
// "quo-cli: FILE: reason" or "quo-cli: reason" on stderr; 2 usage error (one line and a hint
// on stderr); 3 a file that cannot be read or written (the reason on stderr).

#include "core/app/QuoUserDefaults.h"

#include <QMap>
#include <QSet>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>



enum class QuoCliColor { Auto, Always, Never };

// The translation context of quo-cli's messages and help.
struct QuoCliText {
    Q_DECLARE_TR_FUNCTIONS(QuoCliText)
};

struct QuoCliContext {
    QString filePath;        // absolute path of the task list (--file, $TODO_FILE, $TODO_DIR, ./todo.txt)
    QString displayPath;     // the same path as the user gave it, for messages
    QString archivePath;     // absolute path of the archive (--archive, $DONE_FILE, setting, done.txt beside)
    QString commandName;
    QStringList arguments;   // the positional arguments after the command name
    QMap<QString, QString> values;   // options with a value, by name with dashes ("--sort" ...)
    QSet<QString> flags;             // options without a value that were given ("--json", "--reset" ...)
    QString jsonVersion = QStringLiteral("v1");   // with --json: "v1" or "v0"
    bool footer = false;     // the "--" / "TODO: n of m tasks shown" footer of the listings
    bool color = false;      // listings are coloured
    FILE *out = stdout;
    FILE *err = stderr;
    // The settings of this run (the stored ones with the launch arguments over them); main()
    // sets them, and the commands hand them to the core objects they make.
    QuoUserDefaults *settings = nullptr;
};

enum QuoCliExit : int { QuoCliOk = 0, QuoCliFailure = 1, QuoCliUsageError = 2, QuoCliFileError = 3 };

using QuoCliFunction = int (*)(QuoCliContext &context);

// The options a command accepts besides the common ones (bits of QuoCliCommand::options).
enum QuoCliOptionSet : unsigned {
    QuoCliViewOptions = 1,    // --sort TYPE, --preset N, --search TEXT
    QuoCliJsonOption = 2,     // --json[=v1|v0]
    QuoCliFormatOption = 4,   // --format TEXT
    QuoCliResetOption = 8,    // --reset
    QuoCliDashTerms = 16,     // arguments "-word" are terms (excluded words), not options
    QuoCliJsonObjectOption = 32,   // --json: one JSON object, of one version only
    QuoCliTodayOption = 64,   // --today DATE
};

struct QuoCliCommand {
    const char *name;
    QuoCliFunction run;
    const char *usage;     // arguments, for the usage text
    const char *summary;   // one line
    unsigned options;      // QuoCliOptionSet bits
    const char *aliasOf;   // another name of that command, or nullptr
};

// The table in main.cpp; the last entry has name == nullptr.
extern const QuoCliCommand quoCliCommands[];

// The whole usage text (--help) and the usage of one command (help COMMAND).
QString quoCliUsage();
QString quoCliCommandUsage(const QuoCliCommand &command);

// Listing (CliLs.cpp).
int quoCliLs(QuoCliContext &context);
int quoCliLsp(QuoCliContext &context);
int quoCliLsa(QuoCliContext &context);
int quoCliLsprj(QuoCliContext &context);
int quoCliLsc(QuoCliContext &context);

// Adding tasks.
int quoCliAdd(QuoCliContext &context);
int quoCliPaste(QuoCliContext &context);

// Commands on selected tasks and the in-place edit.
int quoCliDo(QuoCliContext &context);
int quoCliUndo(QuoCliContext &context);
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

// The history of versions (CliHistory.cpp).
int quoCliHistory(QuoCliContext &context);

// Status and settings (CliSettings.cpp).
int quoCliStatus(QuoCliContext &context);
int quoCliPreset(QuoCliContext &context);
int quoCliConfig(QuoCliContext &context);

// The statistics (CliStats.cpp).
int quoCliStats(QuoCliContext &context);
