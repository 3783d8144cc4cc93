// SPDX-License-Identifier: MIT
#include "core/history/QuoLineDiff.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace QuoLineDiff {

namespace {

// Lines (each with its line feed) of bytes[from, to); `from` is a line start.
QList<QByteArrayView> splitLines(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    // The views point into `bytes`, which has to outlive them unchanged. A last part without a
    // line feed is a line too: "a\nb" gives "a\n" and "b".
    QList<QByteArrayView> lines;
    const char *data = bytes.constData();
    qsizetype start = from;
    while (start < to) {
        const void *feed = std::memchr(data + start, '\n', size_t(to - start));
        const qsizetype end = feed ? static_cast<const char *>(feed) - data + 1 : to;
        lines.append(QByteArrayView(data + start, end - start));
        start = end;
    }
    return lines;
}

// Replaces oldCount lines by newCount lines. oldCount = 0 is a pure insertion before oldFirst,
// newCount = 0 a pure removal.
struct LineHunk {
    qsizetype oldFirst = 0;   // index into the old middle lines
    qsizetype oldCount = 0;
    qsizetype newFirst = 0;
    qsizetype newCount = 0;
};

// The lines between the common beginning and the common end of two versions, and the hunks
// that turn the old ones into the new ones.
struct Script {
    // The line views refer to the two byte arrays given to scriptOf(), so a Script must not
    // outlive them.
    qsizetype prefixBytes = 0;   // bytes (whole lines) both versions begin with
    qsizetype prefixLines = 0;
    QList<QByteArrayView> oldLines;
    QList<QByteArrayView> newLines;
    qsizetype oldMiddleEnd = 0;  // byte offset in the old version where the common end begins
    QList<LineHunk> hunks;
};

// Matched (old, new) line pairs of a shortest edit script, in ascending order; nothing when
// more than maxEdits lines differ.
std::optional<std::vector<std::pair<qsizetype, qsizetype>>>
matchedLines(const QList<QByteArrayView> &a, const QList<QByteArrayView> &b, qsizetype maxEdits)
{
    // This is Myers' greedy algorithm. Diagonal k is x - y, and v[off + k] is the furthest x
    // reached on it with d edits, where an edit is one removed or one added line; a replaced line
    // therefore costs two. With a = A, B, C and b = A, C, round 0 matches A, round 1 removes B on
    // k = 1 and then matches C, and the result is (0,0), (2,1).
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<size_t> ha(static_cast<size_t>(n));
    std::vector<size_t> hb(static_cast<size_t>(m));
    for (qsizetype i = 0; i < n; ++i)
        ha[size_t(i)] = qHash(a[i]);
    for (qsizetype j = 0; j < m; ++j)
        hb[size_t(j)] = qHash(b[j]);
    const auto equal = [&](qsizetype x, qsizetype y) { return ha[size_t(x)] == hb[size_t(y)] && a[x] == b[y]; };

    const qsizetype limit = std::min(maxEdits, n + m);
    // Round `limit` reads the diagonals from -limit - 1 to limit + 1. With this offset they fall
    // on indexes 0 to 2 * limit + 2, exactly the size of `v`.
    const qsizetype off = limit + 1;
    std::vector<qsizetype> v(size_t(2 * limit + 3), 0);
    std::vector<std::vector<qsizetype>> trace;
    for (qsizetype d = 0; d <= limit; ++d) {
        // Keeps `v` as it was before round d, cut down to the 2d + 3 diagonals the round can read.
        // The memory grows with the square of d: 2000 edits add up to about 4 million entries, or
        // 32 MB at 8 bytes each, which is one reason for a limit on the edits.
        trace.emplace_back(v.begin() + (off - d - 1), v.begin() + (off + d + 2));
        for (qsizetype k = -d; k <= d; k += 2) {
            // Takes the neighbour that got further: from k + 1 by adding a line of b (x stays), or
            // from k - 1 by removing a line of a (x + 1). In round 0 the entry for k = 1 is still
            // 0, which starts the search at x = 0.
            qsizetype x = (k == -d || (k != d && v[size_t(off + k - 1)] < v[size_t(off + k + 1)]))
                ? v[size_t(off + k + 1)]
                : v[size_t(off + k - 1)] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && equal(x, y)) {
                ++x;
                ++y;
            }
            v[size_t(off + k)] = x;
            if (x < n || y < m)
                continue;
            // Walk back through the recorded steps, collecting the diagonal (matched) moves.
            std::vector<std::pair<qsizetype, qsizetype>> matches;
            qsizetype bx = n;
            qsizetype by = m;
            // Each step repeats the forward choice on the values that round saw, so the condition
            // for prevK must stay the same as the one above; otherwise the walk would leave the
            // path that was found.
            for (qsizetype e = d; e >= 0; --e) {
                const std::vector<qsizetype> &tv = trace[size_t(e)];
                const auto at = [&](qsizetype kk) { return tv[size_t(kk + e + 1)]; };
                const qsizetype kk = bx - by;
                const qsizetype prevK = (kk == -e || (kk != e && at(kk - 1) < at(kk + 1))) ? kk + 1 : kk - 1;
                const qsizetype prevX = at(prevK);
                const qsizetype prevY = prevX - prevK;
                while (bx > prevX && by > prevY) {
                    --bx;
                    --by;
                    matches.emplace_back(bx, by);
                }
                // Round 0 has no edit before it: its prevY is -1, which is no position to go on
                // from.
                if (e > 0) {
                    bx = prevX;
                    by = prevY;
                }
            }
            // The walk collected the pairs from the end, while scriptOf() needs them in ascending
            // order.
            std::reverse(matches.begin(), matches.end());
            return matches;
        }
    }
    return std::nullopt;
}

// Length of the common beginning of a and b (at most n bytes), compared a block at a time.
qsizetype commonPrefix(const char *a, const char *b, qsizetype n)
{
    constexpr qsizetype block = 4096;
    qsizetype i = 0;
    while (i + block <= n && std::memcmp(a + i, b + i, block) == 0)
        i += block;
    // Finds the exact place inside the first block that differs, or finishes a rest shorter than a
    // block.
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Length of the common end of a[0, na) and b[0, nb), at most n bytes.
qsizetype commonSuffix(const char *a, qsizetype na, const char *b, qsizetype nb, qsizetype n)
{
    // The caller chooses `n` so that the common end does not run into the common beginning.
    constexpr qsizetype block = 4096;
    qsizetype t = 0;
    while (t + block <= n && std::memcmp(a + na - t - block, b + nb - t - block, block) == 0)
        t += block;
    while (t < n && a[na - 1 - t] == b[nb - 1 - t])
        ++t;
    return t;
}

// Trims the common beginning and end down to whole lines, so that matchedLines() sees only the
// part that changed. diff() works with byte offsets and skips counting the prefix lines; rows()
// and unified() need that count for line numbers.
Script scriptOf(const QByteArray &oldBytes, const QByteArray &newBytes, qsizetype maxEdits, bool countPrefixLines)
{
    Script s;
    const qsizetype common = std::min(oldBytes.size(), newBytes.size());
    const char *o = oldBytes.constData();
    const char *w = newBytes.constData();
    qsizetype p = commonPrefix(o, w, common);
    if (p == oldBytes.size() && p == newBytes.size()) {
        s.prefixBytes = p;
        s.oldMiddleEnd = p;
        return s;
    }
    // Back to a line start: "ab\ncd" and "ab\nce" share 4 bytes, and p goes back to 3. Both
    // versions have the same bytes up to p, so one check serves both.
    while (p > 0 && o[p - 1] != '\n')
        --p;
    s.prefixBytes = p;
    if (countPrefixLines)
        s.prefixLines = std::count(o, o + p, '\n');

    // Bytes already in the prefix must not count again. For "a\na\n" against "a\n" the prefix
    // takes 2 bytes and room is 0, which leaves one old line as removed; otherwise the suffix
    // would claim the same 2 bytes of the shorter version.
    const qsizetype room = common - p;
    qsizetype t = commonSuffix(o, oldBytes.size(), w, newBytes.size(), room);
    // The common end starts at a line start in both versions.
    const auto lineStart = [&](const char *bytes, qsizetype size, qsizetype at) {
        // The test for `p` comes first because `at` can be 0, where there is no byte before it to
        // read.
        return at == p || bytes[at - 1] == '\n' || at == size;
    };
    // Both versions are checked, since the byte before the common end may differ. "xa\n" and "a\n"
    // share the end "a\n", which starts a line only in the second, so t goes down to 0 and the
    // whole lines are compared.
    while (t > 0 && !(lineStart(o, oldBytes.size(), oldBytes.size() - t) && lineStart(w, newBytes.size(), newBytes.size() - t)))
        --t;
    s.oldMiddleEnd = oldBytes.size() - t;
    s.oldLines = splitLines(oldBytes, p, oldBytes.size() - t);
    s.newLines = splitLines(newBytes, p, newBytes.size() - t);

    const qsizetype n = s.oldLines.size();
    const qsizetype m = s.newLines.size();
    std::optional<std::vector<std::pair<qsizetype, qsizetype>>> matches;
    if (n > 0 && m > 0)
        matches = matchedLines(s.oldLines, s.newLines, maxEdits);
    // Either one side has no lines or the edit limit was passed. One hunk then replaces the whole
    // middle, which is still correct, just not the shortest form.
    if (!matches) {
        if (n > 0 || m > 0)
            s.hunks.append({0, n, 0, m});
        return s;
    }
    qsizetype oi = 0;
    qsizetype ni = 0;
    for (const auto &[x, y] : *matches) {
        if (x > oi || y > ni)
            s.hunks.append({oi, x - oi, ni, y - ni});
        oi = x + 1;
        ni = y + 1;
    }
    if (oi < n || ni < m)
        s.hunks.append({oi, n - oi, ni, m - ni});
    return s;
}

// For display only. It drops the line ending, "\r\n" as well as "\n", so lines that differ only
// there give the same text.
QString textOf(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Hunks in whole-file line numbers (0-based), grouped with their context: each group is the
// range of old/new lines to show.
struct Group {
    qsizetype oldFrom = 0, oldTo = 0, newFrom = 0, newTo = 0;   // [from, to)
    QList<LineHunk> hunks;                                       // whole-file indices
};

QList<Group> groupsOf(const Script &s, qsizetype oldLineCount, qsizetype newLineCount, qsizetype context)
{
    QList<Group> groups;
    // `h` is a copy, so moving it from middle to whole-file indexes leaves the Script as it was.
    for (LineHunk h : s.hunks) {
        h.oldFirst += s.prefixLines;
        h.newFirst += s.prefixLines;
        const qsizetype oldFrom = std::max<qsizetype>(0, h.oldFirst - context);
        const qsizetype newFrom = std::max<qsizetype>(0, h.newFirst - context);
        const qsizetype oldTo = std::min(oldLineCount, h.oldFirst + h.oldCount + context);
        const qsizetype newTo = std::min(newLineCount, h.newFirst + h.newCount + context);
        if (!groups.isEmpty() && oldFrom <= groups.last().oldTo) {
            groups.last().oldTo = oldTo;
            groups.last().newTo = newTo;
            groups.last().hunks.append(h);
        } else {
            groups.append({oldFrom, oldTo, newFrom, newTo, {h}});
        }
    }
    return groups;
}

} // namespace

QList<Change> diff(const QByteArray &oldBytes, const QByteArray &newBytes, qsizetype maxEdits)
{
    const Script s = scriptOf(oldBytes, newBytes, maxEdits, false);
    QList<Change> changes;
    changes.reserve(s.hunks.size());
    const char *base = oldBytes.constData();
    for (const LineHunk &h : s.hunks) {
        Change c;
        // An insertion after the last old middle line has no line to point at, so it goes where
        // the common end begins. The offsets refer to the old version and ascend, as apply() and
        // applyChain() require.
        c.offset = h.oldFirst < s.oldLines.size() ? s.oldLines[h.oldFirst].data() - base : s.oldMiddleEnd;
        for (qsizetype i = h.oldFirst; i < h.oldFirst + h.oldCount; ++i)
            c.removedLength += s.oldLines[i].size();
        for (qsizetype j = h.newFirst; j < h.newFirst + h.newCount; ++j)
            c.inserted.append(s.newLines[j]);
        c.removedLines = h.oldCount;
        c.addedLines = h.newCount;
        changes.append(c);
    }
    return changes;
}

std::optional<QByteArray> apply(const QByteArray &oldBytes, const QList<Change> &changes)
{
    // The first pass checks all the changes and adds up the new size, so nothing is built from a
    // list that does not fit. For "a\nb\nc\n", a change at offset 2 that removes 2 bytes and
    // inserts "x\n" gives size 6 and "a\nx\nc\n".
    qsizetype size = oldBytes.size();
    qsizetype pos = 0;
    for (const Change &c : changes) {
        if (c.offset < pos || c.removedLength < 0 || c.offset + c.removedLength > oldBytes.size())
            return std::nullopt;
        pos = c.offset + c.removedLength;
        size += c.inserted.size() - c.removedLength;
    }
    QByteArray out;
    out.reserve(size);
    pos = 0;
    for (const Change &c : changes) {
        out.append(oldBytes.constData() + pos, c.offset - pos);
        out.append(c.inserted);
        pos = c.offset + c.removedLength;
    }
    out.append(oldBytes.constData() + pos, oldBytes.size() - pos);
    return out;
}

std::optional<QByteArray> applyChain(const QByteArray &base, const QList<QList<Change>> &chain)
{
    struct Piece {
        const char *data;
        qsizetype size;
    };
    // A version is held as pieces that point into `base` and the inserted bytes of `chain`; bytes
    // are copied once, at the end, instead of once per version. From "a\nb\n", replacing "b\n" by
    // "c\n" leaves the pieces "a\n", "c\n"; inserting "x\n" at 0 then puts a third piece in front.
    std::vector<Piece> pieces;
    if (!base.isEmpty())
        pieces.push_back({base.constData(), base.size()});
    qsizetype total = base.size();
    std::vector<Piece> next;
    for (const QList<Change> &changes : chain) {
        next.clear();
        size_t index = 0;
        qsizetype inPiece = 0;
        // `at` is the position in the version before this list of changes, `index` and `inPiece`
        // the same place within the pieces.
        qsizetype at = 0;
        // Moves the cursor to `to`, copying the pieces passed over when asked.
        const auto advance = [&](qsizetype to, bool copy) {
            while (at < to) {
                const Piece &piece = pieces[index];
                const qsizetype take = std::min(piece.size - inPiece, to - at);
                if (copy)
                    next.push_back({piece.data + inPiece, take});
                at += take;
                inPiece += take;
                if (inPiece == piece.size) {
                    ++index;
                    inPiece = 0;
                }
            }
        };
        qsizetype newTotal = total;
        for (const Change &c : changes) {
            // The offsets count in the version before, whose length is `total`, so newTotal has to
            // stay separate until the list is done. Changes that overlap or go backwards are
            // refused.
            if (c.offset < at || c.removedLength < 0 || c.offset + c.removedLength > total)
                return std::nullopt;
            advance(c.offset, true);
            advance(c.offset + c.removedLength, false);
            if (!c.inserted.isEmpty())
                next.push_back({c.inserted.constData(), c.inserted.size()});
            newTotal += c.inserted.size() - c.removedLength;
        }
        // Carries over what follows the last change; an empty list of changes passes the version
        // on as it is.
        advance(total, true);
        total = newTotal;
        pieces.swap(next);
    }
    QByteArray out(total, Qt::Uninitialized);
    char *to = out.data();
    for (const Piece &piece : pieces) {
        std::memcpy(to, piece.data, size_t(piece.size));
        to += piece.size;
    }
    return out;
}

namespace {
// First byte of a serialized list. deserialize() refuses other values, and the history store takes
// that refusal as damage, so changing this number makes rows already stored unreadable.
constexpr quint8 kFormat = 1;
}

QByteArray serialize(const QList<Change> &changes)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // Pins the encoding, so a newer Qt writes the same bytes; deserialize() has to name the same
    // version. The numbers go out as qint64, so the layout does not depend on the platform's
    // qsizetype.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << kFormat << qint64(changes.size());
    for (const Change &c : changes)
        stream << qint64(c.offset) << qint64(c.removedLength) << qint64(c.removedLines) << qint64(c.addedLines)
               << c.inserted;
    return out;
}

std::optional<QList<Change>> deserialize(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint8 format = 0;
    qint64 count = 0;
    stream >> format >> count;
    // Each change takes more than one byte, so a count above the input's size cannot be true;
    // refusing it here keeps reserve() from asking for a huge block on damaged data.
    if (stream.status() != QDataStream::Ok || format != kFormat || count < 0 || count > bytes.size())
        return std::nullopt;
    QList<Change> changes;
    changes.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        qint64 offset = 0, removedLength = 0, removedLines = 0, addedLines = 0;
        Change c;
        stream >> offset >> removedLength >> removedLines >> addedLines >> c.inserted;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        c.offset = offset;
        c.removedLength = removedLength;
        c.removedLines = removedLines;
        c.addedLines = addedLines;
        changes.append(c);
    }
    // Bytes left over mean that the count and the content disagree, so the whole list is refused.
    if (!stream.atEnd())
        return std::nullopt;
    return changes;
}

// A replaced line counts once as added and once as removed.
Counts countsOf(const QList<Change> &changes)
{
    Counts counts;
    for (const Change &c : changes) {
        counts.added += c.addedLines;
        counts.removed += c.removedLines;
    }
    return counts;
}

QList<Row> rows(const QByteArray &oldBytes, const QByteArray &newBytes, qsizetype context)
{
    // Past 2000 edits the changed middle comes back as one block, all removed lines first and then
    // all added ones.
    const Script s = scriptOf(oldBytes, newBytes, 2000, true);
    const QList<QByteArrayView> oldAll = splitLines(oldBytes, 0, oldBytes.size());
    const QList<QByteArrayView> newAll = splitLines(newBytes, 0, newBytes.size());
    QList<Row> result;
    const QList<Group> groups = groupsOf(s, oldAll.size(), newAll.size(), context);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const Group &group = groups[g];
        // A gap row marks unchanged lines left out before this group; for the first group that is
        // only so when it does not start at the first line.
        if (group.oldFrom > 0 || g > 0)
            result.append({Row::Kind::Gap, QString(), 0, 0});
        qsizetype oi = group.oldFrom;
        qsizetype ni = group.newFrom;
        for (const LineHunk &h : group.hunks) {
            // Unchanged lines advance both counters, removed ones only `oi`, added ones only `ni`.
            // Indexes are 0-based and the rows 1-based, so 0 marks the side on which a line does
            // not exist.
            for (; oi < h.oldFirst; ++oi, ++ni)
                result.append({Row::Kind::Same, textOf(oldAll[oi]), oi + 1, ni + 1});
            for (; oi < h.oldFirst + h.oldCount; ++oi)
                result.append({Row::Kind::Removed, textOf(oldAll[oi]), oi + 1, 0});
            for (; ni < h.newFirst + h.newCount; ++ni)
                result.append({Row::Kind::Added, textOf(newAll[ni]), 0, ni + 1});
        }
        for (; oi < group.oldTo; ++oi, ++ni)
            result.append({Row::Kind::Same, textOf(oldAll[oi]), oi + 1, ni + 1});
    }
    // Versions with the same bytes have no groups, so they give no rows at all, not a single gap.
    if (!groups.isEmpty() && groups.last().oldTo < oldAll.size())
        result.append({Row::Kind::Gap, QString(), 0, 0});
    return result;
}

QString unified(const QByteArray &oldBytes, const QByteArray &newBytes, const QString &oldName,
                const QString &newName, qsizetype context)
{
    const Script s = scriptOf(oldBytes, newBytes, 2000, true);
    if (s.hunks.isEmpty())
        return QString();
    const QList<QByteArrayView> oldAll = splitLines(oldBytes, 0, oldBytes.size());
    const QList<QByteArrayView> newAll = splitLines(newBytes, 0, newBytes.size());
    QString out = QStringLiteral("--- %1\n+++ %2\n").arg(oldName, newName);
    const auto range = [](qsizetype from, qsizetype to) {
        const qsizetype count = to - from;
        // The unified format counts lines from 1, but an empty range names the line before it:
        // lines [4, 7) become "5,3", and the old side of a file that was empty becomes "0,0".
        return count == 0 ? QStringLiteral("%1,0").arg(from) : QStringLiteral("%1,%2").arg(from + 1).arg(count);
    };
    for (const Group &group : groupsOf(s, oldAll.size(), newAll.size(), context)) {
        out += QStringLiteral("@@ -%1 +%2 @@\n").arg(range(group.oldFrom, group.oldTo), range(group.newFrom, group.newTo));
        qsizetype oi = group.oldFrom;
        qsizetype ni = group.newFrom;
        for (const LineHunk &h : group.hunks) {
            for (; oi < h.oldFirst; ++oi, ++ni)
                out += u' ' + textOf(oldAll[oi]) + u'\n';
            for (; oi < h.oldFirst + h.oldCount; ++oi)
                out += u'-' + textOf(oldAll[oi]) + u'\n';
            for (; ni < h.newFirst + h.newCount; ++ni)
                out += u'+' + textOf(newAll[ni]) + u'\n';
        }
        // The context after the last hunk; `oi` and `ni` are an equal number of lines away from
        // the group's two ends, so testing one of them is enough.
        for (; oi < group.oldTo; ++oi, ++ni)
            out += u' ' + textOf(oldAll[oi]) + u'\n';
    }
    return out;
}

} // namespace QuoLineDiff
