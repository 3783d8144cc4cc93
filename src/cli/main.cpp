// quo-cli: the command-line tool on the same document engine as the editor.
//
//   quo-cli [--file FILE] [-key value ...] <command> [arguments]
//
// Global options come before the command. "-key value" pairs set settings for this run only
// (the launch-argument layer of the settings store). FILE defaults to $TODO_FILE, then to
// todo.txt in the current folder.

#include "CliCommands.h"
#include "CliSupport.h"

#include "app/QuoTranslations.h"
#include "app/QuoUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstring>

// Adding a command is one line here (see CliCommands.h).
const QuoCliCommand quoCliCommands[] = {
    {"ls", quoCliLs, "[--sort TYPE] [--preset N] [--search TEXT] [--json]", QT_TRANSLATE_NOOP("QuoCliText", "print the tasks a window shows")},
    {"add", quoCliAdd, "TEXT", QT_TRANSLATE_NOOP("QuoCliText", "add a task")},
    {"paste", quoCliPaste, "", QT_TRANSLATE_NOOP("QuoCliText", "add one task per line of standard input")},
    {"do", quoCliDo, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "toggle completion")},
    {"rm", quoCliRm, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "delete tasks")},
    {"edit", quoCliEdit, "N TEXT", QT_TRANSLATE_NOOP("QuoCliText", "replace the text of task N")},
    {"append", quoCliAppend, "SEL TEXT", QT_TRANSLATE_NOOP("QuoCliText", "append text")},
    {"prepend", quoCliPrepend, "SEL TEXT", QT_TRANSLATE_NOOP("QuoCliText", "prepend text")},
    {"replace", quoCliReplace, "SEL FIND REPLACEMENT", QT_TRANSLATE_NOOP("QuoCliText", "find and replace text")},
    {"pri", quoCliPri, "SEL TEXT", QT_TRANSLATE_NOOP("QuoCliText", "set the priority")},
    {"pri-up", quoCliPriUp, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "raise the priority")},
    {"pri-down", quoCliPriDown, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "lower the priority")},
    {"depri", quoCliDepri, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "remove the priority")},
    {"due", quoCliDue, "SEL DATE", QT_TRANSLATE_NOOP("QuoCliText", "set the due date")},
    {"due-up", quoCliDueUp, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the due date one day later")},
    {"due-down", quoCliDueDown, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the due date one day earlier")},
    {"undue", quoCliUndue, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "remove the due date")},
    {"postpone", quoCliPostpone, "SEL DAYS", QT_TRANSLATE_NOOP("QuoCliText", "postpone by a number of days")},
    {"t", quoCliThreshold, "SEL DATE", QT_TRANSLATE_NOOP("QuoCliText", "set the threshold date")},
    {"t-up", quoCliThresholdUp, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the threshold date one day later")},
    {"t-down", quoCliThresholdDown, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the threshold date one day earlier")},
    {"unt", quoCliUnthreshold, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "remove the threshold date")},
    {"archive", quoCliArchive, "", QT_TRANSLATE_NOOP("QuoCliText", "move completed tasks to the archive file")},
    {"status", quoCliStatus, "[--sort TYPE] [--preset N] [--search TEXT] [--format TEXT]", QT_TRANSLATE_NOOP("QuoCliText", "print the status bar text")},
    {"preset", quoCliPreset, "N [TEXT] | --reset", QT_TRANSLATE_NOOP("QuoCliText", "print or set filter preset N, or reset all nine")},
    {"config", quoCliConfig, "KEY [VALUE] | --reset", QT_TRANSLATE_NOOP("QuoCliText", "print or set a setting, or reset the settings")},
    {nullptr, nullptr, nullptr, nullptr},
};

QString quoCliUsage()
{
    QString text = QuoCliText::tr(
        "usage: quo-cli [--file FILE] [-key value ...] <command> [arguments]\n"
        "\n"
        "FILE is the task list; without --file, $TODO_FILE, else todo.txt in the current folder.\n"
        "\"-key value\" sets a setting for this run only (for example -archiveFilePath done.txt).\n"
        "Task numbers are those `ls` prints. SEL is a comma-separated list of numbers and\n"
        "ranges (3, 2,5, 4-7). DATE is yyyy-MM-dd or a word such as today, tomorrow, friday.\n"
        "\n"
        "commands:\n");
    for (const QuoCliCommand *c = quoCliCommands; c->name; ++c) {
        QString line = QStringLiteral("  %1 %2").arg(QString::fromLatin1(c->name), QString::fromLatin1(c->usage));
        text += line.leftJustified(34) + QStringLiteral(" ") + QuoCliText::tr(c->summary) + u'\n';
    }
    return text;
}

static int usageError(const QString &message)
{
    if (!message.isEmpty())
        std::fprintf(stderr, "quo-cli: %s\n", message.toLocal8Bit().constData());
    std::fputs(quoCliUsage().toLocal8Bit().constData(), stderr);
    return QuoCliUsageError;
}

int main(int argc, char *argv[])
{
    // A write beyond the file size limit then fails with an error the save reports, instead
    // of killing the process in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QuoTranslations::install();
    const QStringList args = app.arguments().mid(1);

    QString file;
    QStringList launchArguments;
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(quoCliUsage().toLocal8Bit().constData(), stdout);
            return QuoCliOk;
        }
        if (a == QLatin1String("--file")) {
            if (i + 1 >= args.size())
                return usageError(QuoCliText::tr("--file needs a file name"));
            file = args.at(++i);
            if (const std::optional<QString> error = QuoCli::fileArgumentError(file))
                return usageError(*error);
            continue;
        }
        if (a.startsWith(QLatin1String("--file="))) {
            file = a.mid(7);
            if (const std::optional<QString> error = QuoCli::fileArgumentError(file))
                return usageError(*error);
            continue;
        }
        if (a.startsWith(QLatin1String("--")))
            return usageError(QuoCliText::tr("unknown option %1").arg(a));
        if (a.startsWith(u'-') && a.size() > 1) {
            if (i + 1 >= args.size())
                return usageError(QuoCliText::tr("%1 needs a value").arg(a));
            launchArguments << a << args.at(++i);
            continue;
        }
        break;
    }
    if (i >= args.size())
        return usageError(QuoCliText::tr("no command given"));

    QuoUserDefaults::standard().setLaunchArguments(launchArguments);

    if (file.isEmpty())
        file = qEnvironmentVariable("TODO_FILE");
    if (file.isEmpty())
        file = QStringLiteral("todo.txt");

    QuoCliContext context;
    context.filePath = QFileInfo(file).absoluteFilePath();
    context.displayPath = file;
    context.commandName = args.at(i);
    context.arguments = args.mid(i + 1);

    for (const QuoCliCommand *c = quoCliCommands; c->name; ++c) {
        if (context.commandName == QLatin1String(c->name)) {
            const int rc = c->run(context);
            std::fflush(stdout);
            if (rc == QuoCliUsageError)
                std::fputs(quoCliUsage().toLocal8Bit().constData(), stderr);
            return rc;
        }
    }
    return usageError(QuoCliText::tr("unknown command %1").arg(context.commandName));
}
