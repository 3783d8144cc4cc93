// SPDX-License-Identifier: MIT
// A save in place that was interrupted leaves its recovery copy: opening or saving the file
// finishes it from the copy, keeps the damaged bytes aside and says so.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoFileIO.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

// Plants a recovery copy beside a list file and checks what the next open or save makes of the
// pair. The table-driven test goes through readFromFile() or saveToFile() and then asks the same
// of both: the copy is gone, and the old bytes lie aside only if they differed from the copy. The
// second test takes the writing side, where a file with two hard links is written in place and no
// copy may remain.
class InterruptedSave : public QuoDocumentFixture {
protected:
    QStringList damagedCopies(const QString &folder) const
    {
        return QDir(folder).entryList({QStringLiteral("todo.txt.damaged-*")}, QDir::Files);
    }
};

TEST_F(InterruptedSave, OpeningOrSavingFinishesItFromTheCopy)
{
    const QByteArray intended("(A) saved task\nsecond\n");
    const QByteArray damaged("(A) saved task\nsecond\nd task\n");  // new bytes over a longer old file
    const QString file = path();
    const QString copy = path(QStringLiteral(".todo.txt.quo-recovery"));
    // Ties the name written out above to the one the program looks for; if they parted, the test
    // would plant a copy that nobody reads.
    ASSERT_EQ(QuoFileIO::recoveryCopyPathsFor(file).first(), copy);

    struct Case {
        const char *name;
        bool atSave;      // the copy appears while the document is open
        QByteArray onDisk;
    } cases[] = {
        {"found at open", false, damaged},
        {"found at save", true, damaged},
        {"only the copy's removal was interrupted", false, intended},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so copies set aside by an earlier one would spoil the count
        // below.
        for (const QString &old : damagedCopies(m_dir.path()))
            QFile::remove(m_dir.filePath(old));
        // Must come before the copy is planted, or opening the file would already finish the save.
        if (c.atSave)
            open({"(A) saved task", "second"});
        ASSERT_TRUE(writeAll(file, c.onDisk));
        ASSERT_TRUE(writeAll(copy, intended));
        const bool unfinished = c.onDisk != intended;
        QStringList warnings;
        if (c.atSave) {
            QObject::connect(m_doc.get(), &QuoDocument::saveWarning, [&](const QString &m) { warnings << m; });
            EXPECT_TRUE(m_doc->addNewTask(QStringLiteral("added")));
            EXPECT_TRUE(m_doc->saveToFile()) << m_doc->lastErrorMessage().toStdString();
            // The new task comes after the two lines from the copy, so the stray "d task" line
            // must not get into the saved file.
            EXPECT_EQ(fileLines(), (QStringList{"(A) saved task", "second", "added"}));
            EXPECT_EQ(warnings.filter(QStringLiteral("was interrupted")).size(), 1) << warnings.join(u'|').toStdString();
        } else {
            m_doc = std::make_unique<QuoDocument>(QuoUserDefaults::standard());
            QString error;
            ASSERT_TRUE(m_doc->readFromFile(file, &error)) << error.toStdString();
            EXPECT_EQ(readAll(file), intended);
            EXPECT_EQ(texts(), (QStringList{"(A) saved task", "second"}));
            EXPECT_EQ(m_doc->recoveryNotice().contains(QStringLiteral("was interrupted")), unfinished)
                    << m_doc->recoveryNotice().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(copy));
        const QStringList aside = damagedCopies(m_dir.path());
        ASSERT_EQ(aside.size(), unfinished ? 1 : 0);
        if (unfinished) {
            // What is set aside must be the exact bytes found on disk, so that nothing is lost if
            // the copy was the poorer version.
            EXPECT_EQ(readAll(m_dir.filePath(aside.first())), c.onDisk);
            if (!c.atSave) {
                EXPECT_TRUE(m_doc->recoveryNotice().contains(aside.first())) << m_doc->recoveryNotice().toStdString();
            }
        }
        m_doc.reset();
    }
}

TEST_F(InterruptedSave, AnInPlaceSaveLeavesNoCopyAndKeepsTheLinks)
{
    const QString file = path();
    const QString other = path(QStringLiteral("other.txt"));
    ASSERT_TRUE(writeAll(file, "one\ntwo\n"));
    // Two names for one file: replacing it by a rename would leave the old bytes under the second
    // name, so reading that name shows that the write went in place.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    const QuoFileResult r = QuoFileIO::writeFileAtomically(file, "three\n");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.writtenInPlace);
    EXPECT_EQ(readAll(other), QByteArray("three\n"));
    // The copy's name starts with a dot, so hidden files have to be listed for the check to mean
    // anything.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral("quo-")),
              QStringList());
}
