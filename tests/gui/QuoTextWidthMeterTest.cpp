// SPDX-License-Identifier: MIT
// The fast line width agrees with the shaped width of the line as drawn: never narrower, and
// at most a little wider (the kerning it leaves out), for lines of Latin letters, symbols, CJK,
// and for lines it hands to shaping.
#include "QuoGuiTestApp.h"

#include "core/model/QuoTask.h"
#include "gui/ui/QuoTextWidthMeter.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

TEST(QuoTextWidthMeter, MeasuresAsShapingDoesForEveryKindOfLine)
{
    QuoGuiTest::ensureApp();
    const QFont font = QApplication::font();
    QuoTextWidthMeter meter(font);
    const QFontMetricsF metrics(font);
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetricsF bold(boldFont);
    const struct {
        const char *line;
        bool fromTable;   // measured without shaping
    } cases[] = {
        {"call mom +family @phone due:2026-01-01", true},
        {"x 2026-01-02 paid the bill", true},
        {"Straße über crème żółw", true},
        {"plan — review “draft” … 2 € → done", true},
        {"会議 の 準備 カタカナ 한국어 ＡＢＣ", true},
        {"e\xcc\x81t\xc3\xa9 with a combining accent", false},
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 Arabic joins", false},
        {"family \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9 emoji", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.line);
        SCOPED_TRACE(c.line);
        const QuoTask task(text);
        const qreal shaped = metrics.horizontalAdvance(text);
        EXPECT_EQ(meter.tableWidth(task).has_value(), c.fromTable);
        const qreal measured = meter.width(task);
        EXPECT_GE(measured, shaped - 0.5);
        EXPECT_LE(measured, shaped * 1.02 + 1.0);
    }
    // An open prioritized task's priority is drawn in bold.
    const QuoTask prioritized(QStringLiteral("(A) 日本 call"));
    const qreal expected = bold.horizontalAdvance(QStringLiteral("(A)")) + metrics.horizontalAdvance(QStringLiteral(" 日本 call"));
    EXPECT_NEAR(meter.width(prioritized), expected, 1.0 + expected * 0.02);
}

} // namespace
