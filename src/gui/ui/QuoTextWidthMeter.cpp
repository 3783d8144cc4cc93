// SPDX-License-Identifier: MIT
#include "gui/ui/QuoTextWidthMeter.h"

#include "core/model/QuoDisplayText.h"
#include "core/model/QuoTask.h"

namespace {

// Below U+0300 every character is one glyph of its own width: Latin, Greek
// letters come later, so the table is small and shaping changes nothing but
// kerning.
constexpr char16_t kTableLimit = 0x0300;

// Characters above the table that are drawn one glyph each, whatever stands around them:
// punctuation, symbols, CJK, kana, Hangul syllables and full-width forms (no combining marks,
// joiners, bidirectional controls, variation selectors or scripts that shape).
bool isSingleGlyph(char16_t ch)
{
    if (ch >= 0x2000 && ch <= 0x2BFF)
        return !(ch >= 0x200B && ch <= 0x200F) && !(ch >= 0x2028 && ch <= 0x202E) && !(ch >= 0x2060 && ch <= 0x206F)
            && !(ch >= 0x20D0 && ch <= 0x20FF);   // combining marks for symbols
    return (ch >= 0x3001 && ch <= 0x3029) || (ch >= 0x3030 && ch <= 0x303F) || (ch >= 0x3041 && ch <= 0x3096)
        || (ch >= 0x30A0 && ch <= 0x30FF) || (ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0x4E00 && ch <= 0x9FFF)
        || (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xFF01 && ch <= 0xFF60);
}

QFont boldOf(const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

} // namespace

QuoTextWidthMeter::QuoTextWidthMeter(const QFont &font)
    : m_font(font),
      m_boldFont(boldOf(font)),
      m_metrics(m_font),
      m_boldMetrics(m_boldFont),
      m_advance(kTableLimit, -1.0f),
      m_boldAdvance(kTableLimit, -1.0f)
{
}

qreal QuoTextWidthMeter::advances(QuoTextView text, qsizetype from, qsizetype to, bool bold)
{
    std::vector<float> &table = bold ? m_boldAdvance : m_advance;
    const QFontMetricsF &metrics = bold ? m_boldMetrics : m_metrics;
    qreal sum = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t ch = text.at(i);
        float *slot = nullptr;
        if (ch < kTableLimit) {
            slot = &table[ch];
        } else {
            if (!isSingleGlyph(ch))
                return -1;
            std::vector<float> &wide = bold ? m_boldWideAdvance : m_wideAdvance;
            if (wide.empty())
                wide.assign(0x10000, -1.0f);
            slot = &wide[ch];
        }
        float &advance = *slot;
        if (advance < 0)
            advance = float(metrics.horizontalAdvance(QChar(ch)));
        sum += advance;
    }
    return sum;
}

std::optional<qreal> QuoTextWidthMeter::tableWidth(const QuoTask &task)
{
    const QuoTextView text = task.rawTextView();
    const qsizetype shown = quoDisplayPrefixLength(text);
    const bool boldPriority = task.isPrioritized() && !task.isCompleted() && shown >= 3;
    const qreal bold = boldPriority ? advances(text, 0, 3, true) : 0;
    const qreal plain = advances(text, boldPriority ? 3 : 0, shown, false);
    if (bold < 0 || plain < 0)
        return std::nullopt;
    return bold + plain;
}

qreal QuoTextWidthMeter::width(const QuoTask &task)
{
    // Only the part of the line a row draws counts (see QuoTask::displayText).
    const QuoTextView text = task.rawTextView();
    const qsizetype shown = quoDisplayPrefixLength(text);
    const bool boldPriority = task.isPrioritized() && !task.isCompleted() && shown >= 3;
    const qsizetype plainFrom = boldPriority ? 3 : 0;
    const qreal bold = boldPriority ? advances(text, 0, 3, true) : 0;
    const qreal plain = advances(text, plainFrom, shown, false);
    if (bold >= 0 && plain >= 0)
        return bold + plain;
    const QString view = text.left(shown).toString();
    if (!boldPriority)
        return m_metrics.horizontalAdvance(view);
    return m_boldMetrics.horizontalAdvance(view.first(3)) + m_metrics.horizontalAdvance(view.sliced(3));
}
