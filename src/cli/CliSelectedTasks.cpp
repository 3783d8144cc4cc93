// SPDX-License-Identifier: MIT
// quo-cli commands on selected tasks: each selects the numbered tasks and runs the document
// command the editor's menu runs, then saves and prints the changed and added tasks.
//
// Before the document command runs, its effect on each selected task is tried on a copy (the
// same task operation the command applies): when no task would change, the command says
// "nothing to change", exits 1 and neither runs nor saves.

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/document/QuoDocument.h"

#include <functional>

namespace {

// What the command does to one task, tried on a copy first; false when the task operation
// refuses (a date no task line can hold), which the document command then reports.
using Preview = std::function<bool(QuoTask &)>;
// Checks the arguments after SEL before the file is read: QuoCliOk, or a refusal (reported).
using Check = std::function<int(const QuoCliContext &, const QStringList &, Preview *)>;
using Change = std::function<void(QuoDocument &, const QStringList &)>;

// Runs `change` on the tasks named by the first argument. `extra` is the number of further
// arguments; with joinRest the arguments after SEL are joined by spaces into one.
int onSelection(QuoCliContext &context, int extra, bool joinRest, const Check &check, const Change &change)
{
    // An empty argument list gives an empty rest here; the missing SEL itself is refused by the
    // test below.
    QStringList rest = context.arguments.mid(1);
    // With joinRest, the arguments "3", "buy", "milk" leave a rest of two entries, which become
    // the single text "buy milk" and so meet an `extra` of 1. When no text follows SEL the rest
    // stays empty and the count test refuses it.
    if (joinRest && rest.size() > 1)
        rest = QStringList{rest.join(u' ')};
    // The empty test is needed besides the count: with `extra` 0 an empty argument list would
    // match the count, and first() below needs an element.
    if (context.arguments.isEmpty() || rest.size() != extra)
        return QuoCli::usage(context, QuoCliText::tr("%1: wrong number of arguments").arg(context.commandName));
    QString error;
    const std::optional<QList<quint64>> numbers = QuoCli::parseSelection(context.arguments.first(), &error);
    if (!numbers)
        return QuoCli::usage(context, QStringLiteral("%1: %2").arg(context.commandName, error));
    // The check runs before the file is opened, so a bad argument is refused without reading it.
    // The rest has exactly `extra` entries by now, which is why the checks use first() and at()
    // without testing the size.
    Preview preview;
    if (const int rc = check(context, rest, &preview); rc != QuoCliOk)
        return rc;

    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document); rc != QuoCliOk)
        return rc;
    // Numbers can be matched with tasks only once the document is open. The selection made here is
    // what the loop below tries and what the document command then acts on.
    if (!QuoCli::selectTasks(document, *numbers, &error))
        return QuoCli::fail(context, error);
    // An empty preview skips the trial, so the command runs on whatever was selected, as for rm.
    if (preview) {
        bool changes = false;
        for (const QuoTaskPtr &t : document.getTaskListSelections()) {
            // The trial works on a copy because the document's own task must still hold its old
            // text when the command runs, and for the comparison below.
            QuoTask copy(*t);
            const bool accepted = preview(copy);
            // A refusal counts as a change, so that the document command runs and can report it.
            // One changing task is enough: for `pri A` on a task already at A and one at B, the
            // first leaves `changes` false, the second sets it, and the command runs on the whole
            // selection.
            changes = changes || !accepted || copy.rawText() != t->rawText();
        }
        if (!changes)
            return QuoCli::nothingToChange(context);
    }
    return QuoCli::runAndSave(context, document, [&] {
        change(document, rest);
        return int(QuoCliOk);
    });
}

// For refusals from a Check only: onSelection has not opened the document at that point, which
// makes "nothing was changed" true.
int refused(const QuoCliContext &context, const QString &why)
{
    return QuoCli::fail(context, QuoCliText::tr("%1; nothing was changed").arg(why));
}

// Makes a Check for commands with nothing to verify after SEL: it never refuses and only hands
// over the given preview, which may be empty.
Check accept(const Preview &preview)
{
    return [preview](const QuoCliContext &, const QStringList &, Preview *out) {
        *out = preview;
        return int(QuoCliOk);
    };
}

// For commands without a further argument. `command` and `preview` must have the same effect on a
// task, since the preview alone decides whether the command runs. These task operations return
// nothing, so the preview reports true and only a changed text counts.
int simple(QuoCliContext &context, void (QuoDocument::*command)(), void (QuoTask::*preview)())
{
    return onSelection(context, 0, false, accept([preview](QuoTask &t) {
                           (t.*preview)();
                           return true;
                       }),
                       [command](QuoDocument &d, const QStringList &) { (d.*command)(); });
}

// The preview's 1 has to match the single day the document command moves. Moving down passes 1 as
// well, because the direction lies in the operation. Its result is handed on, so a refused date
// still reaches the document command.
int byOneDay(QuoCliContext &context, void (QuoDocument::*command)(), bool (QuoTask::*preview)(qint64))
{
    return onSelection(context, 0, false, accept([preview](QuoTask &t) { return (t.*preview)(1); }),
                       [command](QuoDocument &d, const QStringList &) { (d.*command)(); });
}

int withDate(QuoCliContext &context, void (QuoDocument::*command)(const QDate &),
             bool (QuoTask::*preview)(const std::optional<QDate> &))
{
    // The check writes the date and both the preview and the change read it later, so the lambdas
    // share one object. The argument is parsed once: "today" means the same day in the trial and
    // in the command, even when midnight passes between them.
    auto date = std::make_shared<QDate>();
    return onSelection(
        context, 1, false,
        [date, preview](const QuoCliContext &c, const QStringList &a, Preview *out) {
            const std::optional<QDate> parsed = QuoCli::parseDate(a.first());
            if (!parsed)
                return refused(c, QuoCliText::tr("\"%1\" is no date (use yyyy-MM-dd, today, tomorrow, yesterday or a weekday)")
                                      .arg(a.first()));
            *date = *parsed;
            *out = [date, preview](QuoTask &t) { return (t.*preview)(*date); };
            return int(QuoCliOk);
        },
        [command, date](QuoDocument &d, const QStringList &) { (d.*command)(*date); });
}

// A text argument that must hold more than white space.
Check nonBlankText(const char *emptyMessage, void (QuoTask::*preview)(const QString &))
{
    // The message pointer is kept, not its text, so callers must pass a string that outlives the
    // check, such as a literal. It is translated only when the refusal is reported.
    return [emptyMessage, preview](const QuoCliContext &c, const QStringList &a, Preview *out) {
        // Trimming serves the test alone. A text such as "  milk" passes and goes on with its
        // leading spaces, to the preview and to the document command alike.
        if (a.first().trimmed().isEmpty())
            return refused(c, QuoCliText::tr(emptyMessage));
        const QString text = a.first();
        *out = [text, preview](QuoTask &t) {
            (t.*preview)(text);
            return true;
        };
        // The cast gives this return the same type as the refusal above, as a lambda without a
        // declared return type needs.
        return int(QuoCliOk);
    };
}

// do and undo: a task already in the wanted state is named on stderr and left alone; the
// command exits 1 when that leaves nothing to do.
int completion(QuoCliContext &context, bool complete)
{
    // Does its own argument and selection steps instead of using onSelection: the completion state
    // of each task replaces the trial on a copy, and each task to be left alone gets its own
    // message.
    if (context.arguments.size() != 1)
        return QuoCli::usage(context, QuoCliText::tr("%1: wrong number of arguments").arg(context.commandName));
    QString error;
    const std::optional<QList<quint64>> numbers = QuoCli::parseSelection(context.arguments.first(), &error);
    if (!numbers)
        return QuoCli::usage(context, QStringLiteral("%1: %2").arg(context.commandName, error));
    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document); rc != QuoCliOk)
        return rc;
    if (!QuoCli::selectTasks(document, *numbers, &error))
        return QuoCli::fail(context, error);
    bool any = false;
    for (const QuoTaskPtr &t : document.getTaskListSelections()) {
        // fail() is called for its message only; its result is dropped and the loop goes on. With
        // tasks 2 and 3 selected and only 2 completed, `do` names task 2, sets `any` for task 3
        // and proceeds. Task ids count from 0, hence the + 1.
        if (t->isCompleted() == complete)
            QuoCli::fail(context, complete ? QuoCliText::tr("task %1 is already completed").arg(t->taskId() + 1)
                                           : QuoCliText::tr("task %1 is not completed").arg(t->taskId() + 1));
        else
            any = true;
    }
    // The tasks have been named one by one above, so no further message is given.
    if (!any)
        return QuoCliFailure;
    return QuoCli::runAndSave(context, document, [&] {
        if (complete)
            document.completeSelectedTasks();
        else
            document.reopenSelectedTasks();
        return int(QuoCliOk);
    });
}

} // namespace

int quoCliDo(QuoCliContext &context) { return completion(context, true); }
int quoCliUndo(QuoCliContext &context) { return completion(context, false); }

// The empty preview makes onSelection skip the trial: a deletion is a change whatever the text of
// the task.
int quoCliRm(QuoCliContext &context)
{
    return onSelection(context, 0, false, accept(Preview()),
                       [](QuoDocument &d, const QStringList &) { d.deleteSelectedTasks(); });
}

int quoCliPriUp(QuoCliContext &context) { return simple(context, &QuoDocument::increasePriority, &QuoTask::increasePriority); }
int quoCliPriDown(QuoCliContext &context) { return simple(context, &QuoDocument::decreasePriority, &QuoTask::decreasePriority); }
int quoCliDepri(QuoCliContext &context) { return simple(context, &QuoDocument::removePriority, &QuoTask::removePriority); }
int quoCliDueUp(QuoCliContext &context) { return byOneDay(context, &QuoDocument::increaseDueDateByOneDay, &QuoTask::incrementDueDate); }
int quoCliDueDown(QuoCliContext &context) { return byOneDay(context, &QuoDocument::decreaseDueDateByOneDay, &QuoTask::decrementDueDate); }
int quoCliUndue(QuoCliContext &context) { return simple(context, &QuoDocument::removeDueDate, &QuoTask::removeDueDate); }
int quoCliThresholdUp(QuoCliContext &context)
{
    return byOneDay(context, &QuoDocument::increaseThresholdDateByOneDay, &QuoTask::incrementThresholdDate);
}
int quoCliThresholdDown(QuoCliContext &context)
{
    return byOneDay(context, &QuoDocument::decreaseThresholdDateByOneDay, &QuoTask::decrementThresholdDate);
}
int quoCliUnthreshold(QuoCliContext &context)
{
    return simple(context, &QuoDocument::removeThresholdDate, &QuoTask::removeThresholdDate);
}
int quoCliDue(QuoCliContext &context) { return withDate(context, &QuoDocument::setDueDate, &QuoTask::setDueDate); }
int quoCliThreshold(QuoCliContext &context)
{
    return withDate(context, &QuoDocument::setThresholdDate, &QuoTask::setThresholdDate);
}

// The words after SEL are joined, so the text needs no quotes. The macro only marks the message
// for translation; nonBlankText looks the translation up.
int quoCliAppend(QuoCliContext &context)
{
    return onSelection(context, 1, true, nonBlankText(QT_TRANSLATE_NOOP("QuoCliText", "the text to append is empty"), &QuoTask::appendText),
                       [](QuoDocument &d, const QStringList &a) { d.appendText(a.first()); });
}

int quoCliPrepend(QuoCliContext &context)
{
    return onSelection(context, 1, true, nonBlankText(QT_TRANSLATE_NOOP("QuoCliText", "the text to prepend is empty"), &QuoTask::prependText),
                       [](QuoDocument &d, const QStringList &a) { d.prependText(a.first()); });
}

// Takes exactly two texts and joins nothing, so a text with spaces must be quoted to arrive as one
// argument. When no selected task changes its text, the trial ends the command without saving.
int quoCliReplace(QuoCliContext &context)
{
    return onSelection(
        context, 2, false,
        [](const QuoCliContext &c, const QStringList &a, Preview *out) {
            // Only the text to find must be non-empty. White space is accepted as such, and an
            // empty replacement is let through.
            if (a.at(0).isEmpty())
                return refused(c, QuoCliText::tr("the text to find is empty"));
            const QString find = a.at(0), replacement = a.at(1);
            *out = [find, replacement](QuoTask &t) {
                t.replaceText(find, replacement);
                return true;
            };
            return int(QuoCliOk);
        },
        [](QuoDocument &d, const QStringList &a) { d.replaceText(a.at(0), a.at(1)); });
}

// The input is read here for the refusal and the trial, while the document command is given the
// text itself. Both must read it alike, or the trial would judge another priority than the one
// set.
int quoCliPri(QuoCliContext &context)
{
    return onSelection(
        context, 1, false,
        [](const QuoCliContext &c, const QStringList &a, Preview *out) {
            const std::optional<char16_t> priority = QuoDocument::priorityFromInput(a.first());
            if (!priority)
                return refused(c, QuoCliText::tr("\"%1\" is no priority (give one letter A to Z)").arg(a.first()));
            *out = [p = *priority](QuoTask &t) {
                // Uses its own copy of the letter, because the preview runs after the check has
                // returned and its locals are gone.
                t.setPriority(p);
                return true;
            };
            return int(QuoCliOk);
        },
        [](QuoDocument &d, const QStringList &a) { d.setPriority(a.first()); });
}

// As with the priority, the step read here drives the refusal and the trial, and the document
// command gets the original text. The result of postponeTask is passed on, so a date it refuses
// counts as a change and is left to the document command to report.
int quoCliPostpone(QuoCliContext &context)
{
    return onSelection(
        context, 1, false,
        [](const QuoCliContext &c, const QStringList &a, Preview *out) {
            const std::optional<QuoPostponeStep> step = QuoDocument::postponeStepFromInput(a.first());
            if (!step)
                return refused(c, QuoCliText::tr("\"%1\" is no postponement (give a count other than 0 with an "
                                                 "optional unit d, w, m, y or b, such as 3, 1w or 2m)")
                                      .arg(a.first()));
            *out = [s = *step](QuoTask &t) { return t.postponeTask(s.count, s.unit); };
            return int(QuoCliOk);
        },
        [](QuoDocument &d, const QStringList &a) { d.postpone(a.first()); });
}
