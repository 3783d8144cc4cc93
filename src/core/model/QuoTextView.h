// SPDX-License-Identifier: MIT
#pragma once
// A read-only view of text held either one byte per character (Latin-1: a task line of ASCII
// only, the usual case) or in UTF-16. Both forms of the same text are equal, compare and hash
// alike; offsets count characters either way, so a range of one is a range of the other.
//
// Hot paths use visit() (the view as QLatin1StringView or QStringView) or withUtf16() (a
// QStringView, the Latin-1 form widened on the stack): neither allocates for the texts of a
// task. toString() makes a string of its own.

#include <QAnyStringView>
#include <QByteArray>
#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class QuoTextView {
public:
    constexpr QuoTextView() noexcept = default;
    constexpr QuoTextView(QStringView text) noexcept // NOLINT: a view stands in for either form
        : m_data(text.utf16()), m_size(text.size()), m_latin1(false)
    {
    }
    constexpr QuoTextView(QLatin1StringView text) noexcept // NOLINT
        : m_data(text.data()), m_size(text.size()), m_latin1(true)
    {
    }
    QuoTextView(const QString &text) noexcept : QuoTextView(QStringView(text)) { } // NOLINT

    constexpr bool isLatin1() const noexcept { return m_latin1; }
    constexpr qsizetype size() const noexcept { return m_size; }
    constexpr bool isEmpty() const noexcept { return m_size == 0; }
    constexpr QLatin1StringView latin1() const noexcept
    {
        return QLatin1StringView(static_cast<const char *>(m_data), m_size);
    }
    constexpr QStringView utf16() const noexcept
    {
        return QStringView(static_cast<const char16_t *>(m_data), m_size);
    }
    // The first byte or unit of the text (for prefetching it).
    const void *data() const noexcept { return m_data; }

    char16_t at(qsizetype i) const noexcept
    {
        return m_latin1 ? char16_t(static_cast<const unsigned char *>(m_data)[i])
                        : static_cast<const char16_t *>(m_data)[i];
    }
    char16_t front() const noexcept { return at(0); }
    char16_t back() const noexcept { return at(m_size - 1); }
    QuoTextView sliced(qsizetype pos, qsizetype n) const noexcept
    {
        return m_latin1 ? QuoTextView(latin1().sliced(pos, n)) : QuoTextView(utf16().sliced(pos, n));
    }
    QuoTextView sliced(qsizetype pos) const noexcept { return sliced(pos, m_size - pos); }
    // As QString::mid(): clamped to the text.
    QuoTextView mid(qsizetype pos, qsizetype n = -1) const noexcept
    {
        pos = std::clamp<qsizetype>(pos, 0, m_size);
        n = n < 0 ? m_size - pos : std::min(n, m_size - pos);
        return sliced(pos, n);
    }
    QuoTextView left(qsizetype n) const noexcept { return mid(0, n); }

    // f(QLatin1StringView) or f(QStringView).
    template <typename F>
    decltype(auto) visit(F &&f) const
    {
        return m_latin1 ? f(latin1()) : f(utf16());
    }
    // f(QStringView): the Latin-1 form is widened into a buffer on the stack (on the heap
    // beyond `Prealloc` characters), valid during the call.
    template <qsizetype Prealloc = 256, typename F>
    decltype(auto) withUtf16(F &&f) const
    {
        if (!m_latin1)
            return f(utf16());
        QVarLengthArray<char16_t, Prealloc> wide(m_size);
        widen(wide.data());
        return f(QStringView(wide.data(), m_size));
    }
    // Writes the text as UTF-16 to `out`, which has room for size() units.
    void widen(char16_t *out) const noexcept
    {
        if (!m_latin1) {
            std::memcpy(out, m_data, size_t(m_size) * sizeof(char16_t));
            return;
        }
        const auto *p = static_cast<const unsigned char *>(m_data);
        for (qsizetype i = 0; i < m_size; ++i)
            out[i] = p[i];
    }

    QString toString() const { return m_latin1 ? QString(latin1()) : utf16().toString(); }
    void appendTo(QString &out) const
    {
        if (m_latin1)
            out.append(latin1());
        else
            out.append(utf16());
    }
    // The text as UTF-8 at the end of `out` (the Latin-1 form of ASCII is its UTF-8).
    void appendUtf8To(QByteArray &out) const;
    // Writes `text` as UTF-8 at `out`, which has room for two bytes per character; returns
    // the end.
    static char *writeUtf8(char *out, QLatin1StringView text) noexcept
    {
        const char *p = text.data();
        const char *const end = p + text.size();
#if defined(__SSE2__)
        // Runs of ASCII, nearly all of a line, go sixteen bytes at a time. All sixteen are
        // stored, and only those before the first other byte count: while sixteen characters
        // are left, the room left is at least thirty-two bytes.
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
            const int high = _mm_movemask_epi8(v);
            if (high == 0) {
                p += 16;
                out += 16;
                continue;
            }
            const int ascii = __builtin_ctz(unsigned(high));
            p += ascii;
            out += ascii;
            const auto u = static_cast<unsigned char>(*p++);
            *out++ = char(0xC0 | u >> 6);
            *out++ = char(0x80 | (u & 0x3F));
        }
#endif
        for (; p < end; ++p) {
            const auto u = static_cast<unsigned char>(*p);
            if (u < 0x80) {
                *out++ = char(u);
            } else {
                *out++ = char(0xC0 | u >> 6);
                *out++ = char(0x80 | (u & 0x3F));
            }
        }
        return out;
    }
    QByteArray toUtf8() const
    {
        QByteArray out;
        appendUtf8To(out);
        return out;
    }

    operator QAnyStringView() const noexcept // NOLINT
    {
        return m_latin1 ? QAnyStringView(latin1()) : QAnyStringView(utf16());
    }

    static int compare(QuoTextView a, QuoTextView b, Qt::CaseSensitivity cs = Qt::CaseSensitive) noexcept;
    bool startsWith(QuoTextView prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const noexcept
    {
        return prefix.size() <= m_size && compare(sliced(0, prefix.size()), prefix, cs) == 0;
    }
    bool endsWith(QuoTextView suffix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const noexcept
    {
        return suffix.size() <= m_size && compare(sliced(m_size - suffix.size()), suffix, cs) == 0;
    }

    friend bool operator==(QuoTextView a, QuoTextView b) noexcept { return equal(a, b); }
    friend bool operator!=(QuoTextView a, QuoTextView b) noexcept { return !equal(a, b); }
    friend bool operator<(QuoTextView a, QuoTextView b) noexcept { return compare(a, b) < 0; }

private:
    static bool equal(QuoTextView a, QuoTextView b) noexcept;

    const void *m_data = nullptr;
    qsizetype m_size = 0;
    bool m_latin1 = false;
};

Q_DECLARE_TYPEINFO(QuoTextView, Q_PRIMITIVE_TYPE);

// The same as qHash(QStringView) of the text, in either form.
size_t qHash(QuoTextView text, size_t seed = 0) noexcept;
