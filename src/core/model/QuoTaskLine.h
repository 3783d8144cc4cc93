// SPDX-License-Identifier: MIT
#pragma once
// The characters of one task line, held once: either one byte per character (a line whose
// characters are all Latin-1, the usual case; ASCII lines can be ranges of the UTF-8 bytes
// read) or in UTF-16. Either way the characters may be a range of a larger
// shared allocation (the bytes of one reading, the UTF-16 of its other lines), which the line
// keeps alive with one reference; copies share. Offsets count characters in both forms, and
// both forms of the same text are equal.
//
// 24 bytes, as a QString: the allocation's header, the first character and the size with
// the form in its lowest bit.

#include "core/model/QuoTextView.h"

#include <QByteArray>
#include <QString>

class QuoTaskLine {
public:
    QuoTaskLine() noexcept = default;
    // Shares the characters of `text`.
    explicit QuoTaskLine(const QString &text) noexcept;
    // The Latin-1 characters [data, data + size), which lie inside the allocation of `bytes`:
    // shares it (a copy for bytes that own no allocation). `reserved` says that a reference
    // was already taken for this line (see takeReferences()).
    static QuoTaskLine sharingLatin1(const QByteArray &bytes, const char *data, qsizetype size,
                                    bool reserved = false);
    // The UTF-16 characters [data, data + size) inside the allocation of `text`, as above.
    static QuoTaskLine sharingUtf16(const QString &text, const char16_t *data, qsizetype size,
                                    bool reserved = false);
    // Takes `count` references on the allocation of `bytes` (or `text`) at once, for lines
    // made with `reserved` from several threads; releaseReferences() gives back those unused.
    static bool takeReferences(const QByteArray &bytes, qsizetype count);
    static bool takeReferences(const QString &text, qsizetype count);
    static void releaseReferences(const QByteArray &bytes, qsizetype count);
    static void releaseReferences(const QString &text, qsizetype count);

    QuoTaskLine(const QuoTaskLine &other) noexcept
        : m_d(other.m_d), m_data(other.m_data), m_bits(other.m_bits)
    {
        if (m_d)
            m_d->ref();
    }
    QuoTaskLine(QuoTaskLine &&other) noexcept : m_d(other.m_d), m_data(other.m_data), m_bits(other.m_bits)
    {
        other.m_d = nullptr;
        other.m_data = nullptr;
        other.m_bits = 0;
    }
    QuoTaskLine &operator=(const QuoTaskLine &other) noexcept
    {
        QuoTaskLine copy(other);
        swap(copy);
        return *this;
    }
    QuoTaskLine &operator=(QuoTaskLine &&other) noexcept
    {
        QuoTaskLine taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~QuoTaskLine() { release(); }
    void swap(QuoTaskLine &other) noexcept
    {
        std::swap(m_d, other.m_d);
        std::swap(m_data, other.m_data);
        std::swap(m_bits, other.m_bits);
    }

    bool isLatin1() const noexcept { return m_bits & 1; }
    qsizetype size() const noexcept { return qsizetype(m_bits >> 1); }
    bool isEmpty() const noexcept { return size() == 0; }
    bool isNull() const noexcept { return m_data == nullptr; }
    QuoTextView view() const noexcept
    {
        if (isLatin1())
            return QLatin1StringView(static_cast<const char *>(m_data), size());
        return QStringView(static_cast<const char16_t *>(m_data), size());
    }
    // The line as a QString: shares the characters of a UTF-16 line, copies those of the other.
    QString toString() const;
    // The same characters in an allocation of their own when they are a small part of a larger
    // one (a line of a whole reading), so that the copy does not keep a file's worth alive.
    QuoTaskLine ownCharacters() const;
    // For many copies made at once: whether the characters of both lie in one allocation, a
    // copy that takes no reference of its own, and `count` references taken at once (one for
    // each copy made without; a line no allocation holds takes none).
    bool sharesAllocationWith(const QuoTaskLine &other) const noexcept { return m_d == other.m_d; }
    static QuoTaskLine copyWithoutReference(const QuoTaskLine &line) noexcept
    {
        QuoTaskLine copy;
        copy.m_d = line.m_d;
        copy.m_data = line.m_data;
        copy.m_bits = line.m_bits;
        return copy;
    }
    static void takeReferences(const QuoTaskLine &line, qsizetype count) noexcept;
    // Whether the two share the same characters (not only equal ones).
    bool isSharedWith(const QuoTaskLine &other) const noexcept
    {
        return m_d == other.m_d && m_data == other.m_data && m_bits == other.m_bits;
    }

    friend bool operator==(const QuoTaskLine &a, const QuoTaskLine &b) noexcept
    {
        return (a.m_data == b.m_data && a.m_bits == b.m_bits) || a.view() == b.view();
    }
    friend bool operator!=(const QuoTaskLine &a, const QuoTaskLine &b) noexcept { return !(a == b); }

private:
    void release() noexcept;

    QArrayData *m_d = nullptr;     // null for characters no allocation holds (none, or static)
    const void *m_data = nullptr;
    quint64 m_bits = 0;            // size << 1 | (1 for one byte per character)
};

Q_DECLARE_TYPEINFO(QuoTaskLine, Q_RELOCATABLE_TYPE);
