// SPDX-License-Identifier: MIT
#include "gui/ui/QuoTextWidthMeter.h"

#include "core/model/QuoDisplayText.h"
#include "core/model/QuoTask.h"

namespace {

// Below U+0300 every character is one glyph of its own width: Latin, Greek
// letters come later, so the table is small and shaping changes nothing but
// kerning.
constexpr char16_t kTableLimit = 0x0300;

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

qreal QuoTextWidthMeter::advances(const QString &text, qsizetype from, qsizetype to, bool bold)
{
    std::vector<float> &table = bold ? m_boldAdvance : m_advance;
    const QFontMetricsF &metrics = bold ? m_boldMetrics : m_metrics;
    qreal sum = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch >= kTableLimit)
            return -1;
        float &advance = table[ch];
        if (advance < 0)
            advance = float(metrics.horizontalAdvance(QChar(ch)));
        sum += advance;
    }
    return sum;
}

qreal QuoTextWidthMeter::width(const QuoTask &task)
{
    // Only the part of the line a row draws counts (see QuoTask::displayText).
    const QString &text = task.rawText();
    const qsizetype shown = quoDisplayPrefixLength(text);
    const bool boldPriority = task.isPrioritized() && !task.isCompleted() && shown >= 3;
    const qsizetype plainFrom = boldPriority ? 3 : 0;
    const qreal bold = boldPriority ? advances(text, 0, 3, true) : 0;
    const qreal plain = advances(text, plainFrom, shown, false);
    if (bold >= 0 && plain >= 0)
        return bold + plain;
    const QStringView view = QStringView(text).first(shown);
    if (!boldPriority)
        return m_metrics.horizontalAdvance(view.toString());
    return m_boldMetrics.horizontalAdvance(view.first(3).toString())
        + m_metrics.horizontalAdvance(view.sliced(3).toString());
}
