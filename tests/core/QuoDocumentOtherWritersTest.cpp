// SPDX-License-Identifier: MIT
// Another process writes the open task list in every way programs do: appending, rewriting in
// place, replacing it by a rename (as sync tools do), deleting and recreating it, truncating it
// and writing slowly, and writing many times in a burst, while the document runs its event loop
// and edits. Every outside change is read back, the watch survives all of them, no empty or
// half-written file is ever loaded, and in the end the file holds every line of both sides.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include <QProcess>
#include <QSet>
#include <QTimer>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | "));
}

} // namespace

class QuoDocumentOtherWriters : public QuoDocumentFixture {
protected:
    // Starts `script` in /bin/sh with $FILE set to the task list's path; the event loop keeps
    // running while it writes.
    void startWriter(const QString &script)
    {
        m_writer = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FILE"), path());
        m_writer->setProcessEnvironment(env);
        m_writer->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        ASSERT_TRUE(m_writer->waitForStarted(5000));
    }
    void waitForWriter()
    {
        ASSERT_TRUE(waitFor([&] { return m_writer->state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(m_writer->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(m_writer->exitCode(), 0) << m_writer->readAllStandardError().toStdString();
    }
    // Every state the document read back: a plain reload (the file's lines as they were), or a
    // merge with unsaved changes of its own.
    void recordLoads()
    {
        QObject::connect(m_doc.get(), &QuoDocument::fileReloaded, [this] {
            if (m_doc->isDocumentEdited())
                m_merged << texts();
            else
                m_reloaded << texts();
        });
    }

    std::unique_ptr<QProcess> m_writer;
    QList<QStringList> m_reloaded;
    QList<QStringList> m_merged;
};

TEST_F(QuoDocumentOtherWriters, EveryKindOfWriteIsReadBackWholeAndTheWatchSurvivesThemAll)
{
    open({"first", "second"});
    recordLoads();

    QStringList burst;
    QString burstScript = QStringLiteral("i=1; while [ $i -le 50 ]; do "
                                         "if [ $((i % 2)) = 0 ]; then printf 'burst %s\\n' $i > \"$FILE\"; "
                                         "else printf 'burst %s\\n' $i > \"$FILE.tmp\"; mv \"$FILE.tmp\" \"$FILE\"; fi; "
                                         "i=$((i + 1)); done");
    for (int i = 1; i <= 50; ++i)
        burst << QStringLiteral("burst %1").arg(i);
    QStringList slow;
    for (int i = 1; i <= 8; ++i)
        slow << QStringLiteral("slow %1").arg(i);

    struct Case {
        const char *name;
        QString script;
        QStringList final;
    };
    const Case cases[] = {
        {"append", QStringLiteral("printf 'third\\n' >> \"$FILE\""), {"first", "second", "third"}},
        {"rewrite with the same size", QStringLiteral("printf 'FIRST\\nSECOND\\nTHIRD\\n' 1<> \"$FILE\""),
         {"FIRST", "SECOND", "THIRD"}},
        {"replace by rename", QStringLiteral("printf 'synced 1\\nsynced 2\\n' > \"$FILE.part\" && mv \"$FILE.part\" \"$FILE\""),
         {"synced 1", "synced 2"}},
        {"delete and recreate", QStringLiteral("rm \"$FILE\"; sleep 0.4; printf 'recreated\\n' > \"$FILE.part\"; mv \"$FILE.part\" \"$FILE\""),
         {"recreated"}},
        {"truncate and write slowly",
         QStringLiteral(": > \"$FILE\"; for i in 1 2 3 4 5 6 7 8; do printf 'slow %s' $i >> \"$FILE\"; sleep 0.03; "
                        "printf '\\n' >> \"$FILE\"; sleep 0.03; done"),
         slow},
        {"50 writes in a burst", burstScript, {"burst 50"}},
        {"append after all that", QStringLiteral("printf 'still watched\\n' >> \"$FILE\""), {"burst 50", "still watched"}},
    };
    QList<QStringList> complete = {{"first", "second"}};
    for (int i = 1; i < 50; ++i)
        complete << QStringList{burst.at(i - 1)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        complete << c.final;
        const qsizetype loadsBefore = m_reloaded.size();
        startWriter(c.script);
        waitForWriter();
        ASSERT_TRUE(waitFor([&] { return texts() == c.final; }, 5000)) << joined(texts()).toStdString();
        spin(400);   // a late second reload would show up here
        EXPECT_EQ(texts(), c.final);
        EXPECT_GT(m_reloaded.size(), loadsBefore);
        // A writer that truncates first, or writes a line in pieces, passes through an empty
        // file and the first lines of what it writes; a reading that falls into such a pause
        // (one longer than the settle time, as on a loaded machine) may load those, and the next
        // notice then loads the rest. Anything else is a state no writer left.
        auto passedThrough = [&](const QStringList &state) {
            return state.isEmpty() || (state.size() < slow.size() && slow.mid(0, state.size()) == state);
        };
        for (const QStringList &state : m_reloaded)
            EXPECT_TRUE(complete.contains(state) || passedThrough(state))
                << "loaded a state the writer never finished: " << joined(state).toStdString();
        EXPECT_TRUE(m_merged.isEmpty());
        // Reading back writes nothing, and leaves nothing to save.
        EXPECT_EQ(QString::fromUtf8(readAll(path())), c.final.join(u'\n') + u'\n');
        EXPECT_FALSE(m_doc->isDocumentEdited());
    }
    // Undo walks back through the reloads.
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Reload File"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(texts(), QStringList{"burst 50"});
}

TEST_F(QuoDocumentOtherWriters, EditsWhileAnotherProcessWritesLoseNoLineOfEitherSide)
{
    open({"start"});
    m_doc->setAutosaveDelay(0);
    recordLoads();
    QStringList mine;
    QTimer editor;
    int n = 0;
    QObject::connect(&editor, &QTimer::timeout, [&] {
        const QString text = QStringLiteral("mine %1").arg(++n);
        if (n % 5 == 0 && !mine.isEmpty()) {
            // An edit that does not save by itself, so unsaved changes meet outside ones.
            select({mine.last()});
            if (m_doc->appendText(QStringLiteral("+edited")))
                mine.last() += QStringLiteral(" +edited");
            return;
        }
        ASSERT_TRUE(m_doc->addNewTask(text));
        mine << text;
    });
    editor.start(15);

    // Other programs only add lines here: a writer that replaces the file with contents of its
    // own may legitimately drop the document's lines.
    startWriter(QStringLiteral(
        "printf 'outside append\\n' >> \"$FILE\"; sleep 0.2; "
        "for i in 1 2 3 4 5; do printf 'outside slow %s' $i >> \"$FILE\"; sleep 0.02; printf '\\n' >> \"$FILE\"; sleep 0.02; done; "
        "i=1; while [ $i -le 50 ]; do printf 'outside burst %s\\n' $i >> \"$FILE\"; i=$((i + 1)); done; "
        "sleep 0.3; printf 'outside last\\n' >> \"$FILE\""));
    QStringList theirs = {"outside append"};
    for (int i = 1; i <= 5; ++i)
        theirs << QStringLiteral("outside slow %1").arg(i);
    for (int i = 1; i <= 50; ++i)
        theirs << QStringLiteral("outside burst %1").arg(i);
    theirs << QStringLiteral("outside last");
    waitForWriter();
    spin(100);
    editor.stop();
    ASSERT_TRUE(waitFor([&] { return !m_doc->isDocumentEdited(); }, 5000));
    spin(500);
    if (m_doc->isDocumentEdited()) {
        ASSERT_TRUE(m_doc->saveToFile());
    }

    const QStringList lines = fileLines();
    QStringList expected = QStringList{"start"} + theirs + mine;
    QStringList missing, extra;
    for (const QString &l : expected) {
        if (lines.count(l) != 1)
            missing << l;
    }
    for (const QString &l : lines) {
        if (!expected.contains(l))
            extra << l;
    }
    EXPECT_TRUE(missing.isEmpty()) << "lines lost or doubled: " << joined(missing).toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "unexpected lines: " << joined(extra).toStdString();
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(texts(), lines);
    EXPECT_GT(n, 10);

    // What was read back along the way held only whole lines of either side.
    QSet<QString> known(expected.begin(), expected.end());
    for (const QString &l : std::as_const(mine))
        known.insert(QString(l).remove(QStringLiteral(" +edited")));
    for (const QList<QStringList> *states : {&m_reloaded, &m_merged}) {
        for (const QStringList &state : *states) {
            for (const QString &l : state)
                EXPECT_TRUE(known.contains(l)) << "half-written line loaded: " << l.toStdString();
        }
    }
}

// A writer that keeps the file open and writes in several steps (a program saving slowly, a
// download): the document's save after a change waits until that writer is done, since a save
// that replaced the file in between would leave the writer writing into the old, replaced file.
TEST_F(QuoDocumentOtherWriters, SaveAfterAChangeWaitsForAWriterThatHoldsTheFileOpen)
{
    open({"start"});
    recordLoads();
    startWriter(QStringLiteral("{ printf 'held 1\\n'; sleep 0.05; printf 'held 2\\n'; sleep 0.05; printf 'held 3\\n'; } >> \"$FILE\""));
    ASSERT_TRUE(waitFor([&] { return readAll(path()).contains("held 1"); }));
    spin(30);   // the notice of the first write arrives
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("mine")));
    EXPECT_FALSE(readAll(path()).contains("mine")) << "saved while the writer was still writing";
    EXPECT_TRUE(m_doc->isDocumentEdited());
    waitForWriter();
    ASSERT_TRUE(waitFor([&] { return !m_doc->isDocumentEdited(); }));
    EXPECT_EQ(fileLines(), (QStringList{"start", "held 1", "held 2", "held 3", "mine"}));
    EXPECT_EQ(texts(), fileLines());
    for (const QStringList &state : std::as_const(m_merged))
        EXPECT_TRUE(state.contains(QStringLiteral("held 3"))) << "merged a half-written file: " << joined(state).toStdString();
}
