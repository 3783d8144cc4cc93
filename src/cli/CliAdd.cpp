// SPDX-License-Identifier: MIT
// quo-cli add, paste and edit: new tasks as the new-task field and the clipboard add them,
// and the in-place edit of one task.

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/document/QuoDocument.h"
#include "core/document/QuoDocumentFileText.h"

#include <QFile>

namespace {

// Standard input as text; false (reported) when it cannot be read or is not UTF-8.
bool readStandardInput(const QuoCliContext &context, QString *text)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        QuoCli::failPlain(context, QuoCliText::tr("cannot read standard input"));
        return false;
    }
    const QByteArray bytes = in.readAll();
    QString error;
    // The whole input is decoded before a document is opened, so refused input leaves the task
    // list untouched.
    if (!QuoDocumentFileText::decodeText(bytes, text, nullptr, &error)) {
        QuoCli::failPlain(context, QuoCliText::tr("standard input: ") + error);
        return false;
    }
    return true;
}

// Common path of paste, "add -" and add with line breaks in its text. The callback's exit code
// tells runAndSave() how the change went: a count of zero added tasks is reported as a failure,
// not as a silent success.
int addLines(QuoCliContext &context, const QString &text)
{
    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document, true); rc != QuoCliOk)
        return rc;
    return QuoCli::runAndSave(context, document, [&] {
        return document.addNewTasksFromPasteBoard(text) > 0
                   ? int(QuoCliOk)
                   : QuoCli::fail(context, QuoCliText::tr("no line holds a task; nothing was added"));
    });
}

} // namespace

int quoCliAdd(QuoCliContext &context)
{
    if (context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("add: no task text given"));
    // Only a lone dash means standard input; "add - milk" goes on as the task text "- milk".
    if (context.arguments == QStringList{QStringLiteral("-")}) {
        QString text;
        if (!readStandardInput(context, &text))
            return QuoCliFailure;
        return addLines(context, text);
    }
    // Several lines in the text become one task each, as pasting them does.
    const QString text = context.arguments.join(u' ');
    // The check runs on the joined text, so a break inside one quoted argument counts too: the
    // arguments "a\nb" and "c" join to "a\nb c", which holds the lines "a" and "b c".
    if (text.contains(u'\n') || text.contains(u'\r'))
        return addLines(context, text);
    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document, true); rc != QuoCliOk)
        return rc;
    return QuoCli::runAndSave(context, document, [&] {
        // An empty argument, as in add "", passes the argument count check above; the result of
        // addNewTask() is what catches it here.
        return document.addNewTask(text) ? int(QuoCliOk)
                                         : QuoCli::fail(context, QuoCliText::tr("the task text is empty; nothing was added"));
    });
}

int quoCliPaste(QuoCliContext &context)
{
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("paste takes no arguments (the tasks come from standard input)"));
    QString text;
    if (!readStandardInput(context, &text))
        return QuoCliFailure;
    return addLines(context, text);
}

int quoCliEdit(QuoCliContext &context)
{
    if (context.arguments.size() < 2)
        return QuoCli::usage(context, QuoCliText::tr("edit: give a task number and the new text"));
    const std::optional<quint64> number = QuoCli::parseTaskNumber(context.arguments.first());
    if (!number)
        return QuoCli::usage(context, QuoCliText::tr("edit: %1 is no task number").arg(context.arguments.first()));
    const QString text = context.arguments.mid(1).join(u' ');
    // The count check above lets edit 3 "" through, so blank text is refused here, before the
    // document is opened.
    if (text.trimmed().isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("edit: the new text is empty (use rm to delete a task)"));
    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document); rc != QuoCliOk)
        return rc;
    QString error;
    // The selection made here is what the next step reads with first(), and the update calls below
    // work on the selected task. An unknown number has to return before that, since first() needs
    // a list that is not empty.
    if (!QuoCli::selectTasks(document, {*number}, &error))
        return QuoCli::fail(context, error);
    const QuoTaskPtr task = document.getTaskListSelections().first();
    // The new text is tried on a copy, so the comparison is between two texts as setRawText()
    // leaves them and the document's own task stays unchanged. Equal texts end the command without
    // a save.
    QuoTask preview(*task);
    preview.setRawText(text);
    if (preview.rawText() == task->rawText())
        return QuoCli::nothingToChange(context);
    return QuoCli::runAndSave(context, document, [&] {
        // The same protocol as editing the cell: snapshot, write the text, finalize if changed.
        document.initializeUpdateSelectedTask();
        // This writes to the document's own task through the shared pointer, not to the preview.
        // It has to stay between the two calls around it, or the snapshot would already hold the
        // new text.
        task->setRawText(text);
        document.finalizeUpdateSelectedTask();
        return int(QuoCliOk);
    });
}
