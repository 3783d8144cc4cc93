// SPDX-License-Identifier: MIT
#include "core/stats/QuoStatisticsArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>

namespace {

// Turns an archive file into day counts and reads it again only when its stamp differs. refresh()
// compares stampOf() with the stored stamp and, on a difference, keeps what read() returns. read()
// checks and decodes the file and passes the text to countLines(); its failures return early with
// a note and no counts.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(QuoStatistics)
};

QString notRead(const QString &path, const QString &reason)
{
    return Text::tr("The archive %1 could not be read (%2): completed tasks are counted from the "
                    "task list alone.")
        .arg(path, reason);
}

} // namespace

QuoStatisticsArchive::Stamp QuoStatisticsArchive::stampOf(const QString &path)
{
    Stamp stamp;
    stamp.path = path;
    struct stat st {};
    // A file that cannot be examined keeps the default values, so it compares equal at each
    // refresh until it appears.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The status change time also shows a rewrite that kept the size and had its modification time
    // set back.
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.inode = quint64(st.st_ino);
    return stamp;
}

bool QuoStatisticsArchive::refresh(const QString &path)
{
    // Taken before the read: a write that comes during the read makes the next stamp differ, and
    // the file is read again.
    const Stamp stamp = stampOf(path);
    // The stamp of an empty path equals the default one, so without m_hasRead a first refresh with
    // no archive would leave the note unset.
    if (m_hasRead && stamp == m_stamp)
        return false;
    m_hasRead = true;
    m_stamp = stamp;
    m_counts = read(path);
    return true;
}

QuoTaskDayCounts QuoStatisticsArchive::countLines(QStringView text)
{
    QuoTaskDayCounts counts;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        counts.addLine(text.sliced(start, end - start));
        // Text that ends in a line feed gives no extra empty line: after "a\nb\n" the start equals
        // the size and the loop ends.
        start = end + 1;
    }
    return counts;
}

QuoArchiveCounts QuoStatisticsArchive::read(const QString &path)
{
    QuoArchiveCounts result;
    if (path.isEmpty()) {
        result.note = Text::tr("The task list has no archive: completed tasks are counted from the task list alone.");
        return result;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        result.note = Text::tr("There is no archive %1 yet: completed tasks are counted from the task list alone.")
                          .arg(path);
        return result;
    }
    // A named pipe or a device would block the read or never end.
    if (!info.isFile()) {
        result.note = notRead(path, Text::tr("it is not a regular file"));
        return result;
    }
    if (info.size() > maximumSize) {
        result.note = notRead(path, Text::tr("it is larger than %1 MB").arg(maximumSize >> 20));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.note = notRead(path, file.errorString());
        return result;
    }
    // The one extra byte tells a file that grew past the limit since the size check from one
    // exactly at the limit.
    const QByteArray bytes = file.read(maximumSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.note = notRead(path, file.errorString());
        return result;
    }
    if (bytes.size() > maximumSize) {
        result.note = notRead(path, Text::tr("it is larger than %1 MB").arg(maximumSize >> 20));
        return result;
    }
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        result.note = notRead(path, Text::tr("it is not UTF-8 text"));
        return result;
    }
    result.days = countLines(text);
    // Set only here, after the whole text was decoded and counted, so the counts never come from
    // part of a failed read.
    result.read = true;
    return result;
}
