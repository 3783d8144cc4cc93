// SPDX-License-Identifier: MIT
#pragma once
// The comparable form of a task under one sort type, shared by the sorter and the order stage
// of the list views (internal to core/listviews).

#include "core/listviews/QuoSortType.h"
#include "core/model/QuoTask.h"

#include <QByteArrayView>
#include <QDate>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace QuoSortItems {

// Key bytes a sort item holds in its numbers at most.
constexpr qsizetype kHeldKeyBytes = 24;
// Key bytes a partial key holds at least: those of the item's numbers and four more, which
// the records of a sort hold besides (see QuoSortOrder.h).
constexpr qsizetype kPartialKeyBytes = kHeldKeyBytes + 4;

// The collation key of a text key as an item refers to it: `size` bytes at `data`, only the
// first bytes of the whole key when `partial`.
struct TextKeyRef {
    const char *data;
    quint32 size;
    bool partial;
};

// One task reduced to comparable numbers: `first`, then the text key (types 2, 3, 8), then
// `second`, then `third`, then the position in the input (which makes the sort stable).
struct SortItem {
    quint64 first;
    quint64 second;
    quint64 third;
    // The first 16 bytes of the text key (from byte 8 for the Alphabetical type, whose `first`
    // holds bytes 0 to 7), big-endian, zero-padded.
    quint64 textPrefix;
    quint64 textPrefix2;
    const char *text;
    // `partial`: `text` holds only the first bytes of the key (at least the bytes held in the
    // numbers), its whole key is longer and is asked for when two items agree on all they hold.
    quint32 textLength : 31;
    quint32 partial : 1;
    quint32 index;
};

// Gives the whole key of the item with an input index (only ever asked for partial ones).
using WholeKey = std::function<QByteArrayView(quint32 index)>;

// Days of a date in 22 bits, 0 for an absent date (which orders before every present one).
inline quint64 day22(const std::optional<QDate> &d)
{
    if (!d || !d->isValid())
        return 0;
    const qint64 v = d->toJulianDay() - 1721000;   // 0000-01-01 and later are positive
    return quint64(std::clamp<qint64>(v, 1, (qint64(1) << 22) - 1));
}

inline int compareBytes(const char *a, quint32 aLength, const char *b, quint32 bLength)
{
    const quint32 n = std::min(aLength, bLength);
    const int c = n ? std::memcmp(a, b, n) : 0;
    if (c != 0)
        return c;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// `known`: how many leading key bytes the numbers compared before already showed equal (16, or
// 24 for the Alphabetical type, whose `first` holds bytes 0 to 7).
inline int compareText(const SortItem &a, const SortItem &b, const WholeKey *whole, quint32 known)
{
    if (a.textPrefix != b.textPrefix)
        return a.textPrefix < b.textPrefix ? -1 : 1;
    if (a.textPrefix2 != b.textPrefix2)
        return a.textPrefix2 < b.textPrefix2 ? -1 : 1;
    if (a.text == b.text && a.textLength == b.textLength)
        return 0;
    const quint32 n = std::min<quint32>(a.textLength, b.textLength);
    // Equal zero-padded leading bytes and no zero byte in a key: both keys agree on their
    // first min(known, n) bytes.
    const quint32 from = std::min(known, n);
    const int c = n > from ? std::memcmp(a.text + from, b.text + from, n - from) : 0;
    if (c != 0)
        return c;
    if (!a.partial && !b.partial)
        return a.textLength < b.textLength ? -1 : (a.textLength > b.textLength ? 1 : 0);
    // The bytes held agree as far as both go. A whole key no longer than the other's start
    // is a proper prefix of the other's whole key (which is longer than its start).
    if (!a.partial && a.textLength <= b.textLength)
        return -1;
    if (!b.partial && b.textLength <= a.textLength)
        return 1;
    const QByteArrayView wa = a.partial ? (*whole)(a.index) : QByteArrayView(a.text, a.textLength);
    const QByteArrayView wb = b.partial ? (*whole)(b.index) : QByteArrayView(b.text, b.textLength);
    return compareBytes(wa.data(), quint32(wa.size()), wb.data(), quint32(wb.size()));
}


// Packs the keys of `type` for one task (see SortItem); `textKey` gives the collation key
// of the text key (0 projects, 1 contexts, 2 rawText).
template <typename KeyOf>
SortItem makeItem(const QuoTask &t, QuoSortType type, quint32 index, KeyOf &&textKey)
{
    SortItem it{0, 0, 0, 0, 0, nullptr, 0, 0, index};
    const quint64 notPrio = t.isPrioritized() ? 0 : 1;
    const quint64 prio = quint64(t.priority()) & 0x7F;
    const quint64 done = t.isCompleted() ? 1 : 0;
    const quint64 dueState = quint64(t.dueState()) & 3;
    auto setText = [&](int which) {
        const auto key = textKey(which);
        it.text = key.data;
        it.textLength = key.size;
        it.partial = key.partial;
    };
    // Eight bytes of the key from `from` on; sort keys hold no zero bytes, so the zero padding
    // of a shorter key orders it first, as the byte comparison does.
    auto keyBytes = [&](quint32 from) {
        quint64 v = 0;
        for (quint32 i = from; i < from + 8; ++i)
            v = v << 8 | (i < it.textLength ? quint8(it.text[i]) : 0);
        return v;
    };
    switch (QuoSortTypes::ordering(type)) {
    case QuoSortType::File:
        it.third = t.taskId();
        break;
    case QuoSortType::Priority:
        it.first = notPrio << 54 | prio << 47 | done << 46 | dueState << 44 | day22(t.dueDate()) << 22
            | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case QuoSortType::Project:
        it.first = t.hasProjects() ? 0 : 1;
        setText(0);
        it.textPrefix = keyBytes(0);
        it.textPrefix2 = keyBytes(8);
        it.second = prio << 45 | done << 44 | day22(t.dueDate()) << 22 | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case QuoSortType::Context:
        it.first = t.hasContexts() ? 0 : 1;
        setText(1);
        it.textPrefix = keyBytes(0);
        it.textPrefix2 = keyBytes(8);
        it.second = notPrio << 52 | prio << 45 | done << 44 | day22(t.dueDate()) << 22 | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case QuoSortType::DueDate:
        it.first = day22(t.dueDate()) << 30 | notPrio << 29 | prio << 22 | day22(t.thresholdDate());
        it.third = t.taskId();
        break;
    case QuoSortType::CreationDate:
        it.first = day22(t.creationDate());
        it.third = t.taskId();
        break;
    case QuoSortType::CompletionDate:
        it.first = day22(t.completionDate());
        it.third = t.taskId();
        break;
    case QuoSortType::ThresholdDate:
        it.first = day22(t.thresholdDate()) << 33 | notPrio << 32 | prio << 25 | done << 24 | dueState << 22
            | day22(t.dueDate());
        it.third = t.taskId();
        break;
    case QuoSortType::Alphabetical:
        // Only the text counts: its first 24 bytes go into the numbers compared first, so most
        // comparisons never read the key itself.
        setText(2);
        it.first = keyBytes(0);
        it.textPrefix = keyBytes(8);
        it.textPrefix2 = keyBytes(16);
        break;
    }
    return it;
}

inline int compareItems(const SortItem &a, const SortItem &b, const WholeKey *whole, quint32 known)
{
    if (a.first != b.first)
        return a.first < b.first ? -1 : 1;
    if (a.text || b.text) {
        const int c = compareText(a, b, whole, known);
        if (c != 0)
            return c;
    }
    if (a.second != b.second)
        return a.second < b.second ? -1 : 1;
    if (a.third != b.third)
        return a.third < b.third ? -1 : 1;
    return 0;
}

// The sort order: the keys, then the input position (so equal keys keep their order).
inline bool itemLess(const SortItem &a, const SortItem &b, const WholeKey *whole, quint32 known)
{
    if (a.first != b.first)
        return a.first < b.first;
    if (a.text || b.text) {
        const int c = compareText(a, b, whole, known);
        if (c != 0)
            return c < 0;
    }
    if (a.second != b.second)
        return a.second < b.second;
    if (a.third != b.third)
        return a.third < b.third;
    return a.index < b.index;
}

// As a type, so that the sort inlines the comparison. `whole` gives the whole key of a
// partial item.
struct ItemLess {
    const WholeKey *whole;
    quint32 known;   // see compareText()
    bool operator()(const SortItem &a, const SortItem &b) const { return itemLess(a, b, whole, known); }
};

inline quint32 knownTextBytes(QuoSortType type)
{
    return type == QuoSortType::Alphabetical ? 24 : 16;
}


} // namespace QuoSortItems
