// SPDX-License-Identifier: MIT
#pragma once
// The lines of a list folded for text search under one set of options, by list position,
// for a caller that searches the same lines again and again (one keystroke after another in
// the search field): each line is folded once, when first searched, and kept while the
// caller does not forget its position. The folded lines live in one block of memory, in the
// order they were folded.

#include "core/filters/QuoTextSearch.h"

#include <QByteArray>
#include <QStringView>

#include <vector>

class QuoFoldedLines {
public:
    // Forgets every line; positions 0 to `positions` - 1, folded under `options`.
    void reset(size_t positions, int options);
    // The line at `position` changed.
    void forget(size_t position)
    {
        if (position < m_spans.size() && m_spans[position].known) {
            m_spans[position].known = false;
            m_liveBytes -= m_spans[position].size;
        }
    }
    // Positions inserted (nothing known for them) or removed; the positions after them move.
    void insert(size_t position, size_t count);
    void remove(size_t position, size_t count);
    size_t positions() const { return m_spans.size(); }
    int options() const { return m_options; }
    // `line` folded, as kept for `position` (folded now when not kept). Valid until the next
    // call of a non-const function.
    QuoTextSearch::FoldedText at(size_t position, QStringView line);
    // The first bytes of the kept line at `position` (two cache lines: most lines are longer
    // than one), asked for ahead of use (nothing when it is not kept).
    void prefetch(size_t position) const
    {
        if (position < m_spans.size() && m_spans[position].known) {
            const char *line = m_bytes.data() + m_spans[position].offset;
            __builtin_prefetch(line);
            __builtin_prefetch(line + 64);
        }
    }
    // Where the kept line at `position` is told (its place and its units), asked for ahead of
    // prefetch() of the same position.
    void prefetchSpan(size_t position) const
    {
        __builtin_prefetch(m_spans.data() + position);
        __builtin_prefetch(m_units.data() + 2 * position);
    }
    bool knows(size_t position) const { return position < m_spans.size() && m_spans[position].known; }
    // The kept line at `position` into `line`, when it is kept (safe while batches are in use).
    bool keptAt(size_t position, QuoTextSearch::FoldedText &line) const
    {
        if (!knows(position))
            return false;
        line = kept(position);
        return true;
    }

    // The units the kept line at `position` has (as FoldedText::units), when it is kept.
    const quint64 *keptUnits(size_t position) const { return knows(position) ? m_units.data() + 2 * position : nullptr; }
    // The kept line at `position`, which must be kept, as its folded bytes, its length in
    // units and whether the units are wide (FoldedText's fields but the units).
    struct KeptLine {
        const char *data;
        qsizetype size;
        bool wide;
    };
    KeptLine keptLine(size_t position) const
    {
        const Span &s = m_spans[position];
        return {m_bytes.data() + s.offset, qsizetype(s.wide ? s.size / 2 : s.size), bool(s.wide)};
    }
    // The units of the line at `position` (meaningful when it is kept).
    const quint64 *unitsAt(size_t position) const { return m_units.data() + 2 * position; }

    // Lines looked up and folded by several threads at once, a batch for each: a batch gives
    // the kept lines and folds the others into bytes of its own, which commit() keeps. While
    // batches are in use, nothing but batches may touch the lines.
    class Batch {
    public:
        Batch() = default;
        // As QuoFoldedLines::at(), valid until the next call on this batch.
        QuoTextSearch::FoldedText at(size_t position, QStringView line);

    private:
        friend class QuoFoldedLines;
        struct Folded {
            size_t position;
            size_t offset;
            size_t size;
            bool wide;
            quint64 units[2];
        };
        const QuoFoldedLines *m_lines = nullptr;
        std::vector<char> m_bytes;
        std::vector<Folded> m_folded;
        bool m_inOrder = true;   // m_folded ascending by position
        QByteArray m_scratch;
        quint64 m_scratchUnits[2] = {};
    };
    Batch batch() const;
    // Keeps what the batches (made by batch() of this object) folded.
    void commit(std::vector<Batch> &batches);

private:
    struct Span {
        quint64 offset : 40;
        quint64 wide : 1;
        quint64 known : 1;
        quint64 size : 22;   // bytes; a longer line is folded at each use
    };
    void compact();
    QuoTextSearch::FoldedText kept(size_t position) const
    {
        const Span &s = m_spans[position];
        return {m_bytes.data() + s.offset, qsizetype(s.wide ? s.size / 2 : s.size), bool(s.wide),
                m_units.data() + 2 * position};
    }

    std::vector<Span> m_spans;
    std::vector<quint64> m_units;   // two per position: the units its kept line has
    std::vector<char> m_bytes;
    size_t m_liveBytes = 0;
    int m_options = 0;
    QByteArray m_scratch;
    quint64 m_scratchUnits[2] = {};
};
