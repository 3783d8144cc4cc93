// SPDX-License-Identifier: MIT
#include "QuoGuiTableTestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/listviews/QuoTaskCellColors.h"
#include "core/model/QuoDateUtility.h"
#include "core/model/QuoDisplayText.h"
#include "core/model/QuoTask.h"
#include "gui/ui/QuoTaskCellDelegate.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 34;

class QuoTaskCellDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuoGuiTableTest::resetSettings();
        font = QApplication::font();
        font.setPixelSize(22);   // large enough for solid glyph stems
    }

    QImage render(const QString &line, bool selected = false,
                  const QPalette &rowPalette = palette()) const
    {
        const QuoTask task(line);
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(rowPalette.color(QPalette::Base));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, kWidth, kHeight);
        option.font = font;
        option.palette = rowPalette;
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (selected)
            option.state |= QStyle::State_Selected;
        QPainter painter(&image);
        QuoTaskCellDelegate::paintTask(&painter, option, task, &QuoUserDefaults::standard());
        return image;
    }

    static QPalette palette()
    {
        QPalette p;
        p.setColor(QPalette::Window, QColor(239, 239, 239));
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Highlight, QColor(30, 90, 200));
        p.setColor(QPalette::HighlightedText, Qt::white);
        return p;
    }

    // Fusion's dark palette, as far as the rows use it.
    static QPalette darkPalette()
    {
        QPalette p;
        p.setColor(QPalette::Window, QColor(50, 50, 50));
        p.setColor(QPalette::Text, QColor(240, 240, 240));
        p.setColor(QPalette::Base, QColor(35, 35, 35));
        p.setColor(QPalette::Highlight, QColor(48, 140, 198));
        p.setColor(QPalette::HighlightedText, QColor(240, 240, 240));
        return p;
    }

    static int count(const QImage &image, const std::function<bool(QColor)> &test)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }

    static std::function<bool(QColor)> near(QColor target, int tolerance = 24)
    {
        return [=](QColor c) {
            return std::abs(c.red() - target.red()) <= tolerance
                && std::abs(c.green() - target.green()) <= tolerance
                && std::abs(c.blue() - target.blue()) <= tolerance;
        };
    }

    // The longest horizontal run of pixels passing `test` in any pixel row.
    static int longestRun(const QImage &image, const std::function<bool(QColor)> &test)
    {
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                run = test(image.pixelColor(x, y)) ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }

    QApplication *app = QuoGuiTableTest::ensureApp();
    QFont font;
};

QColor builtIn(QuoColor QuoDisplayColors::*role, const QPalette &palette)
{
    const QuoColor c = QuoTaskCellDelegate::displayColorsFromSettings(QuoUserDefaults::standard(), palette).*role;
    return QColor(c.red, c.green, c.blue);
}

const QColor kPurple(128, 0, 128);
const QColor kDarkGray(85, 85, 85);
// The classic red and light grey, darkened just enough to read on white.
QColor lightBuiltIn(QuoColor QuoDisplayColors::*role)
{
    const QuoColor c = QuoTaskCellColors::builtInColors(QuoCellPalette::defaultLight()).*role;
    return QColor(c.red, c.green, c.blue);
}
const QColor kRed = lightBuiltIn(&QuoDisplayColors::dueTodayColor);
const QColor kLightGray = lightBuiltIn(&QuoDisplayColors::completedColor);

TEST_F(QuoTaskCellDelegateTest, RunsMapOntoTextFormats)
{
    QuoDisplayText text;
    text.text = "(A) Call +p";
    text.runs = {{0, 3, true, false, std::nullopt},
                 {3, 6, false, false, std::nullopt},
                 {9, 2, false, true, QuoColor{0, 128, 0, 255}}};
    const QList<QTextLayout::FormatRange> formats = QuoTaskCellDelegate::formatsForRuns(text, font);
    // Plain runs need no format: they take the painter's pen and the font.
    ASSERT_EQ(formats.size(), 2);
    EXPECT_EQ(formats[0].start, 0);
    EXPECT_EQ(formats[0].length, 3);
    EXPECT_TRUE(formats[0].format.font().bold());
    EXPECT_FALSE(formats[0].format.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(formats[1].start, 9);
    EXPECT_EQ(formats[1].length, 2);
    EXPECT_TRUE(formats[1].format.fontStrikeOut());
    EXPECT_FALSE(formats[1].format.font().bold());
    EXPECT_EQ(formats[1].format.foreground().color(), QColor(0, 128, 0));

    // A real completed line: struck through and light grey from end to end.
    const QuoTask done("x 2020-01-01 Call mom +family");
    const QuoDisplayText display =
        done.displayText(false, true, QuoTaskCellDelegate::displayColorsFromSettings(QuoUserDefaults::standard()));
    const auto doneFormats = QuoTaskCellDelegate::formatsForRuns(display, font);
    int covered = 0;
    for (const QTextLayout::FormatRange &range : doneFormats) {
        EXPECT_TRUE(range.format.fontStrikeOut());
        EXPECT_EQ(range.format.foreground().color(), kLightGray);
        covered += range.length;
    }
    EXPECT_EQ(covered, done.rawText().size());
}

TEST_F(QuoTaskCellDelegateTest, CompletedRowIsStruckThroughInLightGrey)
{
    const QString line = "x 2020-01-01 Call mom +family";
    const QImage image = render(line);
    const int textWidth = QFontMetrics(font).horizontalAdvance(line);
    // Nothing darker than the light grey, and one long horizontal line of it.
    EXPECT_EQ(count(image, [](QColor c) { return c.red() < kLightGray.red() - 10
                                                 || c.green() < kLightGray.green() - 10; }), 0);
    EXPECT_GT(longestRun(image, near(kLightGray, 12)), textWidth * 8 / 10);

    // An open task has no such line.
    const QImage open = render("Call mom +family");
    EXPECT_LT(longestRun(open, [](QColor c) { return c != Qt::white; }), textWidth / 3);
}

TEST_F(QuoTaskCellDelegateTest, HighlightColoursFollowStateSelectionAndSwitch)
{
    const QString overdue = "Call mom +family due:2019-01-01";
    EXPECT_GT(count(render(overdue), near(kPurple)), 20);
    EXPECT_GT(count(render(overdue), near(kDarkGray, 10)), 20);   // project and due tag

    const QString dueToday = "Pay rent due:" + QuoDateUtility::todayAsString();
    EXPECT_GT(count(render(dueToday), near(kRed)), 20);
    EXPECT_EQ(count(render(dueToday), near(kPurple)), 0);

    // Selected: the highlight background, the selection's text colour, no colours.
    const QImage selected = render(overdue, true);
    EXPECT_GT(count(selected, near(QColor(30, 90, 200), 2)), kWidth * kHeight / 2);
    EXPECT_EQ(count(selected, near(kPurple)), 0);

    QuoUserDefaults::standard().setBool(false, "useHighlightColorsInTaskList");
    const QImage plain = render(overdue);
    EXPECT_EQ(count(plain, near(kPurple)), 0);
    EXPECT_GT(count(plain, near(Qt::black, 10)), 20);
}

TEST_F(QuoTaskCellDelegateTest, DarkPaletteDrawsTheLightVariantsAndReadableSelection)
{
    const QPalette dark = darkPalette();
    const QColor overdue = builtIn(&QuoDisplayColors::overdueColor, dark);
    const QColor metadata = builtIn(&QuoDisplayColors::projectColor, dark);
    EXPECT_GT(overdue.lightness(), kPurple.lightness() + 60);
    const QString line = "Call mom +family due:2019-01-01";
    const QImage image = render(line, false, dark);
    EXPECT_GT(count(image, near(overdue)), 20);
    EXPECT_GT(count(image, near(metadata, 10)), 20);
    EXPECT_EQ(count(image, near(kPurple, 20)), 0);

    // A selected completed task is drawn in the selection's text colour, not grey.
    const QImage selected = render("x 2020-01-01 Call mom +family", true, dark);
    const QColor completed = builtIn(&QuoDisplayColors::completedColor, dark);
    EXPECT_GT(count(selected, near(QColor(240, 240, 240), 10)), 20);
    EXPECT_EQ(count(selected, near(completed, 6)), 0);
}

TEST_F(QuoTaskCellDelegateTest, ChangedProjectColourShowsAtTheNextPaint)
{
    const QString line = "Call +family";
    const QColor green(10, 200, 30);
    EXPECT_EQ(count(render(line), near(green)), 0);

    QuoUserDefaults &settings = QuoUserDefaults::standard();
    settings.setColor(QuoColor{10, 200, 30, 255}, "projectColor");
    settings.setBool(true, "useCustomColorForProjects");
    EXPECT_GT(count(render(line), near(green)), 20);

    settings.setBool(false, "useCustomColorForProjects");
    EXPECT_EQ(count(render(line), near(green)), 0);
}

TEST_F(QuoTaskCellDelegateTest, BlankLineIsAnEmptyRow)
{
    EXPECT_EQ(count(render(QString()), [](QColor c) { return c != Qt::white; }), 0);
}

TEST_F(QuoTaskCellDelegateTest, WidthCountsTheBoldPriority)
{
    const QuoTask prioritized("(A) Call mom");
    const int plain = QFontMetrics(font).horizontalAdvance("(A) Call mom");
    EXPECT_GE(QuoTaskCellDelegate::textWidth(prioritized, font),
              plain + 2 * QuoTaskCellDelegate::horizontalPadding);
    EXPECT_GT(QuoTaskCellDelegate::textWidth(prioritized, font),
              QuoTaskCellDelegate::textWidth(QuoTask("(a) Call mom"), font));
    EXPECT_GT(QuoTaskCellDelegate::textWidth(QuoTask("a much longer line of text"), font),
              QuoTaskCellDelegate::textWidth(QuoTask("short"), font));
}

TEST_F(QuoTaskCellDelegateTest, AHugeLineIsDrawnAndMeasuredByItsShownPrefix)
{
    // 50 MB on one line: the row is drawn and measured from its first quoDisplayPrefixLimit
    // units, so its width is that of the prefix, not of fifty million characters.
    const QString prefix = QStringLiteral("(A) Call +family @phone due:2020-02-05 ")
        + QString(quoDisplayPrefixLimit, u'w').left(quoDisplayPrefixLimit - 39);
    ASSERT_EQ(prefix.size(), quoDisplayPrefixLimit);
    const QString huge = prefix + QString(50 << 20, u'm');
    const QuoTask hugeTask(huge);
    const QuoTask prefixTask(prefix);
    const int prefixWidth = QuoTaskCellDelegate::textWidth(prefixTask, font);
    EXPECT_EQ(QuoTaskCellDelegate::textWidth(hugeTask, font), prefixWidth);
    EXPECT_LT(prefixWidth, QFontMetrics(font).horizontalAdvance(QString(2 * quoDisplayPrefixLimit, u'm')));
    // A line of characters the width table does not hold is shaped, also only in its prefix.
    const QString greek = QString(quoDisplayPrefixLimit, QChar(0x03B1));
    EXPECT_EQ(QuoTaskCellDelegate::textWidth(QuoTask(greek + QString(1 << 20, QChar(0x03B2))), font),
              QuoTaskCellDelegate::textWidth(QuoTask(greek), font));

    const QImage drawn = render(huge);
    EXPECT_EQ(drawn, render(prefix));
    EXPECT_GT(count(drawn, [](QColor c) { return c != Qt::white; }), 200);   // the row was drawn
}

TEST_F(QuoTaskCellDelegateTest, ShapedTextsKeepNoCharactersOfTheTaskTheyWereShapedFor)
{
    // Tasks read from a file share one allocation of characters; the shaped layouts outlive
    // every document, so a layout that held on to a task's text would keep the whole file's
    // characters after its window closed.
    QString text = QStringLiteral("(B) shaped once +home ") + QString::number(4711);
    const QList<QuoTextRun> runs{QuoTextRun{0, int(text.size())}};
    QuoDisplayText display{text, runs};
    EXPECT_FALSE(text.isDetached());   // the display text shares the characters
    const QTextLayout &layout = QuoTaskCellDelegate::laidOutText(display, font);
    EXPECT_EQ(layout.text(), text);
    display = QuoDisplayText();
    EXPECT_TRUE(text.isDetached());
    // The same text is found again in the cache.
    EXPECT_EQ(&QuoTaskCellDelegate::laidOutText(QuoDisplayText{text, runs}, font), &layout);
}

} // namespace
