// SPDX-License-Identifier: MIT
#include "core/model/QuoTaskLine.h"

#include <algorithm>
#include <limits>

namespace {

// Characters beyond this many unused units around a line's own make a copy of the line take
// an allocation of its own.
constexpr qsizetype kSlack = 64;

// The casts only reach the non-const accessors: data_ptr() does not detach, so the allocation and
// its count stay as they are. The result is null when the bytes have no allocation, as with raw
// data, and the callers branch on that.
QArrayData *headerOf(const QByteArray &bytes)
{
    return const_cast<QByteArray &>(bytes).data_ptr().d_ptr();
}

QArrayData *headerOf(const QString &text)
{
    return const_cast<QString &>(text).data_ptr().d_ptr();
}

} // namespace

QuoTaskLine::QuoTaskLine(const QString &text) noexcept
    : m_d(headerOf(text)), m_data(text.constData()), m_bits(quint64(text.size()) << 1)
{
    // constData() of a null QString points at a static terminator, not at null. Without this
    // reset, isNull() would be false and toString() would give back an empty string instead of a
    // null one.
    if (text.isNull())
        m_data = nullptr;
    if (m_d)
        m_d->ref();
}

QuoTaskLine QuoTaskLine::sharingLatin1(const QByteArray &bytes, const char *data, qsizetype size, bool reserved)
{
    QuoTaskLine line;
    // The form goes in the lowest bit and the size above it: 5 characters give 5 << 1 | 1 = 11,
    // from which size() reads 11 >> 1 = 5.
    line.m_bits = quint64(size) << 1 | 1;
    line.m_d = headerOf(bytes);
    if (!line.m_d) {
        // Bytes that own no allocation (raw data): the line gets a copy.
        Q_ASSERT(!reserved);
        const QByteArray own(data, size);
        line.m_d = headerOf(own);
        line.m_data = own.constData();
        // The reference must be taken before `own` goes out of scope, which leaves the line as the
        // only holder. An empty copy has no allocation, hence the test.
        if (line.m_d)
            line.m_d->ref();
        return line;
    }
    line.m_data = data;
    // A reserved line is already counted by takeReferences(); counting it again would keep the
    // allocation alive for good.
    if (!reserved)
        line.m_d->ref();
    return line;
}

QuoTaskLine QuoTaskLine::sharingUtf16(const QString &text, const char16_t *data, qsizetype size, bool reserved)
{
    QuoTaskLine line;
    line.m_bits = quint64(size) << 1;
    line.m_d = headerOf(text);
    if (!line.m_d) {
        Q_ASSERT(!reserved);
        return QuoTaskLine(QString(reinterpret_cast<const QChar *>(data), size));
    }
    line.m_data = data;
    if (!reserved)
        line.m_d->ref();
    return line;
}

// False means that no reference was taken, so lines must then be made without `reserved`. The
// count is an int, which is why more than half its range is refused.
bool QuoTaskLine::takeReferences(const QByteArray &bytes, qsizetype count)
{
    QArrayData *d = headerOf(bytes);
    if (!d || count > std::numeric_limits<int>::max() / 2)
        return false;
    // Relaxed order is enough: `bytes` holds a reference throughout, so the count only has to be
    // atomic.
    d->ref_.fetchAndAddRelaxed(int(count));
    return true;
}

bool QuoTaskLine::takeReferences(const QString &text, qsizetype count)
{
    QArrayData *d = headerOf(text);
    if (!d || count > std::numeric_limits<int>::max() / 2)
        return false;
    d->ref_.fetchAndAddRelaxed(int(count));
    return true;
}

void QuoTaskLine::releaseReferences(const QByteArray &bytes, qsizetype count)
{
    // The caller still holds `bytes`: the count never reaches zero here.
    headerOf(bytes)->ref_.fetchAndSubRelaxed(int(count));
}

// Only for a text whose takeReferences() returned true, as the header is used untested. The
// subtraction frees nothing, so the caller must still hold `text`.
void QuoTaskLine::releaseReferences(const QString &text, qsizetype count)
{
    headerOf(text)->ref_.fetchAndSubRelaxed(int(count));
}

void QuoTaskLine::takeReferences(const QuoTaskLine &line, qsizetype count) noexcept
{
    // A count beyond what one call adds goes in steps.
    for (qsizetype left = count; line.m_d && left > 0;) {
        const int step = int(std::min<qsizetype>(left, std::numeric_limits<int>::max() / 4));
        line.m_d->ref_.fetchAndAddRelaxed(step);
        left -= step;
    }
}

void QuoTaskLine::release() noexcept
{
    if (!m_d)
        return;
    // The array pointer of the right type gives the reference back, and frees the allocation
    // with the last one.
    if (isLatin1()) {
        QByteArray::DataPointer gone(static_cast<QTypedArrayData<char> *>(m_d),
                                     static_cast<char *>(const_cast<void *>(m_data)), size());
    } else {
        QString::DataPointer gone(static_cast<QTypedArrayData<char16_t> *>(m_d),
                                  static_cast<char16_t *>(const_cast<void *>(m_data)), size());
    }
    m_d = nullptr;
}

QString QuoTaskLine::toString() const
{
    if (isLatin1())
        return QString(QLatin1StringView(static_cast<const char *>(m_data), size()));
    if (!m_data)
        return QString();
    // The DataPointer below adopts a reference without adding one, and the QString gives it back
    // when it goes. Without this ref() the characters could be freed under the line.
    if (m_d)
        m_d->ref();
    return QString(QString::DataPointer(static_cast<QTypedArrayData<char16_t> *>(m_d),
                                        static_cast<char16_t *>(const_cast<void *>(m_data)), size()));
}

QuoTaskLine QuoTaskLine::ownCharacters() const
{
    // With 40 characters, a capacity of 104 is still shared and one of 105 leads to a copy.
    if (!m_d || m_d->allocatedCapacity() <= size() + kSlack)
        return *this;
    if (isLatin1()) {
        const QByteArray own(static_cast<const char *>(m_data), size());
        return sharingLatin1(own, own.constData(), own.size());
    }
    return QuoTaskLine(QString(static_cast<const QChar *>(m_data), size()));
}
