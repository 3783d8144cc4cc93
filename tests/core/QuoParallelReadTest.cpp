// SPDX-License-Identifier: MIT
// Reading a task list on several threads gives what reading it on one gives: the same tasks
// (text, every parsed field, ids in order) and the same bytes written back, on the generated
// corpus and on random lines of the task-line grammar with every kind of line ending.

#include "QuoDocumentTestSupport.h"
#include "QuoTaskLineGrammar.h"
#include "TaskListGenerator.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/parallel/QuoParallel.h"

#include <QThread>

#include <random>

namespace {

QString optionalText(const std::optional<QString> &text)
{
    return text ? u'"' + *text + u'"' : QStringLiteral("-");
}

QString optionalDate(const std::optional<QDate> &date)
{
    return date ? date->toString(Qt::ISODate) : QStringLiteral("-");
}

// Every field of the task in one line, so that a difference shows which field it is.
QString describe(const QuoTask &t)
{
    return QStringList{QString::number(t.taskId()),
                       t.rawText(),
                       QString::number(t.isBlank()),
                       QString::number(t.isCompleted()),
                       optionalText(t.completionDateText()),
                       optionalDate(t.completionDate()),
                       QString::number(t.isPrioritized()),
                       QString::number(int(t.priority())),
                       optionalText(t.fullPriorityText()),
                       optionalText(t.creationDateText()),
                       optionalDate(t.creationDate()),
                       optionalText(t.dueDateText()),
                       optionalDate(t.dueDate()),
                       optionalText(t.thresholdDateText()),
                       optionalDate(t.thresholdDate()),
                       t.projectsArray().join(u','),
                       t.contextsArray().join(u','),
                       QString::number(int(t.dueState())),
                       QString::number(int(t.thresholdState())),
                       optionalText(t.recurrencePattern()),
                       QString::number(t.isHidden())}
        .join(u'|');
}

struct Reading {
    QStringList tasks;   // described
    QByteArray writtenBack;
};

class QuoParallelReadTest : public QuoDocumentFixture {
protected:
    void TearDown() override
    {
        QuoParallel::setThreadCount(0);
        QuoDocumentFixture::TearDown();
    }

    Reading read(const QByteArray &bytes, int threads)
    {
        QuoParallel::setThreadCount(threads);
        Reading reading;
        QuoDocumentFileText decoded;
        EXPECT_TRUE(QuoDocumentFileText::decode(bytes, &decoded, nullptr));
        for (const QuoTaskPtr &task : QuoDocument::tasksFromLines(decoded.pieces, 5))
            reading.tasks.append(describe(*task));
        QuoDocument document(QuoUserDefaults::standard());
        EXPECT_TRUE(document.readFromData(bytes));
        reading.writtenBack = document.dataOfType();
        return reading;
    }

    void expectSameForAnyThreadCount(const QByteArray &bytes, qsizetype expectedTasks)
    {
        const Reading one = read(bytes, 1);
        ASSERT_EQ(one.tasks.size(), expectedTasks);
        for (int threads : {2, 3, std::max(4, QThread::idealThreadCount())}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const Reading many = read(bytes, threads);
            ASSERT_EQ(many.tasks.size(), one.tasks.size());
            for (qsizetype i = 0; i < one.tasks.size(); ++i)
                ASSERT_EQ(many.tasks.at(i), one.tasks.at(i)) << "task " << i;
            EXPECT_TRUE(many.writtenBack == one.writtenBack);
        }
    }
};

TEST_F(QuoParallelReadTest, GeneratedCorpus)
{
    const QByteArray bytes = QuoTaskListGenerator::fileBytes(50000, 7);
    expectSameForAnyThreadCount(bytes, 50000);
    // LF-terminated lines without blanks are written back as they were read.
    EXPECT_TRUE(read(bytes, 4).writtenBack == bytes);
}

TEST_F(QuoParallelReadTest, GrammarLinesWithEveryLineEnding)
{
    std::mt19937_64 rng(20261221);
    const char *const endings[] = {"\n", "\n", "\n", "\r\n", "\n\n", "\r\n\r\n", "\r"};
    QByteArray lfOnly, mixed;
    qsizetype nonEmpty = 0;
    for (int i = 0; i < 40000; ++i) {
        const QByteArray line = QuoTaskLineGrammar::randomLine(rng).toUtf8();
        nonEmpty += line.isEmpty() ? 0 : 1;
        lfOnly += line + '\n';
        mixed += line + endings[rng() % std::size(endings)];
    }
    expectSameForAnyThreadCount("\xEF\xBB\xBF" + lfOnly, nonEmpty);
    const Reading one = read(mixed, 1);
    expectSameForAnyThreadCount(mixed, one.tasks.size());
}

TEST_F(QuoParallelReadTest, LongLinesThatSpanChunks)
{
    // A line of megabytes covers the places where several chunks would begin: those chunks
    // are empty, and a line that is most of the file is decoded in one go.
    const QByteArray words[] = {"f\xc3\xbcr ", "\xe6\x97\xa5\xe6\x9c\xac ", "call\rmom ", "+project "};
    QByteArray longLine = "(B) long line @home ";
    for (size_t i = 0; longLine.size() < (3 << 20); ++i)
        longLine += words[(i * 7 + i / 3) % std::size(words)];
    const QByteArray corpus = QuoTaskListGenerator::fileBytes(40000, 3);
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"most of the file", "first task\n" + longLine + "\r\nlast task\n"},
        {"among many lines", corpus + longLine + "\n" + corpus},
    };
    ASSERT_GT(longLine.size(), files[0].bytes.size() / 2);
    ASSERT_LT(longLine.size(), files[1].bytes.size() / 2);   // the other lines are decoded side by side
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const Reading one = read(file.bytes, 1);
        ASSERT_TRUE(one.tasks.join(u'\n').contains(QStringLiteral("(B) long line @home ")));
        expectSameForAnyThreadCount(file.bytes, one.tasks.size());
    }
}

} // namespace
