#include "document/QuoLineMerge.h"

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

// Matched line pairs between a and b, in increasing order of both indexes. Common ends are
// trimmed first; the middle is split at lines that occur exactly once on each side (patience
// anchors, in longest increasing order) and the pieces between them go to Myers.
std::vector<Match> matchLines(const Ids &a, const Ids &b)
{
    std::vector<Match> matches;
    struct Piece {
        qsizetype alo, ahi, blo, bhi;
    };
    // A work stack instead of recursion (deep nesting on large inputs). Items are processed in
    // order so that `matches` stays sorted: a piece's parts are pushed in reverse. An item is
    // either a piece still to be matched or matches ready to be appended.
    struct Item {
        bool isPiece;
        Piece piece;
        std::vector<Match> ready;
    };
    std::vector<Item> work;
    work.push_back({true, {0, qsizetype(a.size()), 0, qsizetype(b.size())}, {}});
    while (!work.empty()) {
        Item item = std::move(work.back());
        work.pop_back();
        if (!item.isPiece) {
            matches.insert(matches.end(), item.ready.begin(), item.ready.end());
            continue;
        }
        Piece p = item.piece;
        while (p.alo < p.ahi && p.blo < p.bhi && a[size_t(p.alo)] == b[size_t(p.blo)])
            matches.push_back({p.alo++, p.blo++});
        std::vector<Match> suffix;
        while (p.alo < p.ahi && p.blo < p.bhi && a[size_t(p.ahi - 1)] == b[size_t(p.bhi - 1)])
            suffix.push_back({--p.ahi, --p.bhi});
        std::reverse(suffix.begin(), suffix.end());
        if (p.alo == p.ahi || p.blo == p.bhi) {
            matches.insert(matches.end(), suffix.begin(), suffix.end());
            continue;
        }
        // Patience anchors.
        QHash<int, std::pair<int, qsizetype>> countA;  // id -> (count, last index)
        for (qsizetype i = p.alo; i < p.ahi; ++i) {
            auto &e = countA[a[size_t(i)]];
            ++e.first;
            e.second = i;
        }
        QHash<int, std::pair<int, qsizetype>> countB;
        for (qsizetype j = p.blo; j < p.bhi; ++j) {
            auto &e = countB[b[size_t(j)]];
            ++e.first;
            e.second = j;
        }
        std::vector<Match> unique;  // ordered by b
        for (qsizetype j = p.blo; j < p.bhi; ++j) {
            const int id = b[size_t(j)];
            const auto eb = countB.value(id);
            if (eb.first != 1)
                continue;
            const auto ea = countA.value(id, {0, 0});
            if (ea.first == 1)
                unique.push_back({ea.second, j});
        }
        std::vector<Match> anchors;
        if (!unique.empty()) {
            // Longest increasing subsequence of a-indexes (patience sorting).
            std::vector<size_t> tails;
            std::vector<qsizetype> prev(unique.size(), -1);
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
            for (qsizetype i = qsizetype(tails.back()); i >= 0; i = prev[size_t(i)])
                anchors.push_back(unique[size_t(i)]);
            std::reverse(anchors.begin(), anchors.end());
        }
        if (anchors.empty()) {
            std::vector<Match> middle;
            if (myers(a, p.alo, p.ahi, b, p.blo, p.bhi, &middle))
                matches.insert(matches.end(), middle.begin(), middle.end());
            matches.insert(matches.end(), suffix.begin(), suffix.end());
            continue;
        }
        // Schedule: gap, anchor, gap, anchor, ..., last gap, suffix (pushed in reverse).
        work.push_back({false, {}, std::move(suffix)});
        qsizetype nextA = p.ahi, nextB = p.bhi;
        for (auto it = anchors.rbegin(); it != anchors.rend(); ++it) {
            work.push_back({true, {it->a + 1, nextA, it->b + 1, nextB}, {}});
            work.push_back({false, {}, {*it}});
            nextA = it->a;
            nextB = it->b;
        }
        work.push_back({true, {p.alo, nextA, p.blo, nextB}, {}});
    }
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
    for (const Match &mt : matchLines(baseIds, sideIds)) {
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
