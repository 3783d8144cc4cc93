// SPDX-License-Identifier: MIT
#pragma once
// Shared pieces of the quo-cli commands: opening the document, reading task numbers,
// printing tasks, reporting errors.

#include "cli/CliCommands.h"

#include "core/model/QuoTask.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QuoDocument;
class QuoSettings;

namespace QuoCli {

// "quo-cli: FILE: reason" on stderr; returns QuoCliFailure.
int fail(const QuoCliContext &context, const QString &reason);
// The same for a file that cannot be read or written; returns QuoCliFileError.
int fileError(const QuoCliContext &context, const QString &reason);
// "quo-cli: FILE: nothing to change" on stderr; returns QuoCliFailure.
int nothingToChange(const QuoCliContext &context);
// "quo-cli: reason" on stderr (no file involved); returns QuoCliFailure.
int failPlain(const QuoCliContext &context, const QString &reason);
// "quo-cli: message" on stderr; returns QuoCliUsageError (main prints the hint).
int usage(const QuoCliContext &context, const QString &message);

// Reads the task list into `document` for a command, holding the task list's lock until the
// process ends: the document then shows every task (no filter preset, file order), does not
// save on its own, and reports alerts on stderr. With createIfMissing a file that does not
// exist reads as an empty list (it is created by the first save). Returns QuoCliOk, or the
// exit code of the failure it reported: QuoCliFailure when another Quo program holds the lock,
// QuoCliFileError when the file cannot be read.
int openDocument(const QuoCliContext &context, QuoDocument &document, bool createIfMissing = false);
// Prints (once) what went wrong with the history of versions during the command: a history
// never decides a command's outcome, so this comes after the command's own messages.
void reportHistoryProblems(const QuoCliContext &context);

// Reads the task list's tasks for a listing that changes nothing: the same tasks, task ids and
// failures as openDocument() gives, without a document (the file's bytes are decoded where they
// are and hold the tasks' lines, and nothing is kept for saving or noticing outside changes). Failure is reported;
// returns false. Task ids count from firstTaskId; with missingIsEmpty a file that does not
// exist reads as no tasks.
bool readTasksForListing(const QuoCliContext &context, QList<QuoTaskPtr> *tasks);
bool readTasksForListing(const QuoCliContext &context, const QString &path, const QString &displayPath,
                         QList<QuoTaskPtr> *tasks, quint64 firstTaskId, bool missingIsEmpty);

// The value of --file: an empty name names no file (it would fall back to $TODO_FILE or
// ./todo.txt and change that list instead). Nothing when it is fine, else the usage message.
std::optional<QString> fileArgumentError(const QString &value);

// A task number (or another count given on the command line): ASCII digits only, without
// sign, spaces or other scripts' digits ("+1", " 1" and "١" are refused, which Qt's number
// parsing would take). Nothing when malformed or beyond quint64.
std::optional<quint64> parseTaskNumber(QStringView text);

// Parses SEL ("3", "2,5", "4-7", combinations) into task numbers (task id + 1), in order,
// without repeats. Nothing on malformed input (*error says why).
std::optional<QList<quint64>> parseSelection(const QString &text, QString *error);

// Selects the tasks whose numbers are given. A number that names no task: *error, false.
bool selectTasks(QuoDocument &document, const QList<quint64> &numbers, QString *error);

// A date argument: yyyy-MM-dd or a date word (today, tomorrow, friday, ...).
std::optional<QDate> parseDate(const QString &text);

// Plain listing lines: the number right-aligned to `width`, a space, the raw text.
QByteArray plainLine(const QuoTask &task, int width);
// One JSON object and a line break: the fields of schema version 1 (docs/cli-json.md), with
// "file" saying which file the task is in ("list" or "archive").
QByteArray jsonLine(const QuoTask &task, bool inArchive = false);
// The fields of the first JSON form (--json=v0), kept for the scripts written against it.
QByteArray jsonLineV0(const QuoTask &task);
// The same lines appended to `out`, for listings that write many through one buffer.
void appendJsonLine(QByteArray &out, const QuoTask &task, bool inArchive = false);
void appendJsonLineV0(QByteArray &out, const QuoTask &task);

// Writes to the command's output (context.out); a failed write is remembered for the exit.
void writeOut(const QuoCliContext &context, const char *data, qsizetype size);
// The errno of the first write to the output that failed, or 0.
int outputError();

// Tasks in the order a listing shows them: the tasks at `rows` of `tasks` (every task of
// `tasks` in order when there are no rows), read where they are.
struct TaskRows {
    const QuoTaskPtr *tasks = nullptr;
    const quint32 *rows = nullptr;
    qsizetype count = 0;
    // Position k of the listing in `tasks`, and its task.
    quint32 positionAt(qsizetype k) const { return rows ? rows[k] : quint32(k); }
    const QuoTask &at(qsizetype k) const { return *tasks[positionAt(k)]; }
};

// Prints tasks as `ls` prints them (plain), coloured when context.color is set.
void printTasks(const QuoCliContext &context, const QList<QuoTaskPtr> &tasks);
// The same for the tasks of a listing. `largestNumber`, when given, is the largest task
// number among them (which sets the width of the numbers); else it is looked up.
void printTasks(const QuoCliContext &context, const TaskRows &shown,
                std::optional<quint64> largestNumber = std::nullopt);
// One task line with ANSI colours taken from the editor's colour settings.
QByteArray colouredLine(const QuoSettings &settings, const QuoTask &task, int width);

// Runs a change on the opened document and reports it: remembers the texts before, runs
// `change`, saves, and prints the tasks that changed or were added. The change returns
// QuoCliOk or an error code (then nothing is saved). A change that left every task as it was
// gives "nothing to change" (exit 1); a failed save exits 3 with the reason.
int runAndSave(const QuoCliContext &context, QuoDocument &document, const std::function<int()> &change);

} // namespace QuoCli
