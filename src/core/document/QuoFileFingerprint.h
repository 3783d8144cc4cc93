// SPDX-License-Identifier: MIT
#pragma once
// What a file looked like at one moment: used to tell the document's own saves from changes made
// by other programs, also several changes within the same second.

#include <QByteArray>
#include <QString>

struct QuoFileFingerprint {
    bool exists = false;
    qint64 size = 0;                 // bytes
    qint64 modificationTimeNs = 0;   // st_mtime in nanoseconds since the epoch
    quint64 inode = 0;
    quint64 device = 0;
    QByteArray contentHash;          // 64-bit hash of the bytes (8 bytes, big endian); empty when
                                     // the file does not exist or could not be read

    // Reads the file's status and hashes its bytes. A missing or unreadable file gives a
    // fingerprint with exists == false (unreadable: exists true but contentHash empty).
    static QuoFileFingerprint of(const QString &path);
    // The status of `path` with the hash of `bytes`: for a caller that has just read or written
    // exactly these bytes and does not want to read the file again.
    static QuoFileFingerprint ofBytes(const QString &path, const QByteArray &bytes);
    // The status of `path` only (no hash): cheap, for checking whether a file is still changing.
    static QuoFileFingerprint statusOf(const QString &path);

    static QByteArray hashOf(const QByteArray &bytes);

    // Same contents on disk: all fields equal.
    bool operator==(const QuoFileFingerprint &other) const = default;
    // Same bytes, whatever the file's status (a rewrite of identical bytes by another program).
    bool hasSameContent(const QuoFileFingerprint &other) const
    {
        return exists == other.exists && size == other.size && contentHash == other.contentHash;
    }
};
