// quo-cli ls: every task in file order, plain or as JSON Lines.

#include "CliCommands.h"
#include "CliListViews.h"
#include "CliSupport.h"

#include <QMap>

namespace {

// The options of ls. To add one: a row in lsOptions, and its effect in arrangeForLs().
struct LsOptions {
    bool json = false;
    QMap<QString, QString> values;   // options that take a value, by name ("--sort" ...)
};

struct LsOption {
    const char *name;
    bool takesValue;
};

const LsOption lsOptions[] = {
    {"--json", false},
    {"--sort", true},
    {"--preset", true},
    {"--search", true},
};

// The tasks ls prints, in the order it prints them. Listing options that choose or order
// tasks (sort, preset, search) go here; they are applied to the tasks as read.
QList<QuoTaskPtr> arrangeForLs(const QList<QuoTaskPtr> &tasks, const LsOptions &options)
{
    return quoCliShownTasks(tasks, options.values);
}

} // namespace

int quoCliLs(QuoCliContext &context)
{
    LsOptions options;
    for (qsizetype i = 0; i < context.arguments.size(); ++i) {
        const QString &argument = context.arguments.at(i);
        const LsOption *found = nullptr;
        for (const LsOption &option : lsOptions) {
            if (argument == QLatin1String(option.name))
                found = &option;
        }
        if (!found)
            return QuoCli::usage(context, QuoCliText::tr("ls: unknown argument %1").arg(argument));
        if (found->takesValue) {
            if (i + 1 >= context.arguments.size())
                return QuoCli::usage(context, QuoCliText::tr("ls: %1 needs a value").arg(argument));
            options.values.insert(argument, context.arguments.at(++i));
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        }
    }

    QString viewError;
    if (!quoCliCheckViewOptions(options.values, &viewError))
        return QuoCli::usage(context, QStringLiteral("ls: ") + viewError);

    // ls only reads, and the process ends right after it: the tasks are left for the exit to
    // reclaim, since freeing a million of them one by one takes longer than printing them.
    QList<QuoTaskPtr> &read = *new QList<QuoTaskPtr>;
    if (!QuoCli::readTasksForListing(context, &read))
        return QuoCliFailure;
    const QList<QuoTaskPtr> tasks = arrangeForLs(read, options);
    if (!options.json) {
        QuoCli::printTasks(context, tasks);
        return QuoCliOk;
    }
    QByteArray out;
    for (const QuoTaskPtr &t : tasks)
        out += QuoCli::jsonLine(*t);
    std::fwrite(out.constData(), 1, size_t(out.size()), context.out);
    return QuoCliOk;
}
