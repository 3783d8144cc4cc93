// SPDX-License-Identifier: MIT
#pragma once
// The archive file as the statistics read it: the day counts of its lines (QuoTaskDayCounts),
// read again only when the file changes, so that a window that follows its list live does
// not read a large archive at every edit.
//
// Reading never fails: a missing, unreadable or oversized file, something that is no
// regular file, and bytes that are not UTF-8 all give no counts and a note that says what
// was wrong (the statistics then come from the task list alone). Nothing is ever written.

#include "core/stats/QuoTaskStatistics.h"

#include <QString>

class QuoStatisticsArchive {
public:
    // Largest archive read (the same limit as for task lists).
    static constexpr qint64 maximumSize = qint64(1) << 30;

    // Reads `path` unless it was the last path read and its size, modification and status
    // change times and inode are unchanged since; an empty path means the list has no archive. Returns true
    // when the counts were read again (or the note changed).
    bool refresh(const QString &path);
    const QuoArchiveCounts &counts() const { return m_counts; }

    // One read of `path`, without keeping anything.
    static QuoArchiveCounts read(const QString &path);
    // The day counts of the decoded text of an archive (lines cut at LF, CR dropped).
    static QuoTaskDayCounts countLines(QStringView text);

private:
    struct Stamp {
        QString path;
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    static Stamp stampOf(const QString &path);

    bool m_hasRead = false;
    Stamp m_stamp;
    QuoArchiveCounts m_counts;
};
