// SPDX-License-Identifier: MIT
#include "core/document/QuoFileFingerprint.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

#include <sys/stat.h>

namespace {

// XXH64: a fast non-cryptographic hash (several GB/s), plenty to tell two versions of a text
// file apart; nobody gains anything by forging a collision with the user's own file.
constexpr quint64 P1 = 0x9E3779B185EBCA87ULL;
// P1 to P5 are the primes XXH64 defines; with any other value the results would no longer be
// XXH64.
constexpr quint64 P2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 P3 = 0x165667B19E3779F9ULL;
constexpr quint64 P4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 P5 = 0x27D4EB2F165667C5ULL;

// `r` must be 1 to 63, since a shift by 64 is undefined; the callers pass 1 to 31.
inline quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }
// Reading as little endian gives the same hash on every machine, and `p` need not be aligned.
inline quint64 read64(const uchar *p) { return qFromLittleEndian<quint64>(p); }
inline quint64 read32(const uchar *p) { return qFromLittleEndian<quint32>(p); }
inline quint64 round(quint64 acc, quint64 input)
{
    acc += input * P2;
    acc = rotl(acc, 31);
    return acc * P1;
}
inline quint64 mergeRound(quint64 acc, quint64 val)
{
    acc ^= round(0, val);
    return acc * P1 + P4;
}

// Takes 32-byte blocks through four lanes, then the rest in steps of 8, 4 and 1. For 45 bytes that
// is one block, one step of 8, one of 4 and one single byte. Empty input skips all loops and only
// the final mixing runs.
quint64 xxh64(const uchar *p, size_t len, quint64 seed)
{
    const uchar *const end = p + len;
    quint64 h;
    if (len >= 32) {
        // The last position with a whole block left; computed only when `len` is at least 32, so
        // it never points before the buffer.
        const uchar *const limit = end - 32;
        quint64 v1 = seed + P1 + P2, v2 = seed + P2, v3 = seed, v4 = seed - P1;
        do {
            v1 = round(v1, read64(p));
            v2 = round(v2, read64(p + 8));
            v3 = round(v3, read64(p + 16));
            v4 = round(v4, read64(p + 24));
            p += 32;
        } while (p <= limit);
        h = rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18);
        h = mergeRound(h, v1);
        h = mergeRound(h, v2);
        h = mergeRound(h, v3);
        h = mergeRound(h, v4);
    } else {
        h = seed + P5;
    }
    h += quint64(len);
    while (p + 8 <= end) {
        h ^= round(0, read64(p));
        h = rotl(h, 27) * P1 + P4;
        p += 8;
    }
    if (p + 4 <= end) {
        h ^= read32(p) * P1;
        h = rotl(h, 23) * P2 + P3;
        p += 4;
    }
    while (p < end) {
        h ^= quint64(*p) * P5;
        h = rotl(h, 11) * P1;
        ++p;
    }
    // Folds high bits into low ones, so that the last bytes read also affect the whole result.
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

void fillStatus(QuoFileFingerprint *fp, const struct stat &st)
{
    fp->exists = true;
    fp->size = qint64(st.st_size);
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020.
    fp->modificationTimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    fp->inode = quint64(st.st_ino);
    fp->device = quint64(st.st_dev);
}

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
            && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

} // namespace

// Empty input also yields 8 bytes, so an empty file stays distinct from an empty contentHash,
// which means no hash.
QByteArray QuoFileFingerprint::hashOf(const QByteArray &bytes)
{
    const quint64 h = xxh64(reinterpret_cast<const uchar *>(bytes.constData()), size_t(bytes.size()), 0);
    QByteArray out(8, Qt::Uninitialized);
    qToBigEndian(h, out.data());
    return out;
}

QuoFileFingerprint QuoFileFingerprint::statusOf(const QString &path)
{
    QuoFileFingerprint fp;
    struct stat st{};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0)
        fillStatus(&fp, st);
    return fp;
}

// The status is read now, not when the caller had the bytes, so call it directly after reading or
// writing.
QuoFileFingerprint QuoFileFingerprint::ofBytes(const QString &path, const QByteArray &bytes)
{
    QuoFileFingerprint fp = statusOf(path);
    if (fp.exists)
        fp.contentHash = hashOf(bytes);
    return fp;
}

QuoFileFingerprint QuoFileFingerprint::of(const QString &path)
{
    QuoFileFingerprint fp;
    if (path.isEmpty())
        return fp;
    // A writer may be busy with the file: the status must belong to the bytes that were hashed,
    // so read again when the file changed while it was read.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return statusOf(path);
        struct stat before{};
        // Asks the open handle, not the path, so status and bytes belong to the same file even if
        // another one is renamed into its place.
        if (::fstat(file.handle(), &before) != 0)
            return statusOf(path);
        fp = {};
        fillStatus(&fp, before);
        // A directory or device gets its status only; reading a device might never end.
        if (!S_ISREG(before.st_mode))
            return fp;
        const QByteArray bytes = file.readAll();
        struct stat after{};
        // The size check also rejects a read that stopped early although the status stayed the
        // same.
        if (::fstat(file.handle(), &after) == 0 && sameStatus(before, after)
            && qint64(bytes.size()) == qint64(after.st_size)) {
            fp.contentHash = hashOf(bytes);
            return fp;
        }
    }
    // After five unsettled attempts the last status is returned without a hash.
    fp.contentHash.clear();
    return fp;
}
