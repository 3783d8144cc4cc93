// SPDX-License-Identifier: MIT
// quo-cli's command-line conventions and the faults of the commands, as one table each: every
// row runs a real quo-cli process in a fresh folder (its own settings) with the arguments,
// environment and standard input given, and checks the exit code, both outputs and the bytes
// of the files afterwards.

#include "QuoCliRunner.h"
#include "TestSupport.h"

#include "core/app/QuoVersion.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

using Files = QList<std::pair<QString, std::optional<QByteArray>>>;   // nothing: the file must not exist

// Checks quo-cli from outside the process: rows of arguments, environment and files go in, and the
// exit code, outputs and file bytes are compared. Both tables hand their rows to runTable, which
// builds a folder for each row, starts the process there and compares through expectText and
// withDates. Members left out of a row keep the defaults below, and these are expectations too:
// exit code 0 and nothing at all on either output. The terminal test at the end goes round the
// tables, because its process has to run under another program.
struct Case {
    const char *name;
    QStringList args;
    // A value that begins with a slash is taken as a path inside the row's folder: "/d" becomes
    // the folder's path followed by "/d". Other values, such as "1" for NO_COLOR, are passed as
    // they stand.
    QList<std::pair<QString, QString>> env = {};
    QByteArray input = {};
    // Every entry here needs bytes, since runTable dereferences them without a check; std::nullopt
    // has a meaning only in the after list.
    Files before = {};
    int exitCode = 0;
    // Exactly, or with a leading "*" what the output contains.
    QString out = {};
    // Matched like out, so a row without it also demands that nothing was written to standard
    // error. A row that expects a warning beside a successful exit has to name the text.
    QString err = {};
    // Only the files listed are looked at. A row that must prove a file was not created lists it
    // with std::nullopt; a file that is not named may change without failing the row.
    Files after = {};
};

// "{today}", "{today+N}" stand for dates counted from the real today.
QString withDates(QString text)
{
    // The local date. A fixed date would not do for these texts, because the process under test
    // stamps completions and postponements with the current day.
    const QDate today = QDate::currentDate();
    // Just these two offsets are replaced; a row with another one, say {today+3}, would keep the
    // braces in its text until the number is added here. On 2026-03-01, {today+7} becomes
    // 2026-03-08.
    for (int n : {7, 1}) {
        text.replace(QStringLiteral("{today+%1}").arg(n), today.addDays(n).toString(Qt::ISODate));
    }
    // The closing brace is part of the pattern, so this cannot eat the start of a {today+N} and
    // the order of the replacements does not matter.
    text.replace(QStringLiteral("{today}"), today.toString(Qt::ISODate));
    return text;
}

// Dates are filled in first, then the first character picks the comparison. "*gone" passes for any
// output with "gone" somewhere in it, while "1 o\n" must be the whole output including its line
// break. An output that itself begins with a star therefore cannot be expected exactly. The checks
// are not fatal, so a row with two wrong outputs reports both.
void expectText(const QString &what, const QString &actual, const QString &expected)
{
    const QString e = withDates(expected);
    if (e.startsWith(u'*'))
        EXPECT_TRUE(actual.contains(e.mid(1))) << what.toStdString() << ": " << actual.toStdString();
    else
        EXPECT_EQ(actual.toStdString(), e.toStdString()) << what.toStdString();
}

// Runs the rows in order, each independent of the others. The EXPECT checks let the table go on
// after a mismatch, but a failed ASSERT returns from this function and so skips the rows that
// remain; it is kept for failures after which a row's results would mean nothing.
void runTable(const Case *cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Case &c = cases[i];
        // Puts the row's name into each failure message until the end of this turn of the loop;
        // without it a failure would only point at the shared code here.
        SCOPED_TRACE(c.name);
        // Made anew for each row and deleted at the end of the turn, so neither files nor settings
        // reach the next row.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const auto &[path, bytes] : c.before) {
            QDir().mkpath(QFileInfo(dir.filePath(path)).path());
            ASSERT_TRUE(writeAll(dir.filePath(path), *bytes));
        }
        QuoTestSupport::CliOptions options;
        options.workingDirectory = dir.path();
        // Keeps the settings of the person running the tests out of the results, and the settings
        // of the tests out of that person's own.
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))}};
        // These would be inherited from the shell that starts the tests and would choose other
        // files or switch colours off. Rows that test one of them name it again in env, so they
        // rely on set winning over unset.
        options.unset = {QStringLiteral("TODO_FILE"), QStringLiteral("TODO_DIR"), QStringLiteral("DONE_FILE"),
                         QStringLiteral("NO_COLOR")};
        for (const auto &[name, value] : c.env)
            options.set.insert(name, value.startsWith(u'/') ? dir.path() + value : value);
        options.input = c.input;
        QStringList args;
        // Placeholders work in arguments as well as in expectations, so a row can pass a date
        // relative to today.
        for (const QString &a : c.args)
            args << withDates(a);
        const QuoTestSupport::CliResult r = QuoTestSupport::runCli(args, options);
        // Without a finished process there is no exit code or complete output to compare, so the
        // table stops here.
        ASSERT_TRUE(r.finished);
        const QString out = r.outText();
        const QString err = r.errText();
        // Standard error is added to the message because it usually says why the code differs from
        // the expected one.
        EXPECT_EQ(r.exitCode, c.exitCode) << err.toStdString();
        expectText(QStringLiteral("stdout"), out, c.out);
        expectText(QStringLiteral("stderr"), err, c.err);
        for (const auto &[path, bytes] : c.after) {
            SCOPED_TRACE(path.toStdString());
            // Covers both directions: a file listed with bytes must exist, one listed with
            // std::nullopt must not.
            EXPECT_EQ(QFileInfo::exists(dir.filePath(path)), bytes.has_value());
            // Bytes are compared raw unless they contain a brace, and only then decoded as UTF-8
            // to fill in dates. Decoding every file would spoil rows such as "list not UTF-8": the
            // lone byte E9 in its text would turn into a replacement character and no longer equal
            // what is on disk. An expectation with a brace in it must therefore be valid UTF-8.
            if (bytes)
                EXPECT_EQ(readAll(dir.filePath(path)).toStdString(),
                          bytes->contains('{') ? withDates(QString::fromUtf8(*bytes)).toStdString() : bytes->toStdString());
        }
    }
}

// Ends the message of every row here that expects exit code 2, a wrongly used command line. Rows
// with exit code 1 that give the whole message show it without this line: there the command was
// well formed but could not be carried out.
const QString kHint = QStringLiteral("Try 'quo-cli --help'.\n");

} // namespace

TEST(QuoCliConventions, Table)
{
    // Five tasks, numbered by line, whose details the listing rows count on. @phone is in 1, 3 and
    // 5, hence "3 of 5" in the footer row. Adding +HOME leaves 1 and 5, as case is ignored, and
    // -someday drops 5 for its "+someday", so only 1 is listed. The literal "-someday" in task 4
    // is not a project, which is why lsprj prints just +home and +someday. Changing a line here
    // means working out those rows again.
    const QByteArray list = "(B) call mom @phone +home\nbuy milk +home\nx 2026-01-02 old @phone\n"
                            "(A) fix sink +home -someday\nwater plants @phone +home +someday\n";
    // Designated initializers must follow the order in which Case declares its members: env before
    // input, exitCode before out and err, after last. The archive rows name the losing file with
    // std::nullopt, so an archive written to both places fails as well. Rows that end in an error
    // often list the task file unchanged, which shows that a refused command did not write half of
    // its work.
    const Case cases[] = {
        // Parsing: --version, --help, help COMMAND, --, one-line usage errors.
        {.name = "--version", .args = {"--version"}, .out = "quo-cli " QUO_VERSION_STRING "\n"},
        {.name = "--help lists commands and exit codes", .args = {"--help"},
         .out = "*  3   a file cannot be read or written"},
        {.name = "--help names nothing to change", .args = {"--help"}, .out = "*\"nothing to change\" on standard error"},
        {.name = "help COMMAND", .args = {"help", "pri"},
         .out = "usage: quo-cli pri SEL LETTER\nSet the priority (one letter A to Z).\n"
                "LETTER is one letter A to Z; a lower-case one is raised.\n"
                "A change that would leave every task as it is is refused with \"nothing to change\"\n"
                "(exit status 1) and nothing is saved.\n"},
        {.name = "COMMAND --help", .args = {"reopen", "--help"}, .out = "*usage: quo-cli reopen SEL\nThe same as undo: reopen completed tasks.\n"},
        {.name = "unknown option", .args = {"ls", "--nope"}, .exitCode = 2,
         .err = "quo-cli: ls: Unknown option 'nope'.\n" + kHint},
        {.name = "unknown command", .args = {"frobnicate"}, .exitCode = 2,
         .err = "quo-cli: unknown command frobnicate\n" + kHint},
        {.name = "no command", .args = {}, .exitCode = 2, .err = "quo-cli: no command given\n" + kHint},
        {.name = "wrong argument count", .args = {"do"}, .exitCode = 2,
         .err = "quo-cli: do: wrong number of arguments\n" + kHint},
        {.name = "-- ends the options", .args = {"add", "--", "-starts with a dash"}, .before = {{"todo.txt", "a\n"}},
         .out = "2 -starts with a dash\n", .after = {{"todo.txt", "a\n-starts with a dash\n"}}},
        {.name = "option after the command", .args = {"ls", "--file", "other.txt"}, .before = {{"other.txt", "o\n"}},
         .out = "1 o\n"},

        // The task list: --file, $TODO_FILE, $TODO_DIR/todo.txt, ./todo.txt; never standard input.
        {.name = "./todo.txt", .args = {"ls"}, .before = {{"todo.txt", "here\n"}}, .out = "1 here\n"},
        {.name = "$TODO_DIR", .args = {"ls"}, .env = {{"TODO_DIR", "/d"}},
         .before = {{"todo.txt", "here\n"}, {"d/todo.txt", "in dir\n"}}, .out = "1 in dir\n"},
        {.name = "$TODO_FILE over $TODO_DIR", .args = {"ls"}, .env = {{"TODO_DIR", "/d"}, {"TODO_FILE", "/f.txt"}},
         .before = {{"d/todo.txt", "in dir\n"}, {"f.txt", "named\n"}}, .out = "1 named\n"},
        {.name = "--file over $TODO_FILE", .args = {"--file", "g.txt", "ls"}, .env = {{"TODO_FILE", "/f.txt"}},
         .before = {{"f.txt", "named\n"}, {"g.txt", "given\n"}}, .out = "1 given\n"},
        {.name = "--file -", .args = {"--file", "-", "add", "x"}, .exitCode = 2,
         .err = "quo-cli: --file -: standard input cannot be used, give the path of a file\n" + kHint},
        {.name = "--file empty", .args = {"--file=", "ls"}, .exitCode = 2,
         .err = "quo-cli: --file needs a file name (it was given an empty one)\n" + kHint},

        // The archive: --archive, $DONE_FILE, the setting, done.txt beside the list.
        {.name = "done.txt beside the list, created", .args = {"--file", "sub/todo.txt", "archive"},
         .before = {{"sub/todo.txt", "x 2026-01-01 a\nb\n"}}, .out = "",
         .after = {{"sub/todo.txt", "b\n"}, {"sub/done.txt", "x 2026-01-01 a\n"}, {"done.txt", std::nullopt}}},
        {.name = "the setting", .args = {"-archiveFilePath", "set.txt", "archive"},
         .before = {{"todo.txt", "x 2026-01-01 a\n"}}, .after = {{"set.txt", "x 2026-01-01 a\n"}, {"done.txt", std::nullopt}}},
        {.name = "$DONE_FILE over the setting", .args = {"-archiveFilePath", "set.txt", "archive"},
         .env = {{"DONE_FILE", "/env.txt"}}, .before = {{"todo.txt", "x 2026-01-01 a\n"}},
         .after = {{"env.txt", "x 2026-01-01 a\n"}, {"set.txt", std::nullopt}}},
        {.name = "--archive over $DONE_FILE", .args = {"--archive", "opt.txt", "archive"},
         .env = {{"DONE_FILE", "/env.txt"}}, .before = {{"todo.txt", "x 2026-01-01 a\n"}},
         .after = {{"opt.txt", "x 2026-01-01 a\n"}, {"env.txt", std::nullopt}}},
        {.name = "the archive is the list", .args = {"--archive", "./todo.txt", "archive"},
         .before = {{"todo.txt", "x 2026-01-01 a\n"}}, .exitCode = 2,
         .err = "quo-cli: the archive ./todo.txt is the task list itself; give another archive file\n" + kHint,
         .after = {{"todo.txt", "x 2026-01-01 a\n"}}},
        {.name = "do with archiving on", .args = {"-archiveTasksUponCompletion", "1", "do", "1"},
         .before = {{"todo.txt", "a\nb\n"}}, .out = "", .after = {{"todo.txt", "b\n"}, {"done.txt", "x {today} a\n"}}},

        // Listing with todo.sh's terms, lsp, lsprj, lsc, lsa, the footer.
        {.name = "ls terms", .args = {"--file", "l.txt", "ls", "@phone", "+HOME", "-someday"}, .before = {{"l.txt", list}},
         .out = "1 (B) call mom @phone +home\n"},
        {.name = "ls terms ignore accents", .args = {"ls", "CAFE", "-th\xC3\xA9"},
         .before = {{"todo.txt", "caf\xC3\xA9 au lait\ncaf\xC3\xA9 ou th\xC3\xA9\n"}}, .out = "1 caf\xC3\xA9 au lait\n"},
        {.name = "ls terms with --sort", .args = {"ls", "+home", "--sort", "0", "--", "-fix"}, .before = {{"todo.txt", list}},
         .out = "1 (B) call mom @phone +home\n2 buy milk +home\n5 water plants @phone +home +someday\n"},
        {.name = "lsp", .args = {"lsp"}, .before = {{"todo.txt", list}},
         .out = "4 (A) fix sink +home -someday\n1 (B) call mom @phone +home\n"},
        {.name = "lsp range", .args = {"lsp", "b-c"}, .before = {{"todo.txt", list}}, .out = "1 (B) call mom @phone +home\n"},
        {.name = "lsprj", .args = {"lsprj"}, .before = {{"todo.txt", list}}, .out = "+home\n+someday\n"},
        {.name = "lsc", .args = {"lsc"}, .before = {{"todo.txt", list}}, .out = "@phone\n"},
        {.name = "lsa numbers the archive after the list", .args = {"lsa", "--sort", "0", "--footer", "a"},
         .before = {{"todo.txt", "a\nb\n"}, {"done.txt", "x 2026-01-01 old a\n"}},
         .out = "1 a\n3 x 2026-01-01 old a\n--\nTODO: 1 of 2 tasks shown\nDONE: 1 of 1 tasks shown\ntotal 2 of 3 tasks shown\n"},
        {.name = "footer with --footer", .args = {"ls", "--footer", "@phone"}, .before = {{"todo.txt", list}},
         .out = "*--\nTODO: 3 of 5 tasks shown\n"},
        {.name = "no footer when piped", .args = {"ls", "milk"}, .before = {{"todo.txt", list}}, .out = "2 buy milk +home\n"},
        {.name = "no footer with --json", .args = {"--footer", "ls", "--json=v0", "milk"}, .before = {{"todo.txt", list}},
         .out = "*\"isHidden\":false}\n"},

        // Colour: off when piped, forced with --color=always (also over NO_COLOR), never with --color=never.
        {.name = "--color=always", .args = {"--color=always", "ls", "milk"}, .env = {{"NO_COLOR", "1"}},
         .before = {{"todo.txt", list}}, .out = "2 \x1b[0mbuy milk \x1b[0;38;2;85;85;85m+home\x1b[0m\n"},
        {.name = "priority A in colour", .args = {"ls", "--color", "always", "sink"}, .before = {{"todo.txt", "(A) fix sink\n"}},
         .out = "1 \x1b[0;1;33;1m(A)\x1b[0;1;33m fix sink\x1b[0m\n"},
        {.name = "--color=never", .args = {"--color=never", "ls", "milk"}, .before = {{"todo.txt", list}},
         .out = "2 buy milk +home\n"},
        {.name = "--color=bad", .args = {"--color=sometimes", "ls"}, .exitCode = 2,
         .err = "quo-cli: --color=sometimes: use auto, always or never\n" + kHint},

        // add - reads the tasks from standard input.
        {.name = "add -", .args = {"add", "-"}, .input = "one\r\n\ntwo +p\n", .before = {{"todo.txt", "a\n"}},
         .out = "2 one\n3 two +p\n", .after = {{"todo.txt", "a\none\ntwo +p\n"}}},

        // JSON schema version 1, --json=v0, lsa --json marks the archive.
        {.name = "JSON v1", .args = {"ls", "--json"}, .before = {{"todo.txt", "b\n(A) 2026-01-01 call +p @c due:2026-02-01 rec:1w\n"}},
         .out = "{\"number\":2,\"file\":\"list\",\"rawText\":\"(A) 2026-01-01 call +p @c due:2026-02-01 rec:1w\","
                "\"completed\":false,\"completionDate\":null,\"priority\":\"A\",\"creationDate\":\"2026-01-01\","
                "\"dueDate\":\"2026-02-01\",\"thresholdDate\":null,\"projects\":[\"+p\"],\"contexts\":[\"@c\"],"
                "\"dueState\":\"overdue\",\"thresholdState\":\"noThresholdDate\",\"recurrence\":\"1w\",\"hidden\":false}\n"
                "{\"number\":1,\"file\":\"list\",\"rawText\":\"b\",\"completed\":false,\"completionDate\":null,"
                "\"priority\":null,\"creationDate\":null,\"dueDate\":null,\"thresholdDate\":null,\"projects\":[],"
                "\"contexts\":[],\"dueState\":\"noDueDate\",\"thresholdState\":\"noThresholdDate\",\"recurrence\":null,"
                "\"hidden\":false}\n"},
        {.name = "JSON v0", .args = {"ls", "--json=v0"}, .before = {{"todo.txt", "b\n"}},
         .out = "*\"priority\":126,\"creationDateText\":null"},
        {.name = "lsa --json", .args = {"lsa", "--json", "old"}, .before = {{"todo.txt", "a\n"}, {"done.txt", "x 2026-01-01 old\n"}},
         .out = "*{\"number\":2,\"file\":\"archive\",\"rawText\":\"x 2026-01-01 old\",\"completed\":true,"
                "\"completionDate\":\"2026-01-01\""},
        {.name = "--json=v2", .args = {"ls", "--json=v2"}, .exitCode = 2,
         .err = "quo-cli: ls: --json=v2: the JSON versions are v1 and v0\n" + kHint},

        // Exit codes: 1 nothing done, 3 a file that cannot be read or written.
        {.name = "no such task", .args = {"do", "9"}, .before = {{"todo.txt", "a\n"}}, .exitCode = 1,
         .err = "quo-cli: todo.txt: there is no task 9 (tasks are numbered 1 to 1)\n", .after = {{"todo.txt", "a\n"}}},
        {.name = "missing list", .args = {"ls"}, .exitCode = 3, .err = "*quo-cli: todo.txt: "},
        {.name = "list not UTF-8", .args = {"rm", "1"}, .before = {{"todo.txt", "caf\xE9\n"}}, .exitCode = 3,
         .err = "*not valid UTF-8", .after = {{"todo.txt", "caf\xE9\n"}}},
        {.name = "archive cannot be written", .args = {"--archive", "gone/done.txt", "archive"},
         .before = {{"todo.txt", "x 2026-01-01 a\n"}}, .exitCode = 3, .err = "*gone",
         .after = {{"todo.txt", "x 2026-01-01 a\n"}}},
    };
    // The count comes from the array itself, so a new row needs no other change. This works only
    // while cases is an array and not a pointer.
    runTable(cases, std::size(cases));
}

// Gathers the edge cases of single commands: line breaks inside arguments, counts with units,
// tasks already in the wanted state and bad priorities. Most of them pair the message with the
// file's bytes, because a correct message beside a changed file would still be a failure.
TEST(QuoCliFaults, Table)
{
    // Some results need working out. Two months after 2026-12-31 would be 31 February, so the due
    // date becomes the last day, 2027-02-28. A task without a due date is postponed from today,
    // giving {today+7} for 1w. "do 1-2" with task 1 already done completes task 2, warns about
    // task 1 and still exits with 0. The "nothing to change" rows use a CR LF ending or a missing
    // final break, so a save that evened out line ends would show in the bytes.
    const Case cases[] = {
        // Archived lines each end with a line break, so another tool's ">>" starts its own line.
        {.name = "archive onto a file without final break", .args = {"archive"},
         .before = {{"todo.txt", "x 2026-01-02 Finish report +work\nopen\n"}, {"done.txt", "x 2026-01-01 old"}},
         .after = {{"done.txt", "x 2026-01-01 old\nx 2026-01-02 Finish report +work\n"}, {"todo.txt", "open\n"}}},

        // Line breaks in typed text.
        {.name = "add splits lines into tasks", .args = {"add", "eat apples\neat oranges"}, .before = {{"todo.txt", "a\n"}},
         .out = "2 eat apples\n3 eat oranges\n", .after = {{"todo.txt", "a\neat apples\neat oranges\n"}}},
        {.name = "add with CR", .args = {"add", "eat apples\reat oranges\r\n"}, .before = {{"todo.txt", "a\n"}},
         .out = "2 eat apples\n3 eat oranges\n"},
        {.name = "append: a break becomes a space", .args = {"append", "1", "and\npears"}, .before = {{"todo.txt", "apples\n"}},
         .out = "1 apples and pears\n", .after = {{"todo.txt", "apples and pears\n"}}},
        {.name = "prepend with CR", .args = {"prepend", "1", "buy\r\n"}, .before = {{"todo.txt", "apples\n"}},
         .out = "1 buy apples\n", .after = {{"todo.txt", "buy apples\n"}}},
        {.name = "edit", .args = {"edit", "1", "eat\r\noranges"}, .before = {{"todo.txt", "apples\n"}},
         .out = "1 eat oranges\n", .after = {{"todo.txt", "eat oranges\n"}}},

        // postpone: a count with a unit, anything else refused.
        {.name = "postpone 1w", .args = {"postpone", "1", "1w"}, .before = {{"todo.txt", "a\n"}},
         .out = "1 a due:{today+7}\n", .after = {{"todo.txt", "a due:{today+7}\n"}}},
        {.name = "postpone 2m", .args = {"postpone", "1", "2m"}, .before = {{"todo.txt", "a due:2026-12-31\n"}},
         .out = "1 a due:2027-02-28\n", .after = {{"todo.txt", "a due:2027-02-28\n"}}},
        {.name = "postpone 1x", .args = {"postpone", "1", "1x"}, .before = {{"todo.txt", "a\n"}}, .exitCode = 1,
         .err = "*\"1x\" is no postponement", .after = {{"todo.txt", "a\n"}}},
        {.name = "postpone 3 days", .args = {"postpone", "1", "3 days"}, .before = {{"todo.txt", "a\n"}}, .exitCode = 1,
         .err = "*no postponement", .after = {{"todo.txt", "a\n"}}},

        // do completes only; undo and reopen reopen.
        {.name = "do on a done task", .args = {"do", "1"}, .before = {{"todo.txt", "x 2026-01-01 a\n"}}, .exitCode = 1,
         .err = "quo-cli: todo.txt: task 1 is already completed\n", .after = {{"todo.txt", "x 2026-01-01 a\n"}}},
        {.name = "do on a mix", .args = {"do", "1-2"}, .before = {{"todo.txt", "x 2026-01-01 a\nb\n"}},
         .out = "2 x {today} b\n", .err = "quo-cli: todo.txt: task 1 is already completed\n",
         .after = {{"todo.txt", "x 2026-01-01 a\nx {today} b\n"}}},
        {.name = "undo", .args = {"undo", "1"}, .before = {{"todo.txt", "x 2026-01-01 a\n"}}, .out = "1 a\n",
         .after = {{"todo.txt", "a\n"}}},
        {.name = "reopen an open task", .args = {"reopen", "1"}, .before = {{"todo.txt", "a\n"}}, .exitCode = 1,
         .err = "quo-cli: todo.txt: task 1 is not completed\n"},

        // Commands that change nothing: exit 1, "nothing to change", no save.
        {.name = "pri to the same", .args = {"pri", "1", "A"}, .before = {{"todo.txt", "(A) a\r\n"}}, .exitCode = 1,
         .err = "quo-cli: todo.txt: nothing to change\n", .after = {{"todo.txt", "(A) a\r\n"}}},
        {.name = "depri without priority", .args = {"depri", "1"}, .before = {{"todo.txt", "a\n"}}, .exitCode = 1,
         .err = "quo-cli: todo.txt: nothing to change\n"},
        {.name = "due to the same date", .args = {"due", "1", "2026-03-01"}, .before = {{"todo.txt", "a due:2026-03-01"}},
         .exitCode = 1, .err = "quo-cli: todo.txt: nothing to change\n", .after = {{"todo.txt", "a due:2026-03-01"}}},
        {.name = "replace without match", .args = {"replace", "1", "zz", "y"}, .before = {{"todo.txt", "a\n"}},
         .exitCode = 1, .err = "quo-cli: todo.txt: nothing to change\n"},
        {.name = "archive with nothing done is done", .args = {"archive"}, .before = {{"todo.txt", "a\n"}},
         .after = {{"todo.txt", "a\n"}, {"done.txt", std::nullopt}}},

        // A priority is one letter.
        {.name = "pri AA", .args = {"pri", "1", "AA"}, .before = {{"todo.txt", "a\n"}}, .exitCode = 1,
         .err = "quo-cli: todo.txt: \"AA\" is no priority (give one letter A to Z); nothing was changed\n",
         .after = {{"todo.txt", "a\n"}}},
        {.name = "pri lower case", .args = {"pri", "1", "b"}, .before = {{"todo.txt", "a\n"}}, .out = "1 (B) a\n"},
        {.name = "pri not a letter", .args = {"pri", "1", "\xC3\xA9"}, .before = {{"todo.txt", "a\n"}}, .exitCode = 1,
         .err = "*is no priority"},
    };
    // A fatal failure ends only this table; the conventions table is a test of its own and runs
    // regardless.
    runTable(cases, std::size(cases));
}

// On a terminal (a pseudo-terminal made by script(1)) the listing has its footer and colours,
// unless NO_COLOR is set or --color=never is given.
TEST(QuoCliConventions, OnATerminalTheFooterAndColoursAreOn)
{
    // The full path is checked because the same path is started below. A system without the tool
    // skips the test instead of failing it.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/script")))
        GTEST_SKIP() << "script(1) (util-linux) is needed to run quo-cli on a pseudo-terminal";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two tasks, of which "ls milk" matches one; this is where the "1 of 2" in the expected footer
    // comes from. The file serves all the cases, since they only list it.
    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("todo.txt")), "buy milk +home\nx 2026-01-01 done\n"));
    // args is one string and not a list, because it becomes part of a command line that a shell
    // splits. An empty noColor leaves the variable unset, which is different from setting it to an
    // empty text.
    struct TtyCase {
        const char *name;
        QString args;
        std::optional<QString> noColor;
        bool colour;
    };
    // The first case shows that colour is on by default here; without it the other two would also
    // pass if colours never worked on a terminal.
    const TtyCase cases[] = {
        {"auto", QStringLiteral("ls milk"), std::nullopt, true},
        {"NO_COLOR", QStringLiteral("ls milk"), QStringLiteral("1"), false},
        {"--color=never", QStringLiteral("--color=never ls milk"), std::nullopt, false},
    };
    for (const TtyCase &c : cases) {
        SCOPED_TRACE(c.name);
        QuoTestSupport::CliOptions options;
        options.workingDirectory = dir.path();
        // The program started is script, which in turn runs quo-cli with a pseudo-terminal as its
        // output. Started directly, quo-cli would write to a pipe and leave out footer and
        // colours.
        options.program = QStringLiteral("/usr/bin/script");
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))}};
        // A NO_COLOR inherited from the calling shell would make the "auto" case fail, so it is
        // removed here and put back below only for the case that tests it.
        options.unset = {QStringLiteral("NO_COLOR"), QStringLiteral("TODO_FILE"), QStringLiteral("TODO_DIR")};
        if (c.noColor)
            options.set.insert(QStringLiteral("NO_COLOR"), *c.noColor);
        // With -q script adds no start and end messages of its own, -e passes on the exit code of
        // the command and -c takes the command as one string. The typescript file goes to
        // /dev/null, as the output is read from script itself.
        const QuoTestSupport::CliResult r = QuoTestSupport::runCli(
            {QStringLiteral("-qec"), QuoTestSupport::cliPath() + u' ' + c.args, QStringLiteral("/dev/null")}, options);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        // The terminal turns each line feed into CR LF on output, so this is undone before
        // comparing. The copy is needed because replace works in place and r is const.
        const QByteArray out = QByteArray(r.out).replace("\r\n", "\n");
        // Comparing the end also shows that nothing, not even a colour reset, follows the footer.
        EXPECT_TRUE(out.endsWith("--\nTODO: 1 of 2 tasks shown\n")) << out.toStdString();
        // Looks for the start of any escape sequence, so the cases without colour must be free of
        // all of them. The exact colours are checked by the rows with --color=always.
        EXPECT_EQ(out.contains("\x1b["), c.colour) << out.toStdString();
        EXPECT_TRUE(out.contains("buy milk")) << out.toStdString();
    }
}
