// SPDX-License-Identifier: MIT
// The archive file in every state a user's disk can leave it in: missing, in a missing folder,
// read-only, a symbolic link, without a final line break, with CR LF or a byte-order mark.
// Tasks leave the list only after their lines are in the archive, and undo puts back exactly
// what was moved: the task lines as they were and the archive file byte for byte.

#include "QuoDocumentTestSupport.h"
#include "core/app/QuoUserDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

const QString kDoneA = QStringLiteral("x 2020-01-01 done a");
const QString kDoneB = QStringLiteral("x 2020-01-02 done b");

} // namespace

class QuoDocumentArchiveFaults : public QuoDocumentFixture {
protected:
    void SetUp() override
    {
        QuoDocumentFixture::SetUp();
        m_archive = path(QStringLiteral("done.txt"));
    }
    void TearDown() override
    {
        for (const QString &p : std::as_const(m_immutable))
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), p});
        QuoDocumentFixture::TearDown();
    }
    // Opens the task list "done a", "open", "done b" with the given line ending.
    void openList(const QByteArray &ending)
    {
        ASSERT_TRUE(writeAll(path(), kDoneA.toUtf8() + ending + "open" + ending + kDoneB.toUtf8() + ending));
        m_doc.reset();   // the one before writes its scheduled save first
        m_doc = std::make_unique<QuoDocument>(QuoUserDefaults::standard());
        m_doc->setAutosaveDelay(0);
        ASSERT_TRUE(m_doc->readFromFile(path()));
        QObject::connect(m_doc.get(), &QuoDocument::alertRequested,
                         [this](const QString &m, const QString &i, const QString &) { m_alerts << m + u' ' + i; });
    }
    // Makes `file` unwritable also for root (immutable flag); false when this system cannot.
    bool makeReadOnly(const QString &file)
    {
        if (::geteuid() != 0)
            return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
            return false;
        m_immutable << file;
        return true;
    }

    QString m_archive;
    QStringList m_immutable;
    QStringList m_alerts;
};

TEST_F(QuoDocumentArchiveFaults, ArchiveInEveryFormGetsTheLinesAndUndoRestoresItByteForByte)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> archive;   // nothing: no file yet
        QByteArray listEnding;
        bool throughLink;                    // the archive path is a link to done-target.txt
    };
    const Case cases[] = {
        {"missing file is created", std::nullopt, "\n", false},
        {"LF archive", QByteArray("\nx 2019-12-31 old"), "\n", false},
        {"no final line break is not glued to", QByteArray("x 2019-12-31 old"), "\n", false},
        {"final line break: nothing in between", QByteArray("x 2019-12-31 old\n"), "\n", false},
        {"CR LF archive, LF list", QByteArray("x 2019-12-30 a\r\nx 2019-12-31 b\r\n"), "\n", false},
        {"LF archive, CR LF list", QByteArray("x 2019-12-31 old\n"), "\r\n", false},
        {"CR LF archive and list", QByteArray("\r\nx 2019-12-31 old"), "\r\n", false},
        {"byte-order mark", QByteArray("\xEF\xBB\xBFx 2019-12-31 old"), "\n", false},
        {"same line archived before", QByteArray("\nx 2020-01-01 done a"), "\n", false},
        {"symbolic link", QByteArray("\nx 2019-12-31 old"), "\n", true},
        {"symbolic link to a missing file", std::nullopt, "\r\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        const QString target = c.throughLink ? path(QStringLiteral("done-target.txt")) : m_archive;
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(QStringLiteral("done-target.txt"), m_archive));
        }
        if (c.archive) {
            ASSERT_TRUE(writeAll(target, *c.archive));
        }
        setSetting(QStringLiteral("archiveFilePath"), m_archive);
        openList(c.listEnding);
        const QByteArray listBefore = readAll(path());
        const QByteArray e = c.listEnding;
        // Each archived line ends with the list's line ending; a line break goes first only
        // where the archive's last line has none.
        const bool needsBreak = c.archive && !c.archive->isEmpty() && !c.archive->endsWith('\n');
        const QByteArray block = (needsBreak ? e : QByteArray()) + kDoneA.toUtf8() + e + kDoneB.toUtf8() + e;

        ASSERT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
        EXPECT_EQ(readAll(target), c.archive.value_or(QByteArray()) + block);
        EXPECT_EQ(texts(), QStringList{"open"});
        EXPECT_EQ(readAll(path()), "open" + e);
        EXPECT_EQ(QFileInfo(m_archive).isSymLink(), c.throughLink);
        EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join(u'\n').toStdString();

        m_doc->undoManager()->undo();
        EXPECT_EQ(sorted(texts()), sorted({kDoneA, "open", kDoneB}));
        ASSERT_TRUE(waitForSave());
        // Every task is back on its own line: the list is byte for byte as before.
        EXPECT_EQ(readAll(path()), listBefore);
        // An archive that did not exist is gone again (a link to it stays).
        EXPECT_EQ(readAll(target), c.archive.value_or(QByteArray()));
        EXPECT_EQ(QFileInfo::exists(target), c.archive.has_value());
        EXPECT_EQ(QFileInfo(m_archive).isSymLink(), c.throughLink);
        EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join(u'\n').toStdString();
        EXPECT_EQ(readAll(path()).size(), listBefore.size());

        // Redo archives the same tasks again, once.
        m_doc->undoManager()->redo();
        EXPECT_EQ(texts(), QStringList{"open"});
        EXPECT_EQ(readAll(target), c.archive.value_or(QByteArray()) + block);
        m_doc->undoManager()->undo();
        EXPECT_EQ(sorted(texts()), sorted({kDoneA, "open", kDoneB}));
        EXPECT_EQ(readAll(target), c.archive.value_or(QByteArray()));
        EXPECT_EQ(QFileInfo::exists(target), c.archive.has_value());
        m_alerts.clear();
        m_doc.reset();
    }
}

TEST_F(QuoDocumentArchiveFaults, ArchiveThatCannotBeWrittenKeepsEveryTaskAndTheFilesAsTheyWere)
{
    const QByteArray old("\nx 2019-12-31 old");
    struct Case {
        const char *name;
        QString archivePath;
        bool readOnly;
    };
    const Case cases[] = {
        {"missing folder", path(QStringLiteral("gone/done.txt")), false},
        {"read-only archive", m_archive, true},
        {"archive path is a folder", path(QStringLiteral("folder")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_alerts.clear();
        QDir().mkpath(path(QStringLiteral("folder")));
        if (c.readOnly) {
            ASSERT_TRUE(writeAll(c.archivePath, old));
            if (!makeReadOnly(c.archivePath)) {
                std::cout << "skipped: cannot make a file read-only here\n";
                continue;
            }
        }
        setSetting(QStringLiteral("archiveFilePath"), c.archivePath);
        openList("\n");
        m_doc->setAutosaveDelay(50);
        const QByteArray listBefore = readAll(path());
        EXPECT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Failed);
        EXPECT_EQ(texts(), (QStringList{kDoneA, "open", kDoneB}));
        EXPECT_EQ(readAll(path()), listBefore);
        ASSERT_EQ(m_alerts.size(), 1);
        EXPECT_TRUE(m_alerts[0].contains(QFileInfo(c.archivePath).fileName())) << m_alerts[0].toStdString();
        EXPECT_FALSE(m_doc->undoManager()->canUndo());
        if (c.readOnly) {
            EXPECT_EQ(readAll(c.archivePath), old);
        } else if (!QFileInfo(c.archivePath).isDir()) {
            EXPECT_FALSE(QFileInfo::exists(c.archivePath));
        }
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));

        // Archiving upon completion: the toggle is kept and saved, the task stays in the list.
        setSetting(QStringLiteral("archiveTasksUponCompletion"), true);
        select({"open"});
        m_doc->toggleTaskCompletion();
        EXPECT_EQ(texts(), (QStringList{kDoneA, "x 2020-03-04 open", kDoneB}));
        // The failed archiving saved nothing; the change is written by the next save.
        EXPECT_EQ(readAll(path()), listBefore);
        ASSERT_TRUE(waitFor([&] { return !m_doc->isDocumentEdited(); }));
        EXPECT_EQ(fileLines(), texts());
        setSetting(QStringLiteral("archiveTasksUponCompletion"), false);
        m_doc.reset();
    }
}
