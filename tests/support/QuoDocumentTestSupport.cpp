// SPDX-License-Identifier: MIT
#include "QuoDocumentTestSupport.h"

#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoTaskFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

// Drives a document on a file in a temporary folder: SetUp prepares the application, settings and
// clock, open writes and loads the lines, and the helpers read back the task list, the list view
// or the file. Saves run from the event loop, so fileLines first runs it through waitForSave,
// while fileLinesNow reads at once. m_doc is null until open is called, and texts, shownTexts,
// selectedTexts and select need it.
void QuoDocumentFixture::ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does;
    // locals of this call would dangle. The application itself is never deleted.
    static int argc = 1;
    static char name[] = "quo-document-test";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

bool QuoDocumentFixture::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds returns true without
    // running the loop, even with a limit of 0.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the wait from using a whole processor core when no events are
        // pending.
        QThread::msleep(5);
    }
    return true;
}

void QuoDocumentFixture::spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void QuoDocumentFixture::SetUp()
{
    ensureApplication();
    ASSERT_TRUE(m_dir.isValid());
    QuoUserDefaults::resetForTesting(m_dir.filePath(QStringLiteral("config")));
    m_clock = std::make_unique<QuoTestClock>(QDate(2020, 3, 4));
}

void QuoDocumentFixture::TearDown()
{
    // The list view shows the document's own task list, and nothing that left it: every shown
    // task is in the list (a task replaced by an edit leaves no stale row behind), and the
    // selection is rows that are shown.
    if (m_doc) {
        const QuoArrayController *view = m_doc->arrayController();
        EXPECT_EQ(view->taskList(), m_doc->tasks());
        // Tasks are compared by address, so a replaced task is found even if its text equals that
        // of its successor.
        QSet<const QuoTask *> inList;
        for (const QuoTaskPtr &t : m_doc->taskList())
            inList.insert(t.get());
        for (const QuoTaskPtr &t : view->arrangedObjects())
            EXPECT_TRUE(inList.contains(t.get())) << "shown but not in the list: " << t->rawText().toStdString();
        for (const qsizetype row : view->selectionIndexes())
            EXPECT_TRUE(row >= 0 && row < view->arrangedObjects().size()) << row;
    }
    // The document closes before the clock is reset, so whatever it still does on closing happens
    // under the fixed date.
    m_doc.reset();
    m_clock.reset();
}

QString QuoDocumentFixture::path(const QString &name) const
{
    return m_dir.filePath(name);
}

void QuoDocumentFixture::open(const QStringList &lines, const QString &name)
{
    // A document open before goes first: its last scheduled save is written when it closes.
    m_doc.reset();
    // The lines "a" and "b" become the bytes "a\nb\n"; an empty list gives an empty file.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    ASSERT_TRUE(QuoTestSupport::writeAll(path(name), bytes));
    m_doc = std::make_unique<QuoDocument>(QuoUserDefaults::standard());
    // Saves run at the next turn of the event loop instead of a second later.
    m_doc->setAutosaveDelay(0);
    QString error;
    ASSERT_TRUE(m_doc->readFromFile(path(name), &error)) << error.toStdString();
}

bool QuoDocumentFixture::waitForSave() const
{
    // With no document open there is nothing to wait for, and the answer is true.
    return !m_doc || waitFor([this] { return !m_doc->taskFile()->hasPendingSave(); }, 20000);
}

QStringList QuoDocumentFixture::fileLines(const QString &name) const
{
    EXPECT_TRUE(waitForSave());
    return fileLinesNow(name);
}

QStringList QuoDocumentFixture::fileLinesNow(const QString &name) const
{
    // "a\n\n" splits into "a", "" and "", and only the last piece is dropped, so a blank line at
    // the end of the list is kept. A file that is empty or cannot be opened gives an empty list.
    QStringList lines = QString::fromUtf8(QuoTestSupport::readAll(path(name))).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

static QStringList textsOf(const QList<QuoTaskPtr> &tasks)
{
    QStringList result;
    for (const QuoTaskPtr &t : tasks)
        result << t->rawText();
    return result;
}

QStringList QuoDocumentFixture::texts() const
{
    return textsOf(m_doc->taskList());
}

QStringList QuoDocumentFixture::shownTexts() const
{
    return textsOf(m_doc->arrayController()->arrangedObjects());
}

QStringList QuoDocumentFixture::selectedTexts() const
{
    return textsOf(m_doc->getTaskListSelections());
}

void QuoDocumentFixture::select(const QStringList &rawTexts)
{
    QList<QuoTaskPtr> wanted;
    // Each match is taken out of this copy, so a text given twice selects two rows that have it.
    // The tasks are collected in the order shown, not in the order asked for.
    QStringList rest = rawTexts;
    for (const QuoTaskPtr &t : m_doc->arrayController()->arrangedObjects()) {
        const qsizetype i = rest.indexOf(t->rawText());
        if (i >= 0) {
            wanted << t;
            rest.removeAt(i);
        }
    }
    // A text left over ends the function here, with the selection unchanged.
    ASSERT_TRUE(rest.isEmpty()) << "not shown: " << rest.join(QStringLiteral(" | ")).toStdString();
    m_doc->arrayController()->setSelectedObjects(wanted);
}

void QuoDocumentFixture::setSetting(const QString &key, const QVariant &value)
{
    QuoUserDefaults::standard().setObject(value, key);
}
