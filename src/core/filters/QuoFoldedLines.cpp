// SPDX-License-Identifier: MIT
#include "core/filters/QuoFoldedLines.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps folded lines in one byte block, with a span for each position telling where its bytes lie.
// A missing line is folded and appended; with several threads, each batch folds into bytes of its
// own and commit() appends them later. Forgetting a line only clears its span, so stale bytes stay
// until compact() copies the live ones together. The limit here, 4194303 bytes, is the largest
// size the 22-bit field of a span can hold.
constexpr size_t kLongestKept = (size_t(1) << 22) - 1;

} // namespace

void QuoFoldedLines::reset(size_t positions, int options)
{
    m_spans.assign(positions, Span{0, 0, 0, 0});
    m_units.assign(2 * positions, 0);
    m_bytes.clear();
    m_liveBytes = 0;
    m_options = options;
}

void QuoFoldedLines::insert(size_t position, size_t count)
{
    position = std::min(position, m_spans.size());
    m_spans.insert(m_spans.begin() + qsizetype(position), count, Span{0, 0, 0, 0});
    // Two units belong to each position, so 3 positions inserted at 5 become 6 zeros at index 10.
    // The folded bytes need not move, because the spans carry their offsets with them.
    m_units.insert(m_units.begin() + qsizetype(2 * position), 2 * count, 0);
}

void QuoFoldedLines::remove(size_t position, size_t count)
{
    position = std::min(position, m_spans.size());
    count = std::min(count, m_spans.size() - position);
    // Forgetting takes the sizes off m_liveBytes; erasing the spans alone would leave it too high
    // and delay compaction.
    for (size_t i = position; i < position + count; ++i)
        forget(i);
    m_spans.erase(m_spans.begin() + qsizetype(position), m_spans.begin() + qsizetype(position + count));
    m_units.erase(m_units.begin() + qsizetype(2 * position), m_units.begin() + qsizetype(2 * (position + count)));
}

QuoTextSearch::FoldedText QuoFoldedLines::at(size_t position, QStringView line)
{
    if (position < m_spans.size() && m_spans[position].known)
        return kept(position);
    const bool wide = QuoTextSearch::foldForSearch(line, m_options, m_scratch, m_scratchUnits);
    const size_t size = size_t(m_scratch.size());
    // A line that cannot be kept is returned straight from the scratch buffer, which the next fold
    // overwrites.
    if (position >= m_spans.size() || size > kLongestKept)
        return {m_scratch.constData(), qsizetype(wide ? size / 2 : size), wide, m_scratchUnits};
    m_units[2 * position] = m_scratchUnits[0];
    m_units[2 * position + 1] = m_scratchUnits[1];
    Span &s = m_spans[position];
    // Lines folded again leave their old bytes behind: start afresh once most are stale.
    if (m_bytes.size() > 2 * m_liveBytes + (size_t(1) << 20))
        compact();
    // Wide units are read as char16_t: keep them at an even offset.
    if (wide && (m_bytes.size() & 1))
        m_bytes.push_back(0);
    // The offset is taken only now, since compaction and padding both move the end of the block.
    s.offset = m_bytes.size();
    s.size = size;
    s.wide = wide;
    s.known = true;
    m_bytes.insert(m_bytes.end(), m_scratch.constData(), m_scratch.constData() + size);
    m_liveBytes += size;
    return {m_bytes.data() + s.offset, qsizetype(wide ? size / 2 : size), wide, m_units.data() + 2 * position};
}

void QuoFoldedLines::compact()
{
    std::vector<char> bytes;
    bytes.reserve(m_liveBytes + m_liveBytes / 4);
    for (Span &s : m_spans) {
        if (!s.known)
            continue;
        // An even offset can turn odd in the copy: after a single narrow line of 3 bytes, a wide
        // line needs one pad byte to start at 4.
        if (s.wide && (bytes.size() & 1))
            bytes.push_back(0);
        const size_t from = s.offset;
        s.offset = bytes.size();
        bytes.insert(bytes.end(), m_bytes.begin() + qsizetype(from), m_bytes.begin() + qsizetype(from + s.size));
    }
    m_bytes = std::move(bytes);
    m_liveBytes = m_bytes.size();
}

QuoFoldedLines::Batch QuoFoldedLines::batch() const
{
    Batch b;
    b.m_lines = this;
    return b;
}

QuoTextSearch::FoldedText QuoFoldedLines::Batch::at(size_t position, QStringView line)
{
    if (m_lines->knows(position))
        return m_lines->kept(position);
    // Several words of the same options ask for the same lines: each word's pass over the
    // lines finds those an earlier one folded (by position, while they were folded in order).
    if (!m_folded.empty() && position <= m_folded.back().position) {
        const Folded *f = &m_folded.back();
        // The binary search needs ascending positions. Once the order is broken only the last
        // entry is tried, and other lines are folded again.
        if (f->position != position && m_inOrder) {
            const auto it = std::lower_bound(m_folded.begin(), m_folded.end(), position,
                                             [](const Folded &a, size_t p) { return a.position < p; });
            // An entry is sure to be found, since the position is not beyond that of the last one.
            f = &*it;
        }
        if (f->position == position)
            return {m_bytes.data() + f->offset, qsizetype(f->wide ? f->size / 2 : f->size), f->wide, f->units};
    }
    const bool wide = QuoTextSearch::foldForSearch(line, m_lines->m_options, m_scratch, m_scratchUnits);
    const size_t size = size_t(m_scratch.size());
    // Positions outside the list are not recorded, so commit() can index the spans without
    // checking, provided the list keeps its size meanwhile.
    if (position >= m_lines->m_spans.size() || size > kLongestKept)
        return {m_scratch.constData(), qsizetype(wide ? size / 2 : size), wide, m_scratchUnits};
    // Wide units are read as char16_t: keep them at an even offset (commit() keeps the
    // batch's bytes at an even offset too).
    if (wide && (m_bytes.size() & 1))
        m_bytes.push_back(0);
    const size_t offset = m_bytes.size();
    m_bytes.insert(m_bytes.end(), m_scratch.constData(), m_scratch.constData() + size);
    if (!m_folded.empty() && position < m_folded.back().position)
        m_inOrder = false;
    m_folded.push_back({position, offset, size, wide, {m_scratchUnits[0], m_scratchUnits[1]}});
    // The returned units point into m_folded, which may move when the next line is added.
    const Folded &f = m_folded.back();
    return {m_bytes.data() + offset, qsizetype(wide ? size / 2 : size), wide, f.units};
}

void QuoFoldedLines::commit(std::vector<Batch> &batches)
{
    size_t added = 0, lines = 0;
    for (const Batch &b : batches) {
        if (b.m_lines == this) {
            // The extra byte leaves room for the padding before each batch.
            added += b.m_bytes.size() + 1;
            lines += b.m_folded.size();
        }
    }
    if (lines == 0)
        return;
    // With 3 MiB live, compaction waits until the block exceeds 7 MiB, so small lists are not
    // copied again and again.
    if (m_bytes.size() > 2 * m_liveBytes + (size_t(1) << 20))
        compact();
    m_bytes.reserve(m_bytes.size() + added + 1);
    for (Batch &b : batches) {
        if (b.m_lines != this)
            continue;
        // An even base keeps the batch's even offsets even: base 6 and offset 4 give 10, whereas
        // base 5 would give 9.
        if (m_bytes.size() & 1)
            m_bytes.push_back(0);
        const size_t base = m_bytes.size();
        m_bytes.insert(m_bytes.end(), b.m_bytes.begin(), b.m_bytes.end());
        for (const Batch::Folded &f : b.m_folded) {
            // A position can come up twice, from two batches or from one that lost its order.
            // Forgetting the earlier entry keeps its size from being counted twice, and the later
            // one wins.
            forget(f.position);
            Span &s = m_spans[f.position];
            s.offset = base + f.offset;
            s.size = f.size;
            s.wide = f.wide;
            s.known = true;
            m_units[2 * f.position] = f.units[0];
            m_units[2 * f.position + 1] = f.units[1];
            m_liveBytes += f.size;
        }
        // The spent batch no longer refers to any lines, so it must be replaced by a new one from
        // batch() before its next at().
        b = Batch();
    }
}
