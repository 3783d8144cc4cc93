// quo-cli add, paste and edit: new tasks as the new-task field and the clipboard add them,
// and the in-place edit of one task.

#include "CliCommands.h"
#include "CliSupport.h"

#include "document/QuoDocument.h"
#include "document/QuoDocumentFileText.h"

#include <QFile>

int quoCliAdd(QuoCliContext &context)
{
    if (context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("add: no task text given"));
    const QString text = context.arguments.join(u' ');
    QuoDocument document;
    if (!QuoCli::openDocument(context, document, true))
        return QuoCliFailure;
    return QuoCli::runAndSave(context, document, [&] {
        return document.addNewTask(text) ? int(QuoCliOk)
                                         : QuoCli::fail(context, QuoCliText::tr("the task text is empty; nothing was added"));
    });
}

int quoCliPaste(QuoCliContext &context)
{
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("paste takes no arguments (the tasks come from standard input)"));
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QuoCli::failPlain(context, QuoCliText::tr("cannot read standard input"));
    const QByteArray bytes = in.readAll();
    QString text;
    QString error;
    if (!QuoDocumentFileText::decodeText(bytes, &text, nullptr, &error))
        return QuoCli::failPlain(context, QuoCliText::tr("standard input: ") + error);
    QuoDocument document;
    if (!QuoCli::openDocument(context, document, true))
        return QuoCliFailure;
    return QuoCli::runAndSave(context, document, [&] {
        document.addNewTasksFromPasteBoard(text);
        return int(QuoCliOk);
    });
}

int quoCliEdit(QuoCliContext &context)
{
    if (context.arguments.size() < 2)
        return QuoCli::usage(context, QuoCliText::tr("edit: give a task number and the new text"));
    const std::optional<quint64> number = QuoCli::parseTaskNumber(context.arguments.first());
    if (!number)
        return QuoCli::usage(context, QuoCliText::tr("edit: %1 is no task number").arg(context.arguments.first()));
    const QString text = context.arguments.mid(1).join(u' ');
    if (text.trimmed().isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("edit: the new text is empty (use rm to delete a task)"));
    QuoDocument document;
    if (!QuoCli::openDocument(context, document))
        return QuoCliFailure;
    QString error;
    if (!QuoCli::selectTasks(document, {*number}, &error))
        return QuoCli::fail(context, error);
    return QuoCli::runAndSave(context, document, [&] {
        const QList<QuoTaskPtr> selection = document.getTaskListSelections();
        const QuoTaskPtr task = selection.first();
        // The same protocol as editing the cell: snapshot, write the text, finalize if changed.
        document.initializeUpdateSelectedTask();
        const QString before = task->rawText();
        task->setRawText(text);
        if (task->rawText() != before)
            document.finalizeUpdateSelectedTask();
        return int(QuoCliOk);
    });
}
