// quo-cli archive: moves the completed tasks to the archive file (archiveFilePath).

#include "CliCommands.h"
#include "CliSupport.h"

#include "document/QuoDocument.h"

int quoCliArchive(QuoCliContext &context)
{
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("archive takes no arguments"));
    QuoDocument document;
    if (!QuoCli::openDocument(context, document))
        return QuoCliFailure;
    return QuoCli::runAndSave(context, document, [&] {
        document.archiveCompletedTasks();
        return int(QuoCliOk);
    });
}
