// SPDX-License-Identifier: MIT
#include "core/model/QuoTextView.h"

namespace {

bool isAscii(QLatin1StringView text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void QuoTextView::appendUtf8To(QByteArray &out) const
{
    // Pure ASCII bytes are already valid UTF-8, so they are copied as they are; one byte from 0x80
    // up sends the whole text to the branch below.
    if (m_latin1 && isAscii(latin1())) {
        out.append(latin1().data(), m_size);
        return;
    }
    if (m_latin1) {
        // Room for the worst case, two bytes per character, which writeUtf8() needs; the truncate
        // below cuts the surplus: 20 characters with one "é" grow `out` by 40, then keep 21.
        const qsizetype at = out.size();
        out.resize(at + 2 * m_size);
        char *const end = writeUtf8(out.data() + at, latin1());
        out.truncate(end - out.constData());
        return;
    }
    out.append(utf16().toUtf8());
}

int QuoTextView::compare(QuoTextView a, QuoTextView b, Qt::CaseSensitivity cs) noexcept
{
    if (cs == Qt::CaseSensitive && a.m_latin1 && b.m_latin1) {
        // memcmp compares bytes as unsigned, so this is code unit order; on a tie the shorter text
        // sorts first.
        const int c = std::memcmp(a.m_data, b.m_data, size_t(std::min(a.m_size, b.m_size)));
        return c != 0 ? c : a.m_size < b.m_size ? -1 : a.m_size > b.m_size ? 1 : 0;
    }
    return QAnyStringView::compare(a, b, cs);
}

bool QuoTextView::equal(QuoTextView a, QuoTextView b) noexcept
{
    if (a.m_size != b.m_size)
        return false;
    // Sizes match here, so one length serves both; UTF-16 has two bytes per unit.
    if (a.m_latin1 == b.m_latin1)
        return std::memcmp(a.m_data, b.m_data, size_t(a.m_size) * (a.m_latin1 ? 1 : 2)) == 0;
    return a.m_latin1 ? a.latin1() == b.utf16() : b.latin1() == a.utf16();
}

size_t qHash(QuoTextView text, size_t seed) noexcept
{
    // Equal texts in different forms must hash alike, so Latin-1 is widened first.
    return text.withUtf16([seed](QStringView wide) { return qHash(wide, seed); });
}
