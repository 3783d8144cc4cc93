// SPDX-License-Identifier: MIT
#include "core/document/QuoLineMerge.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

using Ids = std::vector<int>;
struct Match {
    qsizetype a;
    qsizetype b;
};

// Largest edit distance one Myers run looks for (time O((N+M)D), memory O(D^2)): beyond it the
// two pieces count as entirely different, which keeps every line (merge never loses one) and
// only makes the result coarser.
constexpr qsizetype maxEditDistance = 1000;

// Myers' greedy O((N+M)D) shortest edit script on a[alo, ahi) and b[blo, bhi); appends the
// matched pairs in order. Returns false (appending nothing) when the pieces differ too much.
bool myers(const Ids &a, qsizetype alo, qsizetype ahi, const Ids &b, qsizetype blo, qsizetype bhi,
           std::vector<Match> *out)
{
    const qsizetype n = ahi - alo;
    const qsizetype m = bhi - blo;
    const qsizetype max = n + m;
    if (max == 0)
        return true;
    std::vector<qsizetype> v(size_t(2 * max + 3), 0);
    const qsizetype offset = max + 1;
    // trace[d] holds v[k] for k in [-d, d] after step d: O(D^2) memory.
    std::vector<std::vector<qsizetype>> trace;
    qsizetype finalD = -1;
    for (qsizetype d = 0; d <= std::min(max, maxEditDistance); ++d) {
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x;
            if (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                x = v[size_t(offset + k + 1)];
            else
                x = v[size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[size_t(alo + x)] == b[size_t(blo + y)]) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                finalD = d;
                break;
            }
        }
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        if (finalD >= 0)
            break;
    }
    if (finalD < 0)
        return false;
    // Walk back from (n, m) to (0, 0), collecting the diagonal moves.
    std::vector<Match> rev;
    qsizetype x = n, y = m;
    for (qsizetype d = finalD; d > 0; --d) {
        const std::vector<qsizetype> &prev = trace[size_t(d - 1)];
        const auto at = [&](qsizetype k) { return prev[size_t(k + (d - 1))]; };
        const qsizetype k = x - y;
        qsizetype prevK;
        if (k == -d || (k != d && at(k - 1) < at(k + 1)))
            prevK = k + 1;
        else
            prevK = k - 1;
        const qsizetype prevX = at(prevK);
        const qsizetype prevY = prevX - prevK;
        const qsizetype startX = prevK == k + 1 ? prevX : prevX + 1;  // after the single edit
        const qsizetype startY = startX - k;
        while (x > startX && y > startY) {
            --x;
            --y;
            rev.push_back({alo + x, blo + y});
        }
        x = prevX;
        y = prevY;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        rev.push_back({alo + x, blo + y});
    }
    out->insert(out->end(), rev.rbegin(), rev.rend());
    return true;
}

// Matched line pairs between a and b (ids below idCount), in increasing order of both indexes.
// Common ends are trimmed; the middle is split at lines that occur exactly once on each side
// (patience anchors, in longest increasing order) and pieces without such lines go to Myers.
std::vector<Match> matchLines(const Ids &a, const Ids &b, int idCount)
{
    std::vector<Match> matches;
    struct Piece {
        qsizetype alo, ahi, blo, bhi;
    };
    // A work list instead of recursion (deep nesting on large inputs). Pieces are disjoint, so
    // their matches can be collected in any order and sorted at the end.
    std::vector<Piece> work{{0, qsizetype(a.size()), 0, qsizetype(b.size())}};
    // Per-id occurrence counts and last positions within the current piece; entries touched
    // by a piece are reset after it, so each piece costs only its own length.
    std::vector<int> countA(size_t(idCount), 0), countB(size_t(idCount), 0);
    std::vector<qsizetype> whereA(size_t(idCount), 0);
    std::vector<Match> unique;
    std::vector<size_t> tails;
    std::vector<qsizetype> prev;
    while (!work.empty()) {
        Piece p = work.back();
        work.pop_back();
        while (p.alo < p.ahi && p.blo < p.bhi && a[size_t(p.alo)] == b[size_t(p.blo)])
            matches.push_back({p.alo++, p.blo++});
        while (p.alo < p.ahi && p.blo < p.bhi && a[size_t(p.ahi - 1)] == b[size_t(p.bhi - 1)])
            matches.push_back({--p.ahi, --p.bhi});
        if (p.alo == p.ahi || p.blo == p.bhi)
            continue;

        for (qsizetype i = p.alo; i < p.ahi; ++i) {
            ++countA[size_t(a[size_t(i)])];
            whereA[size_t(a[size_t(i)])] = i;
        }
        for (qsizetype j = p.blo; j < p.bhi; ++j)
            ++countB[size_t(b[size_t(j)])];
        unique.clear();  // ordered by b
        for (qsizetype j = p.blo; j < p.bhi; ++j) {
            const size_t id = size_t(b[size_t(j)]);
            if (countB[id] == 1 && countA[id] == 1)
                unique.push_back({whereA[id], j});
        }
        for (qsizetype i = p.alo; i < p.ahi; ++i)
            countA[size_t(a[size_t(i)])] = 0;
        for (qsizetype j = p.blo; j < p.bhi; ++j)
            countB[size_t(b[size_t(j)])] = 0;

        if (unique.empty()) {
            myers(a, p.alo, p.ahi, b, p.blo, p.bhi, &matches);
            continue;
        }
        // Longest increasing subsequence of the a-indexes (patience sorting).
        tails.clear();
        prev.assign(unique.size(), -1);
        for (size_t i = 0; i < unique.size(); ++i) {
            auto it = std::lower_bound(tails.begin(), tails.end(), unique[i].a,
                                       [&](size_t t, qsizetype val) { return unique[t].a < val; });
            if (it != tails.begin())
                prev[i] = qsizetype(*(it - 1));
            if (it == tails.end())
                tails.push_back(i);
            else
                *it = i;
        }
        qsizetype nextA = p.ahi, nextB = p.bhi;
        for (qsizetype i = qsizetype(tails.back()); i >= 0; i = prev[size_t(i)]) {
            const Match &anchor = unique[size_t(i)];
            matches.push_back(anchor);
            if (anchor.a + 1 < nextA || anchor.b + 1 < nextB)
                work.push_back({anchor.a + 1, nextA, anchor.b + 1, nextB});
            nextA = anchor.a;
            nextB = anchor.b;
        }
        if (p.alo < nextA || p.blo < nextB)
            work.push_back({p.alo, nextA, p.blo, nextB});
    }
    std::sort(matches.begin(), matches.end(), [](const Match &x, const Match &y) { return x.a < y.a; });
    return matches;
}

QuoLineMerge::Changes changesFrom(const QStringList &base, const QStringList &side)
{
    QuoLineMerge::Changes c;
    c.kept = QList<bool>(base.size(), false);
    c.inserted = QList<QStringList>(base.size() + 1);
    // Common ends are compared as text; only the middle is turned into ids and diffed, so a long
    // list with a few changes costs little more than one pass over it.
    qsizetype prefix = 0;
    while (prefix < base.size() && prefix < side.size() && base.at(prefix) == side.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < base.size() - prefix && suffix < side.size() - prefix
           && base.at(base.size() - 1 - suffix) == side.at(side.size() - 1 - suffix))
        ++suffix;
    for (qsizetype i = 0; i < prefix; ++i)
        c.kept[i] = true;
    for (qsizetype i = base.size() - suffix; i < base.size(); ++i)
        c.kept[i] = true;

    QHash<QString, int> ids;
    ids.reserve(base.size() - prefix - suffix);
    const auto intern = [&ids](const QStringList &lines, qsizetype from, qsizetype to) {
        Ids out;
        out.reserve(size_t(to - from));
        for (qsizetype i = from; i < to; ++i) {
            auto it = ids.constFind(lines.at(i));
            if (it == ids.cend())
                it = ids.insert(lines.at(i), int(ids.size()));
            out.push_back(it.value());
        }
        return out;
    };
    const qsizetype baseEnd = base.size() - suffix;
    const qsizetype sideEnd = side.size() - suffix;
    const Ids baseIds = intern(base, prefix, baseEnd);
    const Ids sideIds = intern(side, prefix, sideEnd);

    qsizetype nextA = prefix, nextB = prefix;
    const auto insertUpTo = [&](qsizetype b) {
        // Side lines between two matches replace the base lines between them: they go into the
        // gap before the first of those base lines.
        for (qsizetype j = nextB; j < b; ++j)
            c.inserted[nextA].append(side.at(j));
    };
    for (const Match &mt : matchLines(baseIds, sideIds, int(ids.size()))) {
        const qsizetype a = mt.a + prefix;
        const qsizetype b = mt.b + prefix;
        insertUpTo(b);
        c.kept[a] = true;
        nextA = a + 1;
        nextB = b + 1;
    }
    insertUpTo(sideEnd);
    return c;
}

} // namespace

QuoLineMerge::Changes QuoLineMerge::changes(const QStringList &base, const QStringList &side)
{
    return changesFrom(base, side);
}

QStringList QuoLineMerge::merge(const QStringList &base, const QStringList &mine, const QStringList &theirs)
{
    if (theirs == base || mine == theirs)
        return mine;
    if (mine == base)
        return theirs;
    const Changes t = changesFrom(base, theirs);
    const Changes m = changesFrom(base, mine);
    QStringList out;
    out.reserve(std::max(mine.size(), theirs.size()));
    for (qsizetype g = 0; g <= base.size(); ++g) {
        const QStringList &ti = t.inserted.at(g);
        const QStringList &mi = m.inserted.at(g);
        out += ti;
        if (mi != ti)
            out += mi;
        if (g < base.size() && t.kept.at(g) && m.kept.at(g))
            out.append(base.at(g));
    }
    return out;
}
