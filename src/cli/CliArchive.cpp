// SPDX-License-Identifier: MIT
// quo-cli archive: moves the completed tasks to the archive (the archive path main() chose is
// this run's archiveFilePath).

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/document/QuoDocument.h"

int quoCliArchive(QuoCliContext &context)
{
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("archive takes no arguments"));
    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document); rc != QuoCliOk)
        return rc;
    bool any = false;
    for (const QuoTaskPtr &t : document.taskList())
        any = any || t->isCompleted();
    // An archive run with nothing completed has done its job (as todo.sh's does): a run from
    // cron, or one that another run beat to the same tasks, is no failure.
    if (!any)
        return QuoCliOk;
    return QuoCli::runAndSave(context, document, [&] {
        document.archiveCompletedTasks();
        return int(QuoCliOk);
    });
}
