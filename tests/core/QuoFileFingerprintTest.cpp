// SPDX-License-Identifier: MIT
#include "core/document/QuoFileFingerprint.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using QuoTestSupport::writeAll;

// Known-answer test: the inputs run from empty through short texts to one of 1283 bytes, so a
// change to the hash or to its hex byte order shows up here.
TEST(QuoFileFingerprint, HashIsXxh64OfTheBytes)
{
    // Reference values computed with the xxHash library (XXH64, seed 0).
    QByteArray stripes;
    // Five rounds of the 256 byte values give 1280 bytes, exactly 40 of XXH64's 32-byte stripes;
    // the three letters added after them leave a tail of 3 bytes.
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 256; ++c)
            stripes.append(char(c));
    stripes += "xyz";
    struct Case {
        QByteArray bytes;
        const char *hex;
    } cases[] = {
        {QByteArray(), "ef46db3751d8e999"},
        {"a", "d24ec4f1a98c6e5b"},
        {"abc", "44bc2cf5ad770999"},
        {QByteArray("x 2024-01-01 call mom +family @phone due:2024-02-03\n").repeated(3), "df3b5dd6a4cd9b54"},
        {stripes, "afd18a3957d3670a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(QuoFileFingerprint::hashOf(c.bytes).toHex(), QByteArray(c.hex));
    }
}

TEST(QuoFileFingerprint, TellsEveryKindOfChangeApart)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("todo.txt"));
    // A missing file is an ordinary value, equal to a default-constructed fingerprint, not an
    // error.
    EXPECT_FALSE(QuoFileFingerprint::of(p).exists);
    EXPECT_EQ(QuoFileFingerprint::of(p), QuoFileFingerprint());

    ASSERT_TRUE(writeAll(p, "abc\n"));
    const QuoFileFingerprint first = QuoFileFingerprint::of(p);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 4);
    EXPECT_EQ(first.contentHash, QuoFileFingerprint::hashOf("abc\n"));
    EXPECT_EQ(QuoFileFingerprint::ofBytes(p, "abc\n"), first);
    EXPECT_EQ(QuoFileFingerprint::of(p), first);
    // statusOf leaves the hash empty, so its result cannot stand in for one from of().
    EXPECT_EQ(QuoFileFingerprint::statusOf(p).contentHash, QByteArray());

    // Same size, same modification time (another program writing within the clock's
    // resolution): only the contents tell.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {first.modificationTimeNs / 1000000000,
                                                        long(first.modificationTimeNs % 1000000000)}};
    // The rewrite moves the modification time, so utimensat then puts the first one back:
    // 1500000000 ns would be split into 1 s and 500000000 ns.
    ASSERT_TRUE(writeAll(p, "abd\n"));
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
    const QuoFileFingerprint sameStat = QuoFileFingerprint::of(p);
    EXPECT_EQ(sameStat.modificationTimeNs, first.modificationTimeNs);
    EXPECT_EQ(sameStat.inode, first.inode);
    EXPECT_NE(sameStat, first);
    EXPECT_FALSE(sameStat.hasSameContent(first));

    // Identical bytes put in place by a rename: another file, the same contents.
    const QString other = dir.filePath(QStringLiteral("new"));
    // Written while p still exists, so the two files cannot share an inode number.
    ASSERT_TRUE(writeAll(other, "abd\n"));
    ASSERT_TRUE(QFile::remove(p) && QFile::rename(other, p));
    const QuoFileFingerprint renamed = QuoFileFingerprint::of(p);
    EXPECT_NE(renamed, sameStat);
    EXPECT_TRUE(renamed.hasSameContent(sameStat));

    ASSERT_TRUE(QFile::remove(p));
    EXPECT_FALSE(QuoFileFingerprint::of(p).exists);
    // The path decides existence: bytes passed for a missing file do not make it exist.
    EXPECT_FALSE(QuoFileFingerprint::ofBytes(p, "abd\n").exists);
}
