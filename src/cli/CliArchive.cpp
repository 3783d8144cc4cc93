// quo-cli archive: moves the completed tasks to the archive (the archive path main() chose is
// this run's archiveFilePath).

#include "CliCommands.h"
#include "CliSupport.h"

#include "document/QuoDocument.h"

int quoCliArchive(QuoCliContext &context)
{
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QStringLiteral("archive takes no arguments"));
    QuoDocument document;
    if (!QuoCli::openDocument(context, document))
        return QuoCliFileError;
    bool any = false;
    for (const QuoTaskPtr &t : document.taskList())
        any = any || t->isCompleted();
    if (!any)
        return QuoCli::nothingToChange(context);
    return QuoCli::runAndSave(context, document, [&] {
        document.archiveCompletedTasks();
        return int(QuoCliOk);
    });
}
