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
#include "core/parallel/QuoParallel.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>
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
static bool keepsListedVersions(const QuoCliContext &context)
{
    return QuoHistory::isRecording() && QFileInfo::exists(QuoHistoryStore::storePathFor(context.filePath));
}

static void keepListedVersion(const QuoCliContext &context, const QByteArray &bytes)
{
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
        if (path == context.filePath && keepsListedVersions(context)) {
            if (!QuoDocumentFileText::decode(bytes, &decoded, &error))
                return report(error);
            keepListedVersion(context, bytes);
        } else if (!QuoDocumentFileText::decodeInPlace(bytes, &decoded, &error)) {
            // The bytes are read for nothing else: their lines are decoded where they stand.
            return report(error);
        }
    }
    *tasks = QuoDocument::tasksFromLines(std::move(decoded.pieces), firstTaskId);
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

QByteArray plainLine(const QuoTask &task, int width)
{
    QByteArray line = QByteArray::number(task.taskId() + 1).rightJustified(width, ' ');
    line += ' ';
    task.rawTextView().appendUtf8To(line);
    line += '\n';
    return line;
}

namespace {

// Appends the UTF-8 of `text` (a lone surrogate as the library's encoder writes it) to `out`,
// encoded straight into its end.
void appendUtf8(QByteArray &out, QStringView text)
{
    if (text.isEmpty())
        return;
    const qsizetype at = out.size();
    out.resize(at + 3 * text.size());
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char *const end = encoder.appendToBuffer(out.data() + at, text);
    out.resize(end - out.constData());
}

// The characters of a JSON string, escaped, without the quotes. Only ASCII characters are
// escaped, so the runs between them never split a surrogate pair.
void appendJsonChars(QByteArray &out, QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        appendUtf8(out, text.mid(run, i - run));
        run = i + 1;
        switch (c) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default: {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
            out += buffer;
        }
        }
    }
    appendUtf8(out, text.mid(run));
}

void appendJsonString(QByteArray &out, QStringView text)
{
    out += '"';
    appendJsonChars(out, text);
    out += '"';
}

// Writes one JSON object into the end of `out`: key() starts each member. Values are taken
// as views of the task's line where they can be, so a listing makes no string per task.
struct JsonObject {
    QByteArray &out;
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
    void text(const char *name, const std::optional<QuoTextView> &value)
    {
        key(name);
        if (value)
            value->withUtf16([&](QStringView text) { appendJsonString(out, text); });
        else
            out += "null";
    }
    void date(const char *name, const std::optional<QDate> &value)
    {
        key(name);
        int year = 0, month = 0, day = 0;
        if (value && value->isValid())
            value->getDate(&year, &month, &day);
        if (year < 1 || year > 9999) {
            // Beyond the years a task line holds (or no date): as the date utility writes it.
            const std::optional<QString> text = QuoDateUtility::convertDateToString(value);
            if (text)
                appendJsonString(out, *text);
            else
                out += "null";
            return;
        }
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\"%04d-%02d-%02d\"", year, month, day);
        out += buffer;
    }
    // The day a date text names, or null.
    void dateOfText(const char *name, const std::optional<QuoTextView> &text)
    {
        const QDate day =
            text ? text->withUtf16([](QStringView date) { return QuoDateUtility::dateFromText(date); }) : QDate();
        date(name, day.isValid() ? std::optional<QDate>(day) : std::nullopt);
    }
    void number(const char *name, quint64 value)
    {
        key(name);
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
        out += buffer;
    }
    // The projects or the contexts of the task, as an array or joined with ", ".
    void words(const char *name, const QuoTask &task, bool projects, bool joined)
    {
        key(name);
        const qsizetype count = projects ? task.projectCount() : task.contextCount();
        out += joined ? '"' : '[';
        for (qsizetype i = 0; i < count; ++i) {
            if (i)
                out += joined ? ", " : ",";
            const QuoTextView word = projects ? task.projectAt(i) : task.contextAt(i);
            word.withUtf16([&](QStringView w) {
                if (joined)
                    appendJsonChars(out, w);
                else
                    appendJsonString(out, w);
            });
        }
        out += joined ? '"' : ']';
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

void appendJsonLine(QByteArray &out, const QuoTask &task, bool inArchive)
{
    using F = QuoTask::TextField;
    JsonObject o{out};
    o.number("number", task.taskId() + 1);
    o.key("file");
    out += inArchive ? "\"archive\"" : "\"list\"";
    o.text("rawText", task.rawText());
    o.boolean("completed", task.isCompleted());
    // Dates from their texts: the task's date fields hold sort placeholders for absent dates.
    o.dateOfText("completionDate", task.textView(F::CompletionDate));
    o.text("priority", task.isPrioritized() ? task.textView(F::Priority) : std::nullopt);
    o.dateOfText("creationDate", task.textView(F::CreationDate));
    o.dateOfText("dueDate", task.textView(F::DueDate));
    o.dateOfText("thresholdDate", task.textView(F::ThresholdDate));
    o.words("projects", task, true, false);
    o.words("contexts", task, false, false);
    o.key("dueState");
    out += '"';
    out += dueStateWord(task.dueState());
    out += '"';
    o.key("thresholdState");
    out += '"';
    out += thresholdStateWord(task.thresholdState());
    out += '"';
    o.text("recurrence", task.textView(F::Recurrence));
    o.boolean("hidden", task.isHidden());
    out += "}\n";
}

void appendJsonLineV0(QByteArray &out, const QuoTask &task)
{
    using F = QuoTask::TextField;
    JsonObject o{out};
    o.number("taskId", task.taskId());
    o.text("rawText", task.rawText());
    o.boolean("isBlank", task.isBlank());
    o.boolean("isCompleted", task.isCompleted());
    o.text("completionDateText", task.textView(F::CompletionDate));
    o.date("completionDate", task.completionDate());
    o.boolean("isPrioritized", task.isPrioritized());
    o.text("fullPriorityText", task.textView(F::FullPriority));
    o.text("priorityText", task.textView(F::Priority));
    o.number("priority", quint64(task.priority()));
    o.text("creationDateText", task.textView(F::CreationDate));
    o.date("creationDate", task.creationDate());
    o.text("dueDateText", task.textView(F::DueDate));
    o.date("dueDate", task.dueDate());
    o.text("thresholdDateText", task.textView(F::ThresholdDate));
    o.date("thresholdDate", task.thresholdDate());
    o.words("projectsArray", task, true, false);
    o.words("projects", task, true, true);
    o.boolean("hasProjects", task.hasProjects());
    o.words("contextsArray", task, false, false);
    o.words("contexts", task, false, true);
    o.boolean("hasContexts", task.hasContexts());
    o.number("dueState", quint64(task.dueState()));
    o.number("thresholdState", quint64(task.thresholdState()));
    o.boolean("isRecurring", task.isRecurring());
    o.text("recurrencePattern", task.textView(F::Recurrence));
    o.boolean("isHidden", task.isHidden());
    out += "}\n";
}

QByteArray jsonLine(const QuoTask &task, bool inArchive)
{
    QByteArray out;
    appendJsonLine(out, task, inArchive);
    return out;
}

QByteArray jsonLineV0(const QuoTask &task)
{
    QByteArray out;
    appendJsonLineV0(out, task);
    return out;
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

namespace {
int g_outputError = 0;
}

void writeOut(const QuoCliContext &context, const char *data, qsizetype size)
{
    if (size > 0 && std::fwrite(data, 1, size_t(size), context.out) != size_t(size) && g_outputError == 0)
        g_outputError = errno ? errno : EIO;
}

int outputError()
{
    return g_outputError;
}

void printTasks(const QuoCliContext &context, const QList<QuoTaskPtr> &tasks)
{
    printTasks(context, TaskRows{tasks.constData(), nullptr, tasks.size()});
}

void printTasks(const QuoCliContext &context, const TaskRows &shown, std::optional<quint64> largestNumber)
{
    const qsizetype count = shown.count;
    if (context.color) {
        quint64 largest = 0;
        for (qsizetype k = 0; k < count; ++k)
            largest = std::max(largest, shown.at(k).taskId() + 1);
        const int width = count ? int(QByteArray::number(largest).size()) : 1;
        QByteArray out;
        for (qsizetype k = 0; k < count; ++k)
            out += colouredLine(*context.settings, shown.at(k), width);
        writeOut(context, out.constData(), out.size());
        return;
    }
    // A million-line listing goes out as a few large blocks: the lines are encoded straight
    // into buffers (number, space, UTF-8 text, LF) with no QByteArray per line. The tasks are
    // taken a window at a time; the chunks of a window are encoded side by side into buffers
    // of their own, which are then written in order, so the bytes are those of one thread and
    // memory stays bounded. Sorted tasks lie all over memory: their fetches are overlapped
    // instead of taken one after the other.
    constexpr qsizetype taskAhead = 16;
    const QuoTaskPtr *const all = shown.tasks;
    auto taskAt = [&](qsizetype k) { return all[shown.positionAt(k)].get(); };
    auto prefetch = [&](qsizetype k, qsizetype end) {
        if (shown.rows && k + 2 * taskAhead < end)
            __builtin_prefetch(all + shown.rows[k + 2 * taskAhead]);
        if (k + taskAhead < end)
            __builtin_prefetch(taskAt(k + taskAhead));
    };
    if (!largestNumber) {
        std::vector<quint64> largestOf(size_t(std::max(1, QuoParallel::chunkCount(count, 8192))), 0);
        QuoParallel::forChunkCount(int(largestOf.size()), count, [&](int chunk, qsizetype begin, qsizetype end) {
            quint64 largest = 0;
            for (qsizetype i = begin; i < end; ++i) {
                prefetch(i, end);
                largest = std::max(largest, taskAt(i)->taskId() + 1);
            }
            largestOf[size_t(chunk)] = largest;
        });
        largestNumber = *std::max_element(largestOf.begin(), largestOf.end());
    }
    const int width = count ? int(QByteArray::number(*largestNumber).size()) : 1;

    // The lines are taken a block at a time, in steps that each ask for the memory of the
    // next: the task pointers of the block, then the tasks, then their texts. The fetches of
    // one step do not wait for each other, so the cache misses of a block overlap.
    constexpr qsizetype block = 32;
    auto encode = [&](QByteArray &out, qsizetype begin, qsizetype end) {
        out.resize(0);
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        qsizetype used = 0;
        const QuoTask *tasksOfBlock[block];
        QuoTextView textsOfBlock[block];
        for (qsizetype first = begin; first < end; first += block) {
            const qsizetype size = std::min(block, end - first);
            if (shown.rows) {
                for (qsizetype j = 0; j < size; ++j)
                    __builtin_prefetch(all + shown.rows[first + j]);
            }
            for (qsizetype j = 0; j < size; ++j) {
                tasksOfBlock[j] = taskAt(first + j);
                __builtin_prefetch(tasksOfBlock[j]);
            }
            for (qsizetype j = 0; j < size; ++j) {
                textsOfBlock[j] = tasksOfBlock[j]->rawTextView();
                __builtin_prefetch(textsOfBlock[j].data());
            }
            for (qsizetype j = 0; j < size; ++j) {
                const QuoTask &t = *tasksOfBlock[j];
                const QuoTextView &text = textsOfBlock[j];
                // Padding and digits of a quint64, a space, at most 3 bytes per UTF-16 unit, LF.
                const qsizetype need = std::max(width, 20) + 2 + 3 * text.size();
                if (out.size() - used < need)
                    out.resize(std::max(used + need, out.size() * 2));
                char *p = out.data() + used;
                char digits[24];
                char *const digitsEnd = digits + sizeof digits;
                char *d = digitsEnd;
                quint64 n = t.taskId() + 1;
                do {
                    *--d = char('0' + n % 10);
                    n /= 10;
                } while (n);
                for (qsizetype pad = width - (digitsEnd - d); pad > 0; --pad)
                    *p++ = ' ';
                p = std::copy(d, digitsEnd, p);
                *p++ = ' ';
                p = text.isLatin1() ? QuoTextView::writeUtf8(p, text.latin1()) : encoder.appendToBuffer(p, text.utf16());
                *p++ = '\n';
                used = p - out.constData();
            }
        }
        out.resize(used);
    };
    constexpr qsizetype window = qsizetype(1) << 15;   // tasks encoded before they are written
    std::vector<QByteArray> buffers;
    for (qsizetype start = 0; start < count; start += window) {
        const qsizetype n = std::min(window, count - start);
        const int chunks = std::max(1, QuoParallel::chunkCount(n, 4096));
        if (buffers.size() < size_t(chunks))
            buffers.resize(size_t(chunks));
        QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
            encode(buffers[size_t(chunk)], start + begin, start + end);
        });
        for (int chunk = 0; chunk < chunks; ++chunk)
            writeOut(context, buffers[size_t(chunk)].constData(), buffers[size_t(chunk)].size());
    }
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
