// SPDX-License-Identifier: MIT
#include "cli/CliSupport.h"

#include "cli/CliHeap.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoFileLock.h"
#include "core/history/QuoHistory.h"
#include "core/listviews/QuoTaskCellColors.h"
#include "core/model/QuoDateUtility.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>

#include <functional>
#include <optional>
#include <utility>

namespace QuoCli {

static void writeError(const QuoCliContext &context, const QString &text)
{
    const QByteArray bytes = (QStringLiteral("quo-cli: ") + text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), context.err);
}

int fail(const QuoCliContext &context, const QString &reason)
{
    writeError(context, context.displayPath + QStringLiteral(": ") + reason);
    return QuoCliFailure;
}

int fileError(const QuoCliContext &context, const QString &reason)
{
    writeError(context, context.displayPath + QStringLiteral(": ") + reason);
    return QuoCliFileError;
}

int nothingToChange(const QuoCliContext &context)
{
    return fail(context, QuoCliText::tr("nothing to change"));
}

int failPlain(const QuoCliContext &context, const QString &reason)
{
    writeError(context, reason);
    return QuoCliFailure;
}

int usage(const QuoCliContext &context, const QString &message)
{
    writeError(context, message);
    return QuoCliUsageError;
}

// The task list's lock, held from before the command reads the file until the process ends:
// a command's read, change and save are one step that no other Quo process comes between.
static std::optional<QuoFileLock> commandLock;
// What went wrong with the history of versions, told after the command's own messages.
static QStringList historyProblems;

void reportHistoryProblems(const QuoCliContext &context)
{
    for (const QString &message : std::exchange(historyProblems, QStringList()))
        writeError(context, message);
}

int openDocument(const QuoCliContext &context, QuoDocument &document, bool createIfMissing)
{
    document.setAutosaveDelay(-1);
    document.setListViewsEnabled(false);
    document.setKeepsUnsavedChanges(false);
    QObject::connect(&document, &QuoDocument::alertRequested, &document,
                     [&context](const QString &message, const QString &informative, const QString &) {
                         writeError(context, informative.isEmpty() ? message : message + QStringLiteral(": ") + informative);
                     });
    QObject::connect(&document, &QuoDocument::historyProblem, &document,
                     [](const QString &message) { historyProblems.append(message); });
    if (!commandLock) {
        commandLock.emplace(context.filePath);
        if (!commandLock->isLocked()) {
            // Busy rather than broken: another Quo program is changing the file, and this
            // command did nothing.
            const QString reason = commandLock->errorMessage();
            commandLock.reset();
            return fail(context, reason);
        }
    }
    if (createIfMissing && !QFileInfo::exists(context.filePath)) {
        // A save interrupted while the file was gone still has its copy to finish.
        const QuoFileResult finished = QuoFileIO::finishInterruptedSave(context.filePath);
        if (!finished.ok)
            return fileError(context, finished.message);
        if (!finished.message.isEmpty())
            writeError(context, finished.message);
        if (!QFileInfo::exists(context.filePath)) {
            document.setFilePath(context.filePath);
            return QuoCliOk;
        }
    }
    prepareHeapForReading(QFileInfo(context.filePath).size());
    QString error;
    if (!document.readFromFile(context.filePath, &error))
        return fileError(context, error);
    if (!document.recoveryNotice().isEmpty())
        writeError(context, document.recoveryNotice());
    return QuoCliOk;
}

// A listing of a list whose history is kept keeps an outside change it finds, as opening the
// list does. A listing never starts a history (that would put a full copy of the file into
// every first listing); the first command that saves, or the editor, does.
static void keepListedVersion(const QuoCliContext &context, const QByteArray &bytes)
{
    if (!QuoHistory::isRecording() || !QFileInfo::exists(QuoHistoryStore::storePathFor(context.filePath)))
        return;
    QuoHistoryStore store(context.filePath,
                          QuoHistory::limitsFromSettings(context.settings->integerForKey(QStringLiteral("historyKeepDays")),
                                                         context.settings->integerForKey(QStringLiteral("historyMaxMegabytes"))));
    store.record(bytes, QuoHistorySource::Outside);
    const QString problem = store.takeProblem();
    if (!problem.isEmpty())
        historyProblems.append(problem);
}

bool readTasksForListing(const QuoCliContext &context, QList<QuoTaskPtr> *tasks)
{
    return readTasksForListing(context, context.filePath, context.displayPath, tasks, 0, false);
}

bool readTasksForListing(const QuoCliContext &context, const QString &path, const QString &displayPath,
                         QList<QuoTaskPtr> *tasks, quint64 firstTaskId, bool missingIsEmpty)
{
    if (missingIsEmpty && !QFileInfo::exists(path)) {
        tasks->clear();
        return true;
    }
    auto report = [&](const QString &reason) {
        writeError(context, displayPath + QStringLiteral(": ") + reason);
        return false;
    };
    prepareHeapForReading(QFileInfo(path).size());
    QuoDocumentFileText decoded;
    {
        // A save that was interrupted is finished first, so that the listing shows the tasks
        // as saved and not a damaged file.
        bool unfinished = false;
        for (const QString &copy : QuoFileIO::recoveryCopyPathsFor(path))
            unfinished = unfinished || QFileInfo(copy).isFile();
        if (unfinished) {
            QuoFileLock lock(path);
            const QuoFileResult finished = lock.isLocked() ? QuoFileIO::finishInterruptedSave(path)
                                                           : QuoFileResult::failure(lock.errorMessage());
            if (!finished.ok)
                return report(finished.message);
            if (!finished.message.isEmpty())
                writeError(context, finished.message);
        }
        QByteArray bytes;
        const QuoFileResult read = QuoFileIO::readFile(path, &bytes, QuoDocument::maximumFileSize());
        if (!read.ok)
            return report(read.message);
        QString error;
        if (!QuoDocumentFileText::decode(bytes, &decoded, &error))
            return report(error);
        if (path == context.filePath)
            keepListedVersion(context, bytes);
    }
    *tasks = QuoDocument::tasksFromLines(decoded.pieces, firstTaskId);
    return true;
}

std::optional<QString> fileArgumentError(const QString &value)
{
    if (value.isEmpty())
        return QuoCliText::tr("--file needs a file name (it was given an empty one)");
    return std::nullopt;
}

std::optional<quint64> parseTaskNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        if (qMulOverflow(value, quint64(10), &value) || qAddOverflow(value, quint64(c.unicode() - u'0'), &value))
            return std::nullopt;
    }
    return value;
}

std::optional<QList<quint64>> parseSelection(const QString &text, QString *error)
{
    QList<quint64> numbers;
    QSet<quint64> seen;
    auto number = [](const QString &s, bool *ok) -> quint64 {
        const std::optional<quint64> n = parseTaskNumber(s);
        *ok = n.has_value();
        return n.value_or(0);
    };
    const QStringList parts = text.split(u',');
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        bool ok1 = !part.isEmpty(), ok2 = true;
        quint64 first = 0, last = 0;
        const qsizetype dash = part.indexOf(u'-');
        if (dash > 0) {
            first = number(part.left(dash), &ok1);
            last = number(part.mid(dash + 1), &ok2);
        } else if (ok1) {
            first = last = number(part, &ok1);
        }
        if (!ok1 || !ok2 || last < first) {
            if (error)
                *error = QuoCliText::tr("%1 is no task number or range (use 3, 2,5 or 4-7)").arg(part.isEmpty() ? text : part);
            return std::nullopt;
        }
        if (last - first > 10000000) {
            if (error)
                *error = QuoCliText::tr("range %1 is too large").arg(part);
            return std::nullopt;
        }
        for (quint64 n = first; n <= last; ++n) {
            if (!seen.contains(n)) {
                seen.insert(n);
                numbers.append(n);
            }
        }
    }
    return numbers;
}

bool selectTasks(QuoDocument &document, const QList<quint64> &numbers, QString *error)
{
    QHash<quint64, QuoTaskPtr> byNumber;
    for (const QuoTaskPtr &t : document.taskList())
        byNumber.insert(t->taskId() + 1, t);   // right after reading, ids are unique
    QList<QuoTaskPtr> selection;
    for (quint64 n : numbers) {
        const auto it = byNumber.constFind(n);
        if (it == byNumber.constEnd()) {
            if (error)
                *error = document.taskList().isEmpty()
                             ? QuoCliText::tr("there is no task %1 (the list is empty)").arg(n)
                             : QuoCliText::tr("there is no task %1 (tasks are numbered 1 to %2)").arg(n).arg(document.taskList().size());
            return false;
        }
        selection.append(it.value());
    }
    document.arrayController()->setSelectedObjects(selection);
    return true;
}

std::optional<QDate> parseDate(const QString &text)
{
    if (std::optional<QDate> date = QuoDateUtility::convertStringToDate(text))
        return date;
    return QuoDateUtility::dateFromNaturalLanguageString(text);
}

int numberWidth(const QList<QuoTaskPtr> &tasks)
{
    quint64 largest = 0;
    for (const QuoTaskPtr &t : tasks)
        largest = std::max(largest, t->taskId() + 1);
    return int(QString::number(largest).size());
}

QByteArray plainLine(const QuoTask &task, int width)
{
    QByteArray line = QByteArray::number(task.taskId() + 1).rightJustified(width, ' ');
    line += ' ';
    line += task.rawText().toUtf8();
    line += '\n';
    return line;
}

static void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

namespace {

// Writes one JSON object: key() starts each member.
struct JsonObject {
    QByteArray out;
    bool first = true;
    void key(const char *name)
    {
        out += first ? "{\"" : ",\"";
        first = false;
        out += name;
        out += "\":";
    }
    void boolean(const char *name, bool value)
    {
        key(name);
        out += value ? "true" : "false";
    }
    void text(const char *name, const std::optional<QString> &value)
    {
        key(name);
        if (value)
            appendJsonString(out, *value);
        else
            out += "null";
    }
    void date(const char *name, const std::optional<QDate> &value)
    {
        text(name, QuoDateUtility::convertDateToString(value));
    }
    void number(const char *name, quint64 value)
    {
        key(name);
        out += QByteArray::number(value);
    }
    void list(const char *name, const QStringList &values)
    {
        key(name);
        out += '[';
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i)
                out += ',';
            appendJsonString(out, values.at(i));
        }
        out += ']';
    }
};

const char *dueStateWord(DueState state)
{
    switch (state) {
    case DueState::Overdue: return "overdue";
    case DueState::DueToday: return "dueToday";
    case DueState::NotDue: return "notDue";
    case DueState::NoDueDate: break;
    }
    return "noDueDate";
}

const char *thresholdStateWord(ThresholdState state)
{
    switch (state) {
    case ThresholdState::BeforeToday: return "beforeToday";
    case ThresholdState::IsToday: return "today";
    case ThresholdState::AfterToday: return "afterToday";
    case ThresholdState::NoThresholdDate: break;
    }
    return "noThresholdDate";
}

} // namespace

QByteArray jsonLine(const QuoTask &task, bool inArchive)
{
    JsonObject o;
    o.out.reserve(384);
    o.number("number", task.taskId() + 1);
    o.key("file");
    o.out += inArchive ? "\"archive\"" : "\"list\"";
    o.text("rawText", task.rawText());
    o.boolean("completed", task.isCompleted());
    // Dates from their texts: the task's date fields hold sort placeholders for absent dates.
    o.date("completionDate", QuoDateUtility::convertStringToDate(task.completionDateText()));
    o.text("priority", task.isPrioritized() ? task.priorityText() : std::nullopt);
    o.date("creationDate", QuoDateUtility::convertStringToDate(task.creationDateText()));
    o.date("dueDate", QuoDateUtility::convertStringToDate(task.dueDateText()));
    o.date("thresholdDate", QuoDateUtility::convertStringToDate(task.thresholdDateText()));
    o.list("projects", task.projectsArray());
    o.list("contexts", task.contextsArray());
    o.key("dueState");
    o.out += QByteArray("\"") + dueStateWord(task.dueState()) + '"';
    o.key("thresholdState");
    o.out += QByteArray("\"") + thresholdStateWord(task.thresholdState()) + '"';
    o.text("recurrence", task.recurrencePattern());
    o.boolean("hidden", task.isHidden());
    o.out += "}\n";
    return o.out;
}

QByteArray jsonLineV0(const QuoTask &task)
{
    JsonObject o;
    o.out.reserve(512);
    o.number("taskId", task.taskId());
    o.text("rawText", task.rawText());
    o.boolean("isBlank", task.isBlank());
    o.boolean("isCompleted", task.isCompleted());
    o.text("completionDateText", task.completionDateText());
    o.date("completionDate", task.completionDate());
    o.boolean("isPrioritized", task.isPrioritized());
    o.text("fullPriorityText", task.fullPriorityText());
    o.text("priorityText", task.priorityText());
    o.number("priority", quint64(task.priority()));
    o.text("creationDateText", task.creationDateText());
    o.date("creationDate", task.creationDate());
    o.text("dueDateText", task.dueDateText());
    o.date("dueDate", task.dueDate());
    o.text("thresholdDateText", task.thresholdDateText());
    o.date("thresholdDate", task.thresholdDate());
    o.list("projectsArray", task.projectsArray());
    o.text("projects", task.projects());
    o.boolean("hasProjects", task.hasProjects());
    o.list("contextsArray", task.contextsArray());
    o.text("contexts", task.contexts());
    o.boolean("hasContexts", task.hasContexts());
    o.number("dueState", quint64(task.dueState()));
    o.number("thresholdState", quint64(task.thresholdState()));
    o.boolean("isRecurring", task.isRecurring());
    o.text("recurrencePattern", task.recurrencePattern());
    o.boolean("isHidden", task.isHidden());
    o.out += "}\n";
    return o.out;
}

QByteArray colouredLine(const QuoSettings &settings, const QuoTask &task, int width)
{
    const QuoDisplayText display = task.displayText(
        false, settings.boolForKey(QStringLiteral("useHighlightColorsInTaskList")),
        QuoTaskCellColors::displayColors(settings));
    QByteArray line = QByteArray::number(task.taskId() + 1).rightJustified(width, ' ');
    line += ' ';
    // The editor has no colours for priorities: A to C get the terminal's own yellow, green and
    // blue (as todo.sh shows them), in bold.
    QByteArray lineStyle;
    if (task.isPrioritized() && !task.isCompleted() && task.priority() <= u'C')
        lineStyle = task.priority() == u'A' ? "1;33" : task.priority() == u'B' ? "1;32" : "1;34";
    for (const QuoTextRun &run : display.runs) {
        QByteArray sgr = "0";
        if (!lineStyle.isEmpty())
            sgr += ';' + lineStyle;
        if (run.bold)
            sgr += ";1";
        if (run.strikethrough)
            sgr += ";9";
        if (run.color)
            sgr += ";38;2;" + QByteArray::number(run.color->red) + ';' + QByteArray::number(run.color->green) + ';'
                   + QByteArray::number(run.color->blue);
        line += "\x1b[" + sgr + 'm';
        line += display.text.mid(run.start, run.length).toUtf8();
    }
    line += "\x1b[0m\n";
    return line;
}

void printTasks(const QuoCliContext &context, const QList<QuoTaskPtr> &tasks)
{
    if (context.color) {
        const int width = tasks.isEmpty() ? 1 : numberWidth(tasks);
        QByteArray out;
        for (const QuoTaskPtr &t : tasks)
            out += colouredLine(*context.settings, *t, width);
        std::fwrite(out.constData(), 1, size_t(out.size()), context.out);
        return;
    }
    // A million-line listing goes out as a few large blocks: each line is encoded straight
    // into one buffer (number, space, UTF-8 text, LF) with no QByteArray per line, and the
    // buffer is written whenever the next line might not fit, so memory stays bounded.
    // Sorted tasks lie all over memory: fetching the task and its text a few lines ahead
    // overlaps the cache misses instead of taking them one after the other.
    constexpr qsizetype taskAhead = 16;
    constexpr qsizetype textAhead = 8;
    const qsizetype count = tasks.size();
    quint64 largest = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (i + taskAhead < count)
            __builtin_prefetch(tasks.at(i + taskAhead).get());
        largest = std::max(largest, tasks.at(i)->taskId() + 1);
    }
    const int width = count ? int(QByteArray::number(largest).size()) : 1;
    QByteArray out(qsizetype(4) << 20, Qt::Uninitialized);
    char *p = out.data();
    auto flush = [&] {
        std::fwrite(out.constData(), 1, size_t(p - out.constData()), context.out);
        p = out.data();
    };
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (qsizetype i = 0; i < count; ++i) {
        if (i + taskAhead < count)
            __builtin_prefetch(tasks.at(i + taskAhead).get());
        if (i + textAhead < count)
            __builtin_prefetch(tasks.at(i + textAhead)->rawText().constData());
        const QuoTaskPtr &t = tasks.at(i);
        const QString &text = t->rawText();
        // Padding and digits of a quint64, a space, at most 3 bytes per UTF-16 unit, LF.
        const qsizetype need = std::max(width, 20) + 2 + 3 * text.size();
        if (out.constData() + out.size() - p < need) {
            flush();
            if (out.size() < need)
                out.resize(need);
            p = out.data();
        }
        char digits[24];
        char *const digitsEnd = digits + sizeof digits;
        char *d = digitsEnd;
        quint64 n = t->taskId() + 1;
        do {
            *--d = char('0' + n % 10);
            n /= 10;
        } while (n);
        for (qsizetype pad = width - (digitsEnd - d); pad > 0; --pad)
            *p++ = ' ';
        p = std::copy(d, digitsEnd, p);
        *p++ = ' ';
        p = encoder.appendToBuffer(p, text);
        *p++ = '\n';
    }
    flush();
}

int runAndSave(const QuoCliContext &context, QuoDocument &document, const std::function<int()> &change)
{
    QHash<const QuoTask *, QString> before;
    before.reserve(document.taskList().size());
    for (const QuoTaskPtr &t : document.taskList())
        before.insert(t.get(), t->rawText());
    QString saveError;
    bool saveFailed = false;
    bool alerted = false;
    const QMetaObject::Connection saveConnection =
        QObject::connect(&document, &QuoDocument::saveFailed, &document, [&](const QString &message) {
            saveFailed = true;
            saveError = message;
        });
    // An alert (no archive file, archive not writable) means the command did not do all it
    // should: its message is already on stderr, and the file is left as it was.
    bool refusedDate = false;
    const QMetaObject::Connection alertConnection = QObject::connect(
        &document, &QuoDocument::alertRequested, &document, [&](const QString &message, const QString &informative) {
            alerted = true;
            refusedDate = refusedDate || message == QuoCommandTexts::dateOutOfRangeMessage()
                          || informative == QuoCommandTexts::archiveIsTaskListInformativeText(
                                 context.settings->stringForKey(QStringLiteral("archiveFilePath")));
        });

    const int rc = change();
    QObject::disconnect(alertConnection);
    if (rc != QuoCliOk)
        return rc;
    // A date no task line can hold, or an archive that is the task list itself, is refused
    // input; any other alert is a file that could not be written (the archive).
    if (alerted && !saveFailed)
        return refusedDate ? QuoCliFailure : QuoCliFileError;
    // Commands that do not save by themselves (append, prepend, replace, new occurrences)
    // are written here; a save that already happened leaves nothing to write.
    if (saveFailed || (document.isDocumentEdited() && !document.saveToFile()) || saveFailed)
        return fileError(context, saveError.isEmpty() ? document.lastErrorMessage() : saveError);
    QObject::disconnect(saveConnection);

    QList<QuoTaskPtr> changed;
    for (const QuoTaskPtr &t : document.taskList()) {
        const auto it = before.constFind(t.get());
        if (it == before.constEnd() || it.value() != t->rawText())
            changed.append(t);
    }
    if (changed.isEmpty() && document.taskList().size() == before.size())
        return nothingToChange(context);
    printTasks(context, changed);
    return QuoCliOk;
}

} // namespace QuoCli
