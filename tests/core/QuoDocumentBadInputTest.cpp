// SPDX-License-Identifier: MIT
// Task-list files that are not the plain form the document writes: other line endings, no final
// line break, a byte-order mark, NUL bytes, a very long line, a very long file, a file that is
// too large, and what the document keeps of each.
//
// What "bytes of untouched lines kept" means here: a save without a change to any task does not
// rewrite the file at all, so its bytes stay exactly as they were. A save with a change writes
// every line with the file's detected line ending (CR LF when it held one anywhere, else LF),
// each line terminated, empty lines dropped, and a lone CR (which is no line break) removed from
// its line; everything else in a line, NUL bytes included, is written back byte for byte.

#include "QuoDocumentTestSupport.h"
#include "TaskListGenerator.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoFileFingerprint.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoTaskFile.h"

#include <QFile>
#include <QProcess>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

QuoFileFingerprint statusOf(const QString &path)
{
    return QuoFileFingerprint::statusOf(path);
}

} // namespace

class QuoDocumentBadInput : public QuoDocumentFixture {
protected:
    void TearDown() override
    {
        QuoDocument::setMaximumFileSize(QuoFileIO::defaultMaxBytes);
        QuoDocumentFixture::TearDown();
    }
    void openBytes(const QByteArray &bytes)
    {
        ASSERT_TRUE(writeAll(path(), bytes));
        m_doc.reset();   // the one before writes its scheduled save first
        m_doc = std::make_unique<QuoDocument>(QuoUserDefaults::standard());
        m_doc->setAutosaveDelay(0);
        QString error;
        ASSERT_TRUE(m_doc->readFromFile(path(), &error)) << error.toStdString();
    }
    void shell(const QString &script)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FILE"), path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0);
    }
};

TEST_F(QuoDocumentBadInput, EachLineEndingIsReadKeptByAnUntouchedSaveAndNormalisedByAChange)
{
    const QString nul = QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b");
    struct Case {
        const char *name;
        QByteArray in;
        QStringList tasks;
        bool crlf;
        QByteArray afterAdd;   // the file after a task "new" was added
    };
    const Case cases[] = {
        {"LF", "a\nb\n", {"a", "b"}, false, "a\nb\nnew\n"},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, true, "a\r\nb\r\nnew\r\n"},
        {"lone CR inside a line", "a\rb\nc\n", {"ab", "c"}, false, "ab\nc\nnew\n"},
        {"lone CRs only", "a\rb\r", {"ab"}, false, "ab\nnew\n"},
        {"mixed endings", "a\r\nb\nc\r\n", {"a", "b", "c"}, true, "a\r\nb\r\nc\r\nnew\r\n"},
        {"LF, no final newline", "a\nb", {"a", "b"}, false, "a\nb\nnew\n"},
        {"CR LF, no final newline", "a\r\nb", {"a", "b"}, true, "a\r\nb\r\nnew\r\n"},
        {"empty lines", "a\n\n\nb\n\n", {"a", "b"}, false, "a\nb\nnew\n"},
        {"byte-order mark", "\xEF\xBB\xBF" "a\r\nb", {"a", "b"}, true, "\xEF\xBB\xBF" "a\r\nb\r\nnew\r\n"},
        {"NUL inside a line", QByteArray("a\0b\nc\n", 6), {nul, "c"}, false, QByteArray("a\0b\nc\nnew\n", 10)},
        {"empty file", "", {}, false, "new\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openBytes(c.in);
        EXPECT_EQ(texts(), c.tasks);
        EXPECT_EQ(m_doc->usesWindowsLineEndings(), c.crlf);
        EXPECT_EQ(m_doc->hasByteOrderMark(), c.in.startsWith("\xEF\xBB\xBF"));

        // Saving without a change, and a command that changes no line, leave the file alone.
        const QuoFileFingerprint before = statusOf(path());
        EXPECT_TRUE(m_doc->saveToFile());
        EXPECT_FALSE(m_doc->isDocumentEdited());
        select(c.tasks);
        m_doc->removePriority();
        EXPECT_TRUE(m_doc->saveToFile());
        EXPECT_EQ(readAll(path()), c.in);
        EXPECT_EQ(statusOf(path()), before) << "the file was rewritten";
        EXPECT_EQ(texts(), c.tasks);

        // A real change writes every line with the detected ending.
        ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("new")));
        ASSERT_TRUE(waitForSave());
        EXPECT_EQ(readAll(path()), c.afterAdd);
        EXPECT_EQ(texts(), c.tasks + QStringList{"new"});
        QuoDocument again(QuoUserDefaults::standard());
        ASSERT_TRUE(again.readFromFile(path()));
        QStringList reread;
        for (const QuoTaskPtr &t : again.taskList())
            reread << t->rawText();
        EXPECT_EQ(reread, c.tasks + QStringList{"new"});

        // Undo takes the new task out again and writes the tasks as they were, normalised.
        m_doc->undoManager()->undo();
        EXPECT_EQ(texts(), c.tasks);
        ASSERT_TRUE(waitForSave());
        QByteArray expected = c.afterAdd;
        expected.chop(c.crlf ? 5 : 4);
        EXPECT_EQ(readAll(path()), expected);
    }
}

TEST_F(QuoDocumentBadInput, NulBytesNeverCutALine)
{
    const QByteArray line("(A) call\0mom +family\0 @phone due:2020-03-05", 43);
    openBytes(line + "\nother\n");
    ASSERT_EQ(m_doc->taskList().size(), 2);
    const QuoTask &task = *m_doc->taskList().first();
    EXPECT_EQ(task.rawText().toUtf8(), line);
    EXPECT_TRUE(task.isPrioritized());
    EXPECT_EQ(task.dueDateText(), QStringLiteral("2020-03-05"));
    select({"other"});
    ASSERT_TRUE(m_doc->appendText(QStringLiteral("+x")));
    ASSERT_TRUE(m_doc->saveToFile());
    EXPECT_EQ(readAll(path()), line + "\nother +x\n");
    // An edit of the line itself keeps everything behind the NUL bytes too.
    select({QString::fromUtf8(line)});
    m_doc->decreasePriority();
    ASSERT_TRUE(waitForSave());
    EXPECT_EQ(readAll(path()), QByteArray(line).replace("(A)", "(B)") + "\nother +x\n");
}

TEST_F(QuoDocumentBadInput, TenMegabyteLineIsKeptWhole)
{
    QByteArray big("(B) ");
    while (big.size() < 10 * 1024 * 1024)
        big += "lorem ipsum +long @line key:value dolor sit amet ";
    openBytes(big + "\nsecond\n");
    ASSERT_EQ(m_doc->taskList().size(), 2);
    EXPECT_EQ(m_doc->taskList().first()->rawText().size(), big.size());
    EXPECT_EQ(m_doc->taskList().first()->priority(), u'B');
    select({"second"});
    m_doc->toggleTaskCompletion();
    ASSERT_TRUE(waitForSave());
    EXPECT_EQ(readAll(path()), big + "\nx 2020-03-04 second\n");
    m_doc->undoManager()->undo();
    ASSERT_TRUE(waitForSave());
    EXPECT_EQ(readAll(path()), big + "\nsecond\n");
}

TEST_F(QuoDocumentBadInput, MillionLineFileOpensAndSavesEveryLine)
{
    const QByteArray bytes = QuoTaskListGenerator::fileBytes(1000000);
    openBytes(bytes);
    const QList<QByteArray> lines = bytes.first(bytes.size() - 1).split('\n');
    ASSERT_EQ(m_doc->taskList().size(), 1000000);
    EXPECT_EQ(m_doc->taskList().first()->rawText().toUtf8(), lines.first());
    EXPECT_EQ(m_doc->taskList().last()->rawText().toUtf8(), lines.last());
    EXPECT_EQ(m_doc->taskList().last()->taskId(), 999999u);
    EXPECT_EQ(m_doc->arrayController()->arrangedObjects().size(), 1000000);
    const QuoFileFingerprint before = statusOf(path());
    EXPECT_TRUE(m_doc->saveToFile());
    EXPECT_EQ(statusOf(path()), before);
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("one more")));
    ASSERT_TRUE(waitForSave());
    EXPECT_EQ(readAll(path()), bytes + "one more\n");
}

TEST_F(QuoDocumentBadInput, FileLargerThanTheLimitIsRefusedAndNeverSavedBack)
{
    QuoDocument::setMaximumFileSize(4096);
    QByteArray big;
    for (int i = 0; big.size() <= 4096; ++i)
        big += "outside task " + QByteArray::number(i) + '\n';

    // Opening it fails with a message; nothing of it is loaded and nothing can be saved.
    ASSERT_TRUE(writeAll(path(QStringLiteral("big.txt")), big));
    QuoDocument fresh(QuoUserDefaults::standard());
    QString error;
    EXPECT_FALSE(fresh.readFromFile(path(QStringLiteral("big.txt")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_TRUE(fresh.taskList().isEmpty());
    EXPECT_TRUE(fresh.filePath().isEmpty());
    EXPECT_FALSE(fresh.saveToFile());
    EXPECT_EQ(readAll(path(QStringLiteral("big.txt"))), big);

    // An open document keeps its file and tasks when asked to read the large one.
    open({"mine 1", "mine 2"});
    EXPECT_FALSE(m_doc->readFromFile(path(QStringLiteral("big.txt")), &error));
    EXPECT_EQ(m_doc->filePath(), path());
    EXPECT_EQ(texts(), (QStringList{"mine 1", "mine 2"}));

    // Another program makes the open file too large: it is not loaded, and the next change
    // is not saved over it.
    int reloads = 0;
    QStringList failures;
    QObject::connect(m_doc.get(), &QuoDocument::fileReloaded, [&] { ++reloads; });
    QObject::connect(m_doc.get(), &QuoDocument::saveFailed, [&](const QString &m) { failures << m; });
    ASSERT_TRUE(writeAll(path(QStringLiteral("todo.txt.new")), big));
    int announced = 0;
    QObject::connect(m_doc->taskFile(), &QuoTaskFile::changedOnDisk, [&] { ++announced; });
    shell(QStringLiteral("mv \"$FILE.new\" \"$FILE\""));
    // The watcher announces the change and the document looks at it.
    ASSERT_TRUE(waitFor([&] { return announced > 0; }, 20000));
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(texts(), (QStringList{"mine 1", "mine 2"}));
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("mine 3")));
    ASSERT_TRUE(waitForSave());
    EXPECT_EQ(readAll(path()), big);
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_TRUE(failures.last().contains(QStringLiteral("too large"))) << failures.last().toStdString();
    EXPECT_TRUE(m_doc->isDocumentEdited());
    EXPECT_EQ(texts(), (QStringList{"mine 1", "mine 2", "mine 3"}));

    // Back below the limit, the other program's lines and the document's are merged.
    shell(QStringLiteral("printf 'mine 1\\nmine 2\\nfrom outside\\n' > \"$FILE\""));
    ASSERT_TRUE(waitFor([&] { return !m_doc->isDocumentEdited(); }));
    EXPECT_EQ(fileLines(), (QStringList{"mine 1", "mine 2", "from outside", "mine 3"}));
    EXPECT_EQ(texts(), fileLines());
}
