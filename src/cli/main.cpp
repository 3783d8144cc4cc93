// SPDX-License-Identifier: MIT
// quo-cli: the command-line tool on the same document engine as the editor.
//
//   quo-cli [OPTIONS] [-key value ...] COMMAND [COMMAND OPTIONS] [ARGUMENTS]
//
// Options are read by QCommandLineParser, in two steps: the global ones up to the command
// name, then the command's own (the common options are accepted in both places). "-key value"
// pairs before the command set settings for this run only (the launch-argument layer of the
// settings store).

#include "core/app/QuoTranslations.h"
#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/app/QuoVersion.h"
#include "core/history/QuoHistory.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

// Adding a command is one row here (see CliCommands.h).
const QuoCliCommand quoCliCommands[] = {
    {"ls", quoCliLs, "[TERM...] [-TERM...]", QT_TRANSLATE_NOOP("QuoCliText", "list the tasks containing every TERM and no -TERM"),
     QuoCliViewOptions | QuoCliJsonOption | QuoCliDashTerms, nullptr},
    {"lsp", quoCliLsp, "[A-Z|A-C] [TERM...]", QT_TRANSLATE_NOOP("QuoCliText", "list the prioritized tasks by priority (a range: A-C)"),
     QuoCliViewOptions | QuoCliJsonOption | QuoCliDashTerms, nullptr},
    {"lsa", quoCliLsa, "[TERM...]", QT_TRANSLATE_NOOP("QuoCliText", "list the tasks and the archive's (numbered after them)"),
     QuoCliViewOptions | QuoCliJsonOption | QuoCliDashTerms, nullptr},
    {"lsprj", quoCliLsprj, "", QT_TRANSLATE_NOOP("QuoCliText", "list the projects in use, one per line"), 0, nullptr},
    {"lsc", quoCliLsc, "", QT_TRANSLATE_NOOP("QuoCliText", "list the contexts in use, one per line"), 0, nullptr},
    {"add", quoCliAdd, "TEXT... | -", QT_TRANSLATE_NOOP("QuoCliText", "add a task per line of TEXT (-: from standard input)"), 0, nullptr},
    {"paste", quoCliPaste, "", QT_TRANSLATE_NOOP("QuoCliText", "add one task per line of standard input (as add -)"), 0, nullptr},
    {"do", quoCliDo, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "complete tasks"), 0, nullptr},
    {"undo", quoCliUndo, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "reopen completed tasks"), 0, nullptr},
    {"reopen", quoCliUndo, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "reopen completed tasks"), 0, "undo"},
    {"rm", quoCliRm, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "delete tasks"), 0, nullptr},
    {"edit", quoCliEdit, "N TEXT...", QT_TRANSLATE_NOOP("QuoCliText", "replace the text of task N"), 0, nullptr},
    {"append", quoCliAppend, "SEL TEXT...", QT_TRANSLATE_NOOP("QuoCliText", "append text"), 0, nullptr},
    {"prepend", quoCliPrepend, "SEL TEXT...", QT_TRANSLATE_NOOP("QuoCliText", "prepend text"), 0, nullptr},
    {"replace", quoCliReplace, "SEL FIND REPLACEMENT", QT_TRANSLATE_NOOP("QuoCliText", "find and replace text"), 0, nullptr},
    {"pri", quoCliPri, "SEL LETTER", QT_TRANSLATE_NOOP("QuoCliText", "set the priority (one letter A to Z)"), 0, nullptr},
    {"pri-up", quoCliPriUp, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "raise the priority"), 0, nullptr},
    {"pri-down", quoCliPriDown, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "lower the priority"), 0, nullptr},
    {"depri", quoCliDepri, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "remove the priority"), 0, nullptr},
    {"due", quoCliDue, "SEL DATE", QT_TRANSLATE_NOOP("QuoCliText", "set the due date"), 0, nullptr},
    {"due-up", quoCliDueUp, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the due date one day later"), 0, nullptr},
    {"due-down", quoCliDueDown, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the due date one day earlier"), 0, nullptr},
    {"undue", quoCliUndue, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "remove the due date"), 0, nullptr},
    {"postpone", quoCliPostpone, "SEL COUNT[d|w|m|y|b]", QT_TRANSLATE_NOOP("QuoCliText", "move the due date (or today) by COUNT days or units"), 0, nullptr},
    {"t", quoCliThreshold, "SEL DATE", QT_TRANSLATE_NOOP("QuoCliText", "set the threshold date"), 0, nullptr},
    {"t-up", quoCliThresholdUp, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the threshold date one day later"), 0, nullptr},
    {"t-down", quoCliThresholdDown, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "move the threshold date one day earlier"), 0, nullptr},
    {"unt", quoCliUnthreshold, "SEL", QT_TRANSLATE_NOOP("QuoCliText", "remove the threshold date"), 0, nullptr},
    {"archive", quoCliArchive, "", QT_TRANSLATE_NOOP("QuoCliText", "move completed tasks to the archive"), 0, nullptr},
    {"history", quoCliHistory, "[show N | restore N]", QT_TRANSLATE_NOOP("QuoCliText", "list the kept versions, show one's difference, restore one"),
     QuoCliJsonOption, nullptr},
    {"status", quoCliStatus, "", QT_TRANSLATE_NOOP("QuoCliText", "print the status bar text"), QuoCliViewOptions | QuoCliFormatOption, nullptr},
    {"preset", quoCliPreset, "N [FILTER]", QT_TRANSLATE_NOOP("QuoCliText", "print or set filter preset N (--reset: all nine)"), QuoCliResetOption, nullptr},
    {"config", quoCliConfig, "KEY [VALUE]", QT_TRANSLATE_NOOP("QuoCliText", "print or set a setting (--reset: all of them)"), QuoCliResetOption, nullptr},
    {"stats", quoCliStats, "", QT_TRANSLATE_NOOP("QuoCliText", "print the numbers of the statistics window"),
     QuoCliJsonObjectOption | QuoCliTodayOption, nullptr},
    {"help", nullptr, "[COMMAND]", QT_TRANSLATE_NOOP("QuoCliText", "print this text, or the usage of COMMAND"), 0, nullptr},
    {nullptr, nullptr, nullptr, nullptr, 0, nullptr},
};

namespace {

// The macro only marks the text for translation. The array is initialised before main installs the
// translations, so the text goes through tr() at each place that prints it.
const char kHint[] = QT_TRANSLATE_NOOP("QuoCliText", "Try 'quo-cli --help'.");

// The options every command accepts, also before the command name.
struct CommonOptions {
    // The descriptions call tr() while the struct is being built, so an instance must be created
    // after QuoTranslations::install(). main adds one instance to both parsers, which lets it ask
    // either of them about the same option object.
    QCommandLineOption file{QStringLiteral("file"), QuoCliText::tr("The task list."), QStringLiteral("FILE")};
    QCommandLineOption archive{QStringLiteral("archive"), QuoCliText::tr("The archive."), QStringLiteral("FILE")};
    QCommandLineOption color{QStringLiteral("color"), QuoCliText::tr("auto, always or never."), QStringLiteral("WHEN")};
    QCommandLineOption footer{QStringLiteral("footer"), QuoCliText::tr("Print the footer of the listings.")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QuoCliText::tr("Print the usage.")};
    void addTo(QCommandLineParser &parser) const { parser.addOptions({file, archive, color, footer, help}); }
};

// These options are constructed before main runs, so they carry no translated descriptions; the
// printed help comes from quoCliUsage() and quoCliCommandUsage() instead. The third argument is
// what makes an option take a value: kJson and kReset lack it and are plain flags.
const QCommandLineOption kSort{QStringLiteral("sort"), QString(), QStringLiteral("TYPE")};
const QCommandLineOption kPreset{QStringLiteral("preset"), QString(), QStringLiteral("N")};
const QCommandLineOption kSearch{QStringLiteral("search"), QString(), QStringLiteral("TEXT")};
const QCommandLineOption kJson{QStringLiteral("json"), QString()};
// Receives the version that withJsonVersion() splits off "--json=v0", since kJson itself cannot
// carry a value.
const QCommandLineOption kJsonVersion{QStringLiteral("json-version"), QString(), QStringLiteral("VERSION")};
const QCommandLineOption kFormat{QStringLiteral("format"), QString(), QStringLiteral("TEXT")};
const QCommandLineOption kReset{QStringLiteral("reset"), QString()};
const QCommandLineOption kToday{QStringLiteral("today"), QString(), QStringLiteral("DATE")};

// The text is written as UTF-8 whatever the locale is. The result of fwrite is not looked at here:
// a failure sets the stream's error flag, which main tests for stdout once the command has run.
void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Returns the exit code so that a caller can report and leave in one statement. It prints the hint
// itself; a usage error that comes back from a running command gets its hint at the end of main.
int usageError(const QString &message)
{
    print(stderr, QStringLiteral("quo-cli: ") + message + u'\n');
    print(stderr, QuoCliText::tr(kHint) + u'\n');
    return QuoCliUsageError;
}

// The match is exact and case-sensitive, and the row with the null name ends the search, so that
// row must stay last in the table. An alias has its own row: "reopen" finds that row, whose
// function is the one of "undo". The result points into the static table, or is null for an
// unknown name.
const QuoCliCommand *findCommand(const QString &name)
{
    for (const QuoCliCommand *c = quoCliCommands; c->name; ++c) {
        if (name == QLatin1String(c->name))
            return c;
    }
    return nullptr;
}

// Tells the loops that walk the raw arguments whether the next argument belongs to this option. It
// must agree with the options main registers for the same bits: if a new option with a value were
// left out here, its value would be read as a command name or a search term. With an option set of
// 0 only the common options count.
bool takesValue(const QString &option, unsigned optionSet)
{
    static const QStringList common{QStringLiteral("--file"), QStringLiteral("--archive"), QStringLiteral("--color")};
    if (common.contains(option))
        return true;
    if ((optionSet & QuoCliViewOptions)
        && (option == u"--sort" || option == u"--preset" || option == u"--search"))
        return true;
    if ((optionSet & QuoCliTodayOption) && option == u"--today")
        return true;
    return (optionSet & QuoCliFormatOption) && option == u"--format";
}

// "--json=v0" becomes "--json --json-version=v0" (a Qt option either takes a value or not).
QStringList withJsonVersion(const QStringList &args)
{
    QStringList out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // From "--" on, arguments are text, so they are copied unchanged together with the marker:
        // after "ls --", the word "--json=v0" is a term.
        if (a == u"--")
            return out + args.mid(i);
        if (a.startsWith(QLatin1String("--json="))) {
            // "--json=" is seven characters long, so mid(7) of "--json=v0" is "v0". The version is
            // joined with "=" to stay in one argument, which termsAfterOptions() then moves
            // without having to know that the option takes a value. "--json=" leaves an empty
            // version, which main refuses.
            out << QStringLiteral("--json") << QStringLiteral("--json-version=") + a.mid(7);
            continue;
        }
        out << a;
    }
    return out;
}

// For the listings: "-word" is a term to exclude, as todo.sh reads it, so every argument that is
// not a "--" option (or its value) goes after a "--" for the parser.
QStringList termsAfterOptions(const QStringList &args, unsigned optionSet)
{
    // The arguments are sorted into two lists that keep their own order. For example "milk --sort
    // 1 -shop" gives the options "--sort 1" and the terms "milk -shop", and the result is "--sort
    // 1 -- milk -shop". Without the marker the parser would try to read "-shop" as short options.
    QStringList options;
    QStringList terms;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // What follows the user's own "--" is a term even if it looks like an option. The marker
        // is dropped here because the return statement puts in its own.
        if (a == u"--") {
            terms += args.mid(i + 1);
            break;
        }
        // "-h" is the only word with a single dash that counts as an option here; "-help" is a
        // term to exclude.
        if (a.startsWith(QLatin1String("--")) || a == u"-h") {
            options << a;
            // In "--sort=1" the value is part of the same argument, so the next one must not be
            // taken along.
            if (!a.contains(u'=') && takesValue(a, optionSet)) {
                // The list goes back without the added "--", because the parser would take that
                // marker as the option's value and the mistake would go unnoticed.
                if (i + 1 >= args.size())
                    return args;   // the parser reports the missing value
                options << args.at(++i);
            }
            continue;
        }
        terms << a;
    }
    return options + QStringList{QStringLiteral("--")} + terms;
}

// A file name option: empty and "-" are refused (the task list and archive are real files).
bool checkFileName(const QString &option, const QString &name, QString *error)
{
    if (name.isEmpty()) {
        *error = option == u"--file" ? *QuoCli::fileArgumentError(name) : QuoCliText::tr("%1 needs a file name").arg(option);
        return false;
    }
    // Only the bare "-" is refused; a file that really has that name can be given as "./-".
    if (name == u"-") {
        *error = QuoCliText::tr("%1 -: standard input cannot be used, give the path of a file").arg(option);
        return false;
    }
    return true;
}

} // namespace

QString quoCliUsage()
{
    QString text = QuoCliText::tr(
        "usage: quo-cli [OPTIONS] [-key value ...] COMMAND [ARGUMENTS]\n"
        "\n"
        "The task list is --file FILE, else $TODO_FILE, else $TODO_DIR/todo.txt, else todo.txt in\n"
        "the current folder. The archive (archive, do with archiving on, lsa) is --archive FILE,\n"
        "else $DONE_FILE, else the archive setting (archiveFilePath), else done.txt beside the\n"
        "task list (created on first use). \"-key value\" sets a setting for this run only.\n"
        "Task numbers are those ls prints. SEL is a comma-separated list of numbers and ranges\n"
        "(3, 2,5, 4-7). DATE is yyyy-MM-dd or a word such as today, tomorrow, friday.\n"
        "'--' ends the options: quo-cli add -- \"-text with a dash\".\n"
        "\n"
        "commands:\n");
    // The command list is built from the table, so a new row shows up in the help without a change
    // to this text.
    for (const QuoCliCommand *c = quoCliCommands; c->name; ++c) {
        QString line = QStringLiteral("  %1 %2").arg(QString::fromLatin1(c->name), QString::fromLatin1(c->usage));
        const QString summary = c->aliasOf ? QuoCliText::tr("the same as %1").arg(QString::fromLatin1(c->aliasOf))
                                           : QuoCliText::tr(c->summary);
        // Padding to 34 columns lines up the summaries: "  do SEL" has 8 characters and gets 26
        // spaces, then the separating one. leftJustified() does not cut a longer line, so its
        // summary just starts further right.
        text += line.leftJustified(34) + u' ' + summary + u'\n';
    }
    text += QuoCliText::tr(
        "\n"
        "options (before or after the command):\n"
        "  --file FILE        the task list\n"
        "  --archive FILE     the archive\n"
        "  --color WHEN       auto (on a terminal, unless NO_COLOR is set), always or never\n"
        "  --footer           print the footer of the listings also when not on a terminal\n"
        "  -h, --help         print this text (quo-cli help COMMAND: the usage of one command)\n"
        "  --version          print the version\n"
        "ls, lsp, lsa and status also take --sort TYPE, --preset N and --search TEXT; the listings\n"
        "take --json (JSON Lines, schema version 1, see docs/cli-json.md) or --json=v0 (the old\n"
        "fields). The footer (\"--\" and \"TODO: 3 of 12 tasks shown\") is printed on a terminal and\n"
        "with --footer, never with --json.\n"
        "\n"
        "exit status:\n"
        "  0   done\n"
        "  1   nothing done: input refused, no such task, nothing to change (a command that\n"
        "      would change nothing says \"nothing to change\" on standard error and saves\n"
        "      nothing), or the task list is being changed by another Quo program\n"
        "  2   usage error\n"
        "  3   a file cannot be read or written (the task list, the archive or the settings)\n");
    return text;
}

namespace {

// More about the arguments of some commands, for help COMMAND.
QString detailsOf(const QString &name)
{
    // The name compared here is that of the main command, since quoCliCommandUsage() passes
    // aliasOf for an alias; "reopen" therefore gets the text of "undo". A command without a branch
    // gives an empty string, and no paragraph is added for it.
    if (name == u"ls" || name == u"lsp" || name == u"lsa")
        return QuoCliText::tr(
            "A TERM must occur in the task's text and a -TERM must not (case and accents ignored).\n"
            "lsp shows prioritized tasks only, of the range given (A, A-C). lsa numbers the archived\n"
            "tasks after the task list's.");
    if (name == u"do" || name == u"undo")
        return QuoCliText::tr("A task that is already in that state is left alone and named on standard error;\n"
                              "the exit status is 1 when no task was left to change.");
    if (name == u"postpone")
        return QuoCliText::tr("COUNT is a whole number other than 0 (negative moves earlier), optionally followed by\n"
                              "d (days, the default), w (weeks), m (months), y (years) or b (business days,\n"
                              "forward only): 3, 1w, 2m, 5b, and after -- a negative one: postpone 2 -- -3.\n"
                              "Without a due date the count starts from today.");
    if (name == u"history")
        return QuoCliText::tr("Every version that Quo saved or read back after another program changed the file is\n"
                              "kept (see the settings historyKeepDays and historyMaxMegabytes). history lists them\n"
                              "(number, time, who wrote it, lines added / removed); show N prints what restoring\n"
                              "version N would change, as a unified diff; restore N makes the file version N again,\n"
                              "byte for byte, as a new version.");
    if (name == u"pri")
        return QuoCliText::tr("LETTER is one letter A to Z; a lower-case one is raised.");
    if (name == u"add")
        return QuoCliText::tr("The words are joined by spaces; a line break in them starts another task. Use\n"
                              "quo-cli add -- \"-text\" for a task that starts with a dash.");
    if (name == u"stats")
        return QuoCliText::tr(
            "Tasks completed and created in each of the last 26 weeks (the task list's and the\n"
            "archive's), weeks starting on the locale's first day of the week; the open tasks\n"
            "(hidden ones, h:1, not counted): overdue, due today, the 15 projects and contexts\n"
            "with the most, and by priority. --today DATE counts as on that day. --json prints\n"
            "one JSON object (see docs/cli-json.md). An archive that is missing or cannot be read\n"
            "is named on standard error and the task list is counted alone.");
    return QString();
}

} // namespace

QString quoCliCommandUsage(const QuoCliCommand &command)
{
    QString text = QuoCliText::tr("usage: quo-cli %1").arg(QString::fromLatin1(command.name));
    // The bits tested here are the ones main uses to register the command's options, so a new
    // option bit needs a line in both places for the usage and the parser to agree.
    if (command.options & QuoCliViewOptions)
        text += QStringLiteral(" [--sort TYPE] [--preset N] [--search TEXT]");
    if (command.options & QuoCliJsonOption)
        text += QStringLiteral(" [--json[=v1|v0]]");
    if (command.options & QuoCliJsonObjectOption)
        text += QStringLiteral(" [--json]");
    if (command.options & QuoCliTodayOption)
        text += QStringLiteral(" [--today DATE]");
    if (command.options & QuoCliFormatOption)
        text += QStringLiteral(" [--format TEXT]");
    if (command.options & QuoCliResetOption)
        text += QStringLiteral(" [--reset]");
    // A command without arguments has an empty usage string in the table, not a null one, so its
    // first character can be tested directly.
    if (*command.usage)
        text += u' ' + QString::fromLatin1(command.usage);
    text += u'\n';
    // For "reopen" this gives "The same as undo: reopen completed tasks." The summary follows a
    // colon there, which is why only the summary of a command that is no alias gets a capital
    // letter below.
    if (command.aliasOf)
        text += QuoCliText::tr("The same as %1: ").arg(QString::fromLatin1(command.aliasOf));
    QString summary = QuoCliText::tr(command.summary);
    // Changing the first character needs a summary that is not empty, so a table row must have a
    // summary text.
    if (!command.aliasOf)
        summary[0] = summary[0].toUpper();
    text += summary + QStringLiteral(".\n");
    const QString details = detailsOf(QString::fromLatin1(command.aliasOf ? command.aliasOf : command.name));
    if (!details.isEmpty())
        text += details + u'\n';
    // The list is compared with the command's own name, not with aliasOf, so an alias of one of
    // these commands would need its own entry. "do" and "undo" are absent because detailsOf()
    // describes their case in other words.
    static const QStringList refusesNoChange{
        QStringLiteral("edit"), QStringLiteral("append"), QStringLiteral("prepend"), QStringLiteral("replace"),
        QStringLiteral("pri"), QStringLiteral("pri-up"), QStringLiteral("pri-down"), QStringLiteral("depri"),
        QStringLiteral("due"), QStringLiteral("due-up"), QStringLiteral("due-down"), QStringLiteral("undue"),
        QStringLiteral("postpone"), QStringLiteral("t"), QStringLiteral("t-up"), QStringLiteral("t-down"),
        QStringLiteral("unt")};
    if (refusesNoChange.contains(QString::fromLatin1(command.name)))
        text += QuoCliText::tr("A change that would leave every task as it is is refused with \"nothing to change\"\n"
                               "(exit status 1) and nothing is saved.\n");
    return text;
}

// Splits the arguments at the command name, parses both halves with separate parsers, fills a
// QuoCliContext and hands it to the command's function. Mistakes found on the way return through
// usageError(), so a bad option is refused before the command starts. The help and version
// branches leave early, before the settings are touched.
int main(int argc, char *argv[])
{
    // A write beyond the file size limit then fails with an error the save reports, instead
    // of killing the process in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    // The application object must exist before arguments() is called, and the translations must be
    // installed before the first tr() below.
    QCoreApplication app(argc, argv);
    QuoTranslations::install();
    QuoHistory::setRecording(true);
    // The program name is dropped so that index 0 is the first real argument.
    // QCommandLineParser::parse() expects a program name in front, which is why "quo-cli" is put
    // back at both calls.
    const QStringList args = app.arguments().mid(1);

    // Up to the command name: the global options and the "-key value" settings.
    QStringList globalArgs;
    QStringList launchArguments;
    // After the loop, i is the index of the command name, or args.size() when there is none. For
    // "-taskListSortType 1 --file a.txt ls x" the setting pair goes to launchArguments and the
    // file pair to globalArgs, the loop stops at "ls" with i = 4, and the command's arguments
    // start at index 5.
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // The marker is stepped over, so the next word is taken as the command name even if it
        // starts with a dash.
        if (a == u"--") {
            ++i;
            break;
        }
        if (a.startsWith(QLatin1String("--"))) {
            globalArgs << a;
            // No command is known yet, so only the common options can take a value, hence the 0.
            // If the value is missing at the end, the option is passed on alone and the parser
            // reports it. A command's own option such as --sort is also passed on alone, and the
            // global parser refuses it as unknown.
            if (!a.contains(u'=') && takesValue(a, 0) && i + 1 < args.size())
                globalArgs << args.at(++i);
            continue;
        }
        // The length tells a setting from a short option: "-h" has two characters and goes to the
        // parser below. The word after the key is its value whatever it looks like, so a value may
        // itself start with a dash.
        if (a.startsWith(u'-') && a.size() > 2) {
            if (i + 1 >= args.size())
                return usageError(QuoCliText::tr("%1 needs a value").arg(a));
            launchArguments << a << args.at(++i);
            continue;
        }
        if (a.startsWith(u'-') && a.size() == 2) {
            globalArgs << a;
            continue;
        }
        break;
    }

    const CommonOptions common;
    QCommandLineParser global;
    common.addTo(global);
    const QCommandLineOption version{QStringLiteral("version"), QuoCliText::tr("Print the version.")};
    global.addOption(version);
    // parse() returns false on a mistake, where process() would print its own message and end the
    // program, so the exit code and the hint stay under this function's control.
    if (!global.parse(QStringList{QStringLiteral("quo-cli")} + globalArgs))
        return usageError(global.errorText());
    // Help and version are answered before the test for a missing command, since neither needs
    // one. With both given, help wins.
    if (global.isSet(common.help)) {
        print(stdout, quoCliUsage());
        return QuoCliOk;
    }
    if (global.isSet(version)) {
        print(stdout, QStringLiteral("quo-cli " QUO_VERSION_STRING "\n"));
        return QuoCliOk;
    }
    if (i >= args.size())
        return usageError(QuoCliText::tr("no command given"));

    const QString name = args.at(i);
    const QuoCliCommand *command = findCommand(name);
    if (!command)
        return usageError(QuoCliText::tr("unknown command %1").arg(name));
    // The version has to be split off before parsing, because the parser knows --json as a flag
    // and reports an error when a value is attached to it. It also comes before
    // termsAfterOptions(), which then finds the two resulting options among the others.
    QStringList rest = withJsonVersion(args.mid(i + 1));
    // "-1" where a task number goes is a refused number, not an unknown option "1".
    if (!(command->options & QuoCliDashTerms) && !rest.isEmpty() && rest.first().size() > 1
        && (rest.first().startsWith(u'-') || rest.first().startsWith(u'+')) && rest.first().at(1).isDigit())
        return usageError(QuoCliText::tr("%1: %2 is no task number").arg(name, rest.first()));
    if (command->options & QuoCliDashTerms)
        rest = termsAfterOptions(rest, command->options);

    // The second parser knows the common options and those of this command's bits only, so an
    // option of another command is reported as unknown: "add --json" is a usage error.
    QCommandLineParser parser;
    common.addTo(parser);
    if (command->options & QuoCliViewOptions)
        parser.addOptions({kSort, kPreset, kSearch});
    if (command->options & (QuoCliJsonOption | QuoCliJsonObjectOption))
        parser.addOptions({kJson, kJsonVersion});
    if (command->options & QuoCliTodayOption)
        parser.addOption(kToday);
    if (command->options & QuoCliFormatOption)
        parser.addOption(kFormat);
    if (command->options & QuoCliResetOption)
        parser.addOption(kReset);
    if (!parser.parse(QStringList{QStringLiteral("quo-cli")} + rest))
        return usageError(QStringLiteral("%1: %2").arg(name, parser.errorText()));

    // Only the "help" row has no function. This test must stay ahead of command->run(context)
    // below, which would otherwise call a null pointer.
    if (!command->run) {   // help [COMMAND]
        const QStringList topics = parser.positionalArguments();
        if (topics.size() > 1)
            return usageError(QuoCliText::tr("help: give one command"));
        if (topics.isEmpty()) {
            print(stdout, quoCliUsage());
            return QuoCliOk;
        }
        const QuoCliCommand *topic = findCommand(topics.first());
        if (!topic)
            return usageError(QuoCliText::tr("help: unknown command %1").arg(topics.first()));
        // "help help" finds the row without a function and prints the general text, the same as
        // "help" alone.
        print(stdout, topic->run ? quoCliCommandUsage(*topic) : quoCliUsage());
        return QuoCliOk;
    }
    if (parser.isSet(common.help)) {
        print(stdout, quoCliCommandUsage(*command));
        return QuoCliOk;
    }

    // The command's own value of a common option wins over the one before the command name.
    auto commonValue = [&](const QCommandLineOption &option) -> std::optional<QString> {
        // The empty optional keeps "not given" apart from "given as empty", which checkFileName()
        // must still see and refuse. For "--file a.txt ls --file b.txt" the result is "b.txt".
        if (parser.isSet(option))
            return parser.value(option);
        if (global.isSet(option))
            return global.value(option);
        return std::nullopt;
    };

    QuoCliContext context;
    // This is the name as typed, so it stays "reopen" when the alias was used.
    context.commandName = name;
    context.arguments = parser.positionalArguments();
    for (const QCommandLineOption *o : {&kSort, &kPreset, &kSearch, &kFormat, &kToday}) {
        // optionNames() lists only the options found on the command line, so an option that was
        // not given gets no entry in the map. quoCliViewFor() relies on that to fall back to the
        // stored sort type. It also keeps value() from being asked about an option this command
        // never registered, for which Qt prints a warning.
        if (parser.optionNames().contains(o->names().first()))
            context.values.insert(QStringLiteral("--") + o->names().first(), parser.value(*o));
    }
    for (const QCommandLineOption *o : {&kJson, &kReset}) {
        if (parser.optionNames().contains(o->names().first()))
            context.flags.insert(QStringLiteral("--") + o->names().first());
    }
    if (parser.optionNames().contains(kJsonVersion.names().first())) {
        const QString v = parser.value(kJsonVersion);
        // The bare digits are accepted as short forms. The last character then decides: "v0" and
        // "0" become "v0", "v1" and "1" become "v1".
        if (v != u"v0" && v != u"v1" && v != u"1" && v != u"0")
            return usageError(QuoCliText::tr("%1: --json=%2: the JSON versions are v1 and v0").arg(name, v));
        // Commands that print a single JSON object, such as stats, accept --json but have no older
        // form to fall back on.
        if (!(command->options & QuoCliJsonOption) && v.endsWith(u'0'))
            return usageError(QuoCliText::tr("%1: --json=%2: its JSON has version v1 only").arg(name, v));
        // Giving a version is enough to ask for JSON, even if the plain flag was not found.
        context.flags.insert(QStringLiteral("--json"));
        context.jsonVersion = v.endsWith(u'0') ? QStringLiteral("v0") : QStringLiteral("v1");
    }

    QString error;
    std::optional<QString> file = commonValue(common.file);
    if (file && !checkFileName(QStringLiteral("--file"), *file, &error))
        return usageError(error);
    if (!file) {
        const QString fromEnvironment = qEnvironmentVariable("TODO_FILE");
        const QString dir = qEnvironmentVariable("TODO_DIR");
        if (!fromEnvironment.isEmpty())
            file = fromEnvironment;
        else if (!dir.isEmpty())
            file = QDir(dir).filePath(QStringLiteral("todo.txt"));
        else
            file = QStringLiteral("todo.txt");
        if (!checkFileName(QStringLiteral("$TODO_FILE"), *file, &error))
            return usageError(error);
    }
    // The absolute path is used for the work and for the comparison with the archive below, while
    // displayPath keeps the spelling that was given.
    context.filePath = QFileInfo(*file).absoluteFilePath();
    context.displayPath = *file;

    QuoUserDefaults &settings = QuoUserDefaults::standard();
    context.settings = &settings;
    // The launch arguments must be in place before archiveFilePath is read below, or
    // "-archiveFilePath X" given for this run would be missed. They are set a second time once the
    // archive is known.
    settings.setLaunchArguments(launchArguments);
    std::optional<QString> archive = commonValue(common.archive);
    if (archive && !checkFileName(QStringLiteral("--archive"), *archive, &error))
        return usageError(error);
    // The variable counts only when no --archive was given in either place, and an empty one
    // counts as not set.
    if (!archive && !qEnvironmentVariable("DONE_FILE").isEmpty())
        archive = qEnvironmentVariable("DONE_FILE");
    QStringList archiveArgument;
    if (archive) {
        // Given on the command line: relative to the current folder, as a shell reads it.
        context.archivePath = QFileInfo(*archive).absoluteFilePath();
        const QString listTarget = QFileInfo(context.filePath).canonicalFilePath();
        if (context.archivePath == context.filePath
            || (!listTarget.isEmpty() && QFileInfo(context.archivePath).canonicalFilePath() == listTarget))
            return usageError(QuoCliText::tr("the archive %1 is the task list itself; give another archive file").arg(*archive));
        // The path is written as a "-key value" pair, in the form a user would type it, so it can
        // be appended to the launch arguments.
        archiveArgument = QStringList{QStringLiteral("-archiveFilePath"), context.archivePath};
    } else {
        // The setting, which the core resolves (a relative one beside the task list), else
        // done.txt beside the task list.
        const QString setting = settings.stringForKey(QStringLiteral("archiveFilePath"));
        const QDir listDir = QFileInfo(context.filePath).dir();
        context.archivePath = setting.isEmpty() ? listDir.filePath(QStringLiteral("done.txt"))
                                                : QDir::cleanPath(listDir.absoluteFilePath(setting));
        // Only the default has to be passed on; a setting that is not empty is already what the
        // settings store returns.
        if (setting.isEmpty())
            archiveArgument = QStringList{QStringLiteral("-archiveFilePath"), context.archivePath};
    }
    // The archive the command line chose is the archive setting of this run (the stored one is
    // left as it is).
    settings.setLaunchArguments(launchArguments + archiveArgument);

    const QString colorWhen = commonValue(common.color).value_or(QStringLiteral("auto"));
    // "always" skips both the terminal test and NO_COLOR. "never" has no branch of its own: it
    // leaves the context's colour as it was initialised and only escapes the error below.
    if (colorWhen == u"always")
        context.color = true;
    else if (colorWhen == u"auto")
        context.color = ::isatty(STDOUT_FILENO) && qEnvironmentVariable("NO_COLOR").isEmpty();
    else if (colorWhen != u"never")
        return usageError(QuoCliText::tr("--color=%1: use auto, always or never").arg(colorWhen));
    // --json overrides --footer, so that the output holds nothing but JSON. This reads
    // context.flags and must therefore come after the code that fills them, including the version
    // handling that can add "--json".
    context.footer = !context.flags.contains(QStringLiteral("--json"))
                     && (parser.isSet(common.footer) || global.isSet(common.footer) || ::isatty(STDOUT_FILENO));

    // The return code is kept rather than returned at once, since the history report, the output
    // check and the usage hint below still follow and may change it.
    int rc = command->run(context);
    QuoCli::reportHistoryProblems(context);
    // Output that could not be written all (a full disk, a closed pipe when SIGPIPE is
    // ignored) is no success: the reader has less than was listed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // stdout is buffered, so a full disk may show only at the flush. The error remembered from
        // the first failed write comes first, because errno may have been overwritten since then;
        // errno itself is next, and EIO makes sure that the message names an error when both are
        // 0.
        const int error = QuoCli::outputError() ? QuoCli::outputError() : errno ? errno : EIO;
        print(stderr, QStringLiteral("quo-cli: ")
                          + QuoCliText::tr("cannot write the output: %1").arg(QString::fromLocal8Bit(std::strerror(error)))
                          + u'\n');
        // Only "done" and "nothing done" are replaced. A usage error or a file error that the
        // command already returned says more about the cause and is kept.
        if (rc == QuoCliOk || rc == QuoCliFailure)
            rc = QuoCliFileError;
    }
    // QuoCli::usage() prints only the message, so the hint is added here for a command that
    // returned its code. Errors found before the command ran went through usageError(), which has
    // printed the hint already.
    if (rc == QuoCliUsageError)
        print(stderr, QuoCliText::tr(kHint) + u'\n');
    return rc;
}
