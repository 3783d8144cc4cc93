// quo-cli commands on selected tasks: each selects the numbered tasks and runs the document
// command the editor's menu runs, then saves and prints the changed and added tasks.

#include "CliCommands.h"
#include "CliSupport.h"

#include "document/QuoDocument.h"

#include <functional>

namespace {

using Change = std::function<int(const QuoCliContext &, QuoDocument &, const QStringList &)>;

// Runs `change` on the tasks named by the first argument. `extra` is the number of further
// arguments; with joinRest the arguments after SEL are joined by spaces into one.
int onSelection(QuoCliContext &context, int extra, bool joinRest, const Change &change)
{
    QStringList rest = context.arguments.mid(1);
    if (joinRest && rest.size() > 1)
        rest = QStringList{rest.join(u' ')};
    if (context.arguments.isEmpty() || rest.size() != extra)
        return QuoCli::usage(context, QuoCliText::tr("%1: wrong number of arguments").arg(context.commandName));
    QString error;
    const std::optional<QList<quint64>> numbers = QuoCli::parseSelection(context.arguments.first(), &error);
    if (!numbers)
        return QuoCli::usage(context, QStringLiteral("%1: %2").arg(context.commandName, error));

    QuoDocument document;
    if (!QuoCli::openDocument(context, document))
        return QuoCliFailure;
    if (!QuoCli::selectTasks(document, *numbers, &error))
        return QuoCli::fail(context, error);
    return QuoCli::runAndSave(context, document, [&] { return change(context, document, rest); });
}

int simple(QuoCliContext &context, void (QuoDocument::*command)())
{
    return onSelection(context, 0, false, [command](const QuoCliContext &, QuoDocument &d, const QStringList &) {
        (d.*command)();
        return int(QuoCliOk);
    });
}

int refused(const QuoCliContext &context, const QString &why)
{
    return QuoCli::fail(context, why + QuoCliText::tr("; nothing was changed"));
}

int withDate(QuoCliContext &context, void (QuoDocument::*command)(const QDate &))
{
    return onSelection(context, 1, false, [command](const QuoCliContext &c, QuoDocument &d, const QStringList &a) {
        const std::optional<QDate> date = QuoCli::parseDate(a.first());
        if (!date)
            return refused(c, QuoCliText::tr("\"%1\" is no date (use yyyy-MM-dd, today, tomorrow, yesterday or a weekday)")
                                  .arg(a.first()));
        (d.*command)(*date);
        return int(QuoCliOk);
    });
}

} // namespace

int quoCliDo(QuoCliContext &context) { return simple(context, &QuoDocument::toggleTaskCompletion); }
int quoCliRm(QuoCliContext &context) { return simple(context, &QuoDocument::deleteSelectedTasks); }
int quoCliPriUp(QuoCliContext &context) { return simple(context, &QuoDocument::increasePriority); }
int quoCliPriDown(QuoCliContext &context) { return simple(context, &QuoDocument::decreasePriority); }
int quoCliDepri(QuoCliContext &context) { return simple(context, &QuoDocument::removePriority); }
int quoCliDueUp(QuoCliContext &context) { return simple(context, &QuoDocument::increaseDueDateByOneDay); }
int quoCliDueDown(QuoCliContext &context) { return simple(context, &QuoDocument::decreaseDueDateByOneDay); }
int quoCliUndue(QuoCliContext &context) { return simple(context, &QuoDocument::removeDueDate); }
int quoCliThresholdUp(QuoCliContext &context) { return simple(context, &QuoDocument::increaseThresholdDateByOneDay); }
int quoCliThresholdDown(QuoCliContext &context) { return simple(context, &QuoDocument::decreaseThresholdDateByOneDay); }
int quoCliUnthreshold(QuoCliContext &context) { return simple(context, &QuoDocument::removeThresholdDate); }
int quoCliDue(QuoCliContext &context) { return withDate(context, &QuoDocument::setDueDate); }
int quoCliThreshold(QuoCliContext &context) { return withDate(context, &QuoDocument::setThresholdDate); }

int quoCliAppend(QuoCliContext &context)
{
    return onSelection(context, 1, true, [](const QuoCliContext &c, QuoDocument &d, const QStringList &a) {
        return d.appendText(a.first()) ? int(QuoCliOk) : refused(c, QuoCliText::tr("the text to append is empty"));
    });
}

int quoCliPrepend(QuoCliContext &context)
{
    return onSelection(context, 1, true, [](const QuoCliContext &c, QuoDocument &d, const QStringList &a) {
        return d.prependText(a.first()) ? int(QuoCliOk) : refused(c, QuoCliText::tr("the text to prepend is empty"));
    });
}

int quoCliReplace(QuoCliContext &context)
{
    return onSelection(context, 2, false, [](const QuoCliContext &c, QuoDocument &d, const QStringList &a) {
        return d.replaceText(a.at(0), a.at(1)) ? int(QuoCliOk) : refused(c, QuoCliText::tr("the text to find is empty"));
    });
}

int quoCliPri(QuoCliContext &context)
{
    return onSelection(context, 1, false, [](const QuoCliContext &c, QuoDocument &d, const QStringList &a) {
        return d.setPriority(a.first())
                   ? int(QuoCliOk)
                   : refused(c, QuoCliText::tr("\"%1\" is no priority (give a letter A to Z)").arg(a.first()));
    });
}

int quoCliPostpone(QuoCliContext &context)
{
    return onSelection(context, 1, false, [](const QuoCliContext &c, QuoDocument &d, const QStringList &a) {
        return d.postpone(a.first())
                   ? int(QuoCliOk)
                   : refused(c, QuoCliText::tr("\"%1\" is no number of days other than 0").arg(a.first()));
    });
}
