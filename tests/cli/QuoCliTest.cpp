// SPDX-License-Identifier: MIT
// quo-cli run as a separate process: listing, the editing commands, and their errors.

#include "QuoCliRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

using CliRun = QuoTestSupport::CliTextRun;

} // namespace

class QuoCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("todo.txt"));
    }

    // Runs quo-cli in the temporary folder; a first "sh:" argument runs the rest through the
    // shell with $CLI set (for ulimit and pipes).
    CliRun run(const QStringList &args, const QByteArray &input = QByteArray(), const QString &todoFile = QString())
    {
        QuoTestSupport::CliOptions options;
        options.workingDirectory = m_dir.path();
        // The configuration folder lies in the temporary folder, so the user's own settings cannot
        // change a result. CLI is there for the shell scripts, which start the program as "$CLI".
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))},
                       {QStringLiteral("CLI"), QuoTestSupport::cliPath()}};
        options.unset = {QStringLiteral("TODO_FILE")};
        if (!todoFile.isEmpty())
            options.set.insert(QStringLiteral("TODO_FILE"), todoFile);
        options.input = input;
        // The isEmpty() check comes first because ErrorsAndUsage passes an empty list, on which
        // first() must not be called.
        const bool shell = !args.isEmpty() && args.first() == QLatin1String("sh:");
        if (shell)
            options.program = QStringLiteral("/bin/sh");
        // The remaining arguments are joined with spaces into one script for sh -c, so quoting
        // inside them is the shell's business. Without "sh:" the arguments go to the program one
        // by one, and an empty one stays an argument.
        return QuoTestSupport::runCliText(shell ? QStringList{QStringLiteral("-c"), args.mid(1).join(u' ')} : args,
                                          options);
    }
    CliRun cli(const QStringList &args, const QByteArray &input = QByteArray())
    {
        return run(QStringList{QStringLiteral("--file"), m_file} + args, input);
    }
    // The tables call this again for each case and then compare the whole file, so it has to
    // replace the old content, not add to it.
    void write(const QByteArray &bytes) { ASSERT_TRUE(writeAll(m_file, bytes)); }
    // Returns the raw bytes, so line endings and a byte order mark take part in the comparisons.
    QByteArray file() const { return readAll(m_file); }

    QTemporaryDir m_dir;
    QString m_file;
};

TEST_F(QuoCli, LsPrintsNumbersAlignedToTheLargest)
{
    QByteArray bytes;
    for (int i = 1; i <= 10; ++i)
        bytes += "task " + QByteArray::number(i) + "\n";
    write("\n" + bytes);   // an empty first line uses no number
    const CliRun r = cli({QStringLiteral("ls")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // SkipEmptyParts drops the empty piece after the last newline, which would otherwise make 11
    // parts.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    // The largest number, 10, has two digits, so 1 is padded to width two. With a single task, as
    // in other.txt below, there is no padding.
    EXPECT_EQ(lines.first(), QStringLiteral(" 1 task 1"));
    EXPECT_EQ(lines.last(), QStringLiteral("10 task 10"));

    // The file comes from $TODO_FILE, else todo.txt in the current folder.
    EXPECT_EQ(run({QStringLiteral("ls")}).out, r.out);
    ASSERT_TRUE(writeAll(m_dir.filePath(QStringLiteral("other.txt")), "other\n"));
    EXPECT_EQ(run({QStringLiteral("ls")}, {}, m_dir.filePath(QStringLiteral("other.txt"))).out, QStringLiteral("1 other\n"));
}

TEST_F(QuoCli, LsJsonV0HasExactlyTheOldTaskFields)
{
    write("(A) 2020-01-01 call mom +family @phone due:2020-02-01 rec:+1w \"q\\\"\n");
    const CliRun r = cli({QStringLiteral("ls"), QStringLiteral("--json=v0")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The comparison covers the whole output, so the order of the fields, the missing spaces and
    // the final newline are fixed too. taskId counts from 0, while plain ls numbers from 1. A date
    // the task lacks has null as its text but still a date value: 9999-12-31 for completion,
    // 1900-01-01 for threshold. The priority is the letter's character code, 65 for A.
    EXPECT_EQ(r.out,
              QStringLiteral(
                  "{\"taskId\":0,\"rawText\":\"(A) 2020-01-01 call mom +family @phone due:2020-02-01 rec:+1w \\\"q\\\\\\\"\","
                  "\"isBlank\":false,\"isCompleted\":false,\"completionDateText\":null,\"completionDate\":\"9999-12-31\","
                  "\"isPrioritized\":true,\"fullPriorityText\":\"(A) \",\"priorityText\":\"A\",\"priority\":65,"
                  "\"creationDateText\":\"2020-01-01\",\"creationDate\":\"2020-01-01\",\"dueDateText\":\"2020-02-01\","
                  "\"dueDate\":\"2020-02-01\",\"thresholdDateText\":null,\"thresholdDate\":\"1900-01-01\","
                  "\"projectsArray\":[\"+family\"],\"projects\":\"+family\",\"hasProjects\":true,"
                  "\"contextsArray\":[\"@phone\"],\"contexts\":\"@phone\",\"hasContexts\":true,\"dueState\":0,"
                  "\"thresholdState\":0,\"isRecurring\":true,\"recurrencePattern\":\"+1w\",\"isHidden\":false}\n"));
    write("plain\n");
    const CliRun p = cli({QStringLiteral("ls"), QStringLiteral("--json=v0")});
    // A task without a priority gets 126, which is above the 90 of Z, so it is larger than the
    // code of a priority letter.
    EXPECT_TRUE(p.out.contains(QStringLiteral("\"priority\":126"))) << p.out.toStdString();
    EXPECT_TRUE(p.out.contains(QStringLiteral("\"projectsArray\":[],\"projects\":\"\""))) << p.out.toStdString();
}

TEST_F(QuoCli, ErrorsAndUsage)
{
    struct Case {
        QStringList args;
        int exitCode;
        const char *errContains;
    };
    // The list is readable, so the cases without --file fail because of their arguments and not
    // because of the file.
    write("a\n");
    // The bytes of c, a and f are at offsets 0 to 2, so the stray E9 is at offset 3, which the
    // message also counts as byte 4.
    ASSERT_TRUE(writeAll(m_dir.filePath(QStringLiteral("bad.txt")), "caf\xE9\n"));
    // Exit code 3 marks a file that cannot be read, 2 a command line that makes no sense. A task
    // number that is a number but not in the list is a different failure, with exit code 1, tested
    // further down.
    const Case cases[] = {
        {{"--file", "missing.txt", "ls"}, 3, "quo-cli: missing.txt: "},
        {{"--file", "bad.txt", "ls"}, 3, "quo-cli: bad.txt: The file is not valid UTF-8 text at byte 4 (offset 3)"},
        {{"ls", "--nope"}, 2, "Try 'quo-cli --help'."},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{}, 2, "no command given"},
        {{"--file"}, 2, "'--file'"},
        {{"-archiveFilePath"}, 2, "needs a value"},
        {{"do", "x"}, 2, "no task number"},
        {{"do"}, 2, "wrong number of arguments"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errContains))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    const CliRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: quo-cli")));
    // The do cases above were refused before they touched the list.
    EXPECT_EQ(file(), QByteArray("a\n"));
}

TEST_F(QuoCli, CommandsChangeTheNumberedTasksAndPrintThem)
{
    // The program works out today and tomorrow from its own clock, so the expected dates are
    // derived from the current date and both sides have to see the same day.
    const QDate today = QDate::currentDate();
    const QString t = today.toString(Qt::ISODate);
    struct Case {
        QStringList args;
        QByteArray before;
        // The file is compared byte for byte. In the last case the byte order mark and the CRLF
        // endings have to survive the edit, although the printed task ends in a plain newline.
        QByteArray after;
        // Printed lines carry the task's number in the list: do 1,3 prints 1 and 3 and skips the
        // untouched 2. rm prints nothing.
        QString out;
    };
    // Rules worth knowing: do drops the priority, and prepend puts its text behind it. replace
    // with an empty text leaves both spaces, while undue closes the gap. Date steps follow the
    // calendar: 2020 is a leap year, so 2020-02-28 goes up to 02-29, and 2020-01-30 postponed by 3
    // is 02-02. In the last case the literal is split after \xBF because the a that follows would
    // be read as another hex digit.
    const Case cases[] = {
        {{"add", "call", "bob", "due:tomorrow"}, "a\n", "a\ncall bob due:" + today.addDays(1).toString(Qt::ISODate).toUtf8() + "\n",
         "2 call bob due:" + today.addDays(1).toString(Qt::ISODate) + "\n"},
        // t: takes the same date words as due:, on add, append and prepend.
        {{"add", "read", "t:tomorrow"}, "a\n", "a\nread t:" + today.addDays(1).toString(Qt::ISODate).toUtf8() + "\n",
         "2 read t:" + today.addDays(1).toString(Qt::ISODate) + "\n"},
        {{"append", "1", "t:today"}, "a\n", "a t:" + t.toUtf8() + "\n", "1 a t:" + t + "\n"},
        {{"prepend", "1", "t:today"}, "a\n", "t:" + t.toUtf8() + " a\n", "1 t:" + t + " a\n"},
        {{"do", "2"}, "a\nb\n", "a\nx " + t.toUtf8() + " b\n", "2 x " + t + " b\n"},
        {{"do", "1,3"}, "(A) a\nb\nc\n", "x " + t.toUtf8() + " a\nb\nx " + t.toUtf8() + " c\n",
         "1 x " + t + " a\n3 x " + t + " c\n"},
        {{"undo", "1,3"}, "x 2020-01-01 a\nb\nx 2020-01-01 c\n", "a\nb\nc\n", "1 a\n3 c\n"},
        {{"rm", "1-2"}, "a\nb\nc\n", "c\n", ""},
        {{"edit", "2", "new", "text"}, "a\nb\n", "a\nnew text\n", "2 new text\n"},
        {{"append", "1", "+home"}, "a\nb\n", "a +home\nb\n", "1 a +home\n"},
        {{"prepend", "1,2", "Call"}, "(B) mom\ndad\n", "(B) Call mom\nCall dad\n", "1 (B) Call mom\n2 Call dad\n"},
        {{"replace", "1", "mom", "dad"}, "call mom\n", "call dad\n", "1 call dad\n"},
        {{"replace", "1", "mom", ""}, "call mom now\n", "call  now\n", "1 call  now\n"},
        {{"pri", "2", "b"}, "a\nb\n", "a\n(B) b\n", "2 (B) b\n"},
        {{"pri-up", "1"}, "(C) a\n", "(B) a\n", "1 (B) a\n"},
        {{"pri-down", "1"}, "(A) a\n", "(B) a\n", "1 (B) a\n"},
        {{"depri", "1"}, "(A) a\n", "a\n", "1 a\n"},
        {{"due", "1", "2020-01-05"}, "a\n", "a due:2020-01-05\n", "1 a due:2020-01-05\n"},
        {{"due", "1", "today"}, "a\n", "a due:" + t.toUtf8() + "\n", "1 a due:" + t + "\n"},
        {{"due-up", "1"}, "a due:2020-02-28\n", "a due:2020-02-29\n", "1 a due:2020-02-29\n"},
        {{"due-down", "1"}, "a due:2020-03-01\n", "a due:2020-02-29\n", "1 a due:2020-02-29\n"},
        {{"undue", "1"}, "a due:2020-03-01 b\n", "a b\n", "1 a b\n"},
        {{"postpone", "1", "3"}, "a due:2020-01-30\n", "a due:2020-02-02\n", "1 a due:2020-02-02\n"},
        {{"t", "1", "2020-04-01"}, "a\n", "a t:2020-04-01\n", "1 a t:2020-04-01\n"},
        {{"t-up", "1"}, "a t:2020-01-30\n", "a t:2020-01-31\n", "1 a t:2020-01-31\n"},
        {{"t-down", "1"}, "a t:2020-01-30\n", "a t:2020-01-29\n", "1 a t:2020-01-29\n"},
        {{"unt", "1"}, "t:2020-01-05 a\n", "a\n", "1 a\n"},
        {{"do", "1"}, "\xEF\xBB\xBF" "a\r\nb\r\n", "\xEF\xBB\xBF" "x " + t.toUtf8() + " a\r\nb\r\n", "1 x " + t + " a\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // The file is written anew for each case, so the cases do not depend on their order.
        write(c.before);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(file(), c.after);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(QuoCli, RefusedInputAndUnknownNumbersChangeNothing)
{
    const QByteArray before = "a\nb due:2020-01-01\n";
    // The list has two tasks, so 3 and 5 are past its end and 0 is before its start. 2021 is not a
    // leap year, so 2021-02-29 does not exist. An empty search text is refused, unlike the empty
    // replacement accepted in the table above.
    const QStringList cases[] = {
        {"do", "3"}, {"rm", "0"}, {"pri", "1", "9"}, {"pri", "1", ""}, {"postpone", "2", "0"}, {"postpone", "2", "abc"},
        {"due", "1", "someday"}, {"t", "1", "2021-02-29"}, {"append", "1", ""}, {"replace", "1", "", "x"},
        {"edit", "5", "x"}, {"add", ""},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        write(before);
        const CliRun r = cli(args);
        // These commands are well formed but cannot be applied to this list, hence 1 and not the 2
        // of a usage error.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("quo-cli: ") + m_file + QStringLiteral(": "))) << r.err.toStdString();
        EXPECT_EQ(file(), before);
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(QuoCli, DoRecurringPasteArchiveAndFailedSave)
{
    const QString t = QDate::currentDate().toString(Qt::ISODate);
    write("water plants rec:1d\nx 2020-01-01 old\n");
    CliRun r = cli({QStringLiteral("do"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 0);
    const QString next = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    // The completed task keeps number 1, and its next occurrence goes to the end of the list as 3,
    // behind the old task. The task had no due date, so rec:1d gives the new one tomorrow's.
    EXPECT_EQ(r.out, "1 x " + t + " water plants rec:1d\n3 water plants rec:1d due:" + next + "\n");

    // Paste: one task per line of standard input.
    write("a\n");
    // The input has CRLF endings and an empty line. The empty line adds no task, the new lines
    // take the list's plain newlines, and due:today becomes a date.
    r = cli({QStringLiteral("paste")}, "b\r\n\r\nc due:today\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(file(), "a\nb\nc due:" + t.toUtf8() + "\n");

    // Archive, with the archive file given as a launch argument.
    const QString archive = m_dir.filePath(QStringLiteral("done.txt"));
    write("x 2020-01-01 done\nopen\n");
    r = run({QStringLiteral("--file"), m_file, QStringLiteral("-archiveFilePath"), archive, QStringLiteral("archive")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(file(), QByteArray("open\n"));
    EXPECT_EQ(readAll(archive), QByteArray("x 2020-01-01 done\n"));

    // An archive that cannot be written: exit 3 with the reason, the task list as it was.
    write("task\n");
    // The folder gone is not created, so the archive cannot be written. With archiving on
    // completion, do 1 would move the task out of the list; since the move fails, the task must
    // stay, and stay open.
    r = run({QStringLiteral("--file"), m_file, QStringLiteral("-archiveTasksUponCompletion"), QStringLiteral("true"),
             QStringLiteral("-archiveFilePath"), m_dir.filePath(QStringLiteral("gone/done.txt")), QStringLiteral("do"),
             QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("gone"))) << r.err.toStdString();
    EXPECT_EQ(file(), QByteArray("task\n"));

    // No space to save: exit 3 with the reason, the file as it was.
    write("task\n");
    // ulimit -f 0 lets files be opened but not written to. Going over the limit raises SIGXFSZ,
    // which ends a process by default, so the program has to outlive it to report the error. exec
    // puts the program in the shell's place, so the exit code is its own.
    r = run({QStringLiteral("sh:"), QStringLiteral("ulimit -f 0; exec \"$CLI\" --file todo.txt do 1")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("quo-cli: todo.txt: "))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    // Emptying a file is still possible under this limit, so the unchanged bytes show that the old
    // list was not cut before the new one was stored.
    EXPECT_EQ(file(), QByteArray("task\n"));
}
