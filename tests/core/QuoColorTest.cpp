// SPDX-License-Identifier: MIT
#include "core/model/QuoColor.h"

#include <gtest/gtest.h>

// Checks a colour value type by its results: reading and writing the #RRGGBB text form, the
// contrast ratio of two colours, and the search for a variant of a colour that is readable on a
// given background. The last part leans on the second, because contrastRatio is what measures
// whether readableOn reached its target without overshooting.
TEST(QuoColor, TextFormRoundTripsAndRejectsGarbage)
{
    // Components below 16 need a leading zero in hex, so the colour made of 1, 2, 3 and 4
    // exercises the padding as well.
    for (const QuoColor c : {QuoColor::redColor(), QuoColor::purpleColor(), QuoColor::darkGrayColor(),
                             QuoColor{1, 2, 3, 4}}) {
        SCOPED_TRACE(c.toText().toStdString());
        EXPECT_EQ(QuoColor::fromText(c.toText()), c);
    }
    EXPECT_EQ(QuoColor::purpleColor().toText(), QStringLiteral("#800080"));
    EXPECT_EQ(QuoColor::fromText(QStringLiteral("#FF0000")), QuoColor::redColor());
    // Five and seven digits sit on either side of the accepted six, and the last entry has six
    // good digits but lacks the #.
    for (const char *bad : {"", "#", "red", "#12345", "#1234567", "#gg0000", "ff0000"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(QuoColor::fromText(QString::fromLatin1(bad)).has_value());
    }
}

TEST(QuoColor, ContrastRatioFollowsRelativeLuminance)
{
    const QuoColor black{0, 0, 0, 255}, white{255, 255, 255, 255};
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, in either
    // argument order.
    EXPECT_DOUBLE_EQ(QuoColor::contrastRatio(black, white), 21.0);
    EXPECT_DOUBLE_EQ(QuoColor::contrastRatio(white, black), 21.0);
    EXPECT_DOUBLE_EQ(QuoColor::contrastRatio(QuoColor::redColor(), QuoColor::redColor()), 1.0);
    // Published reference values: #767676 on white is 4.54:1, pure red 4.0:1.
    EXPECT_NEAR(QuoColor::contrastRatio(QuoColor{118, 118, 118, 255}, white), 4.54, 0.01);
    EXPECT_NEAR(QuoColor::contrastRatio(QuoColor::redColor(), white), 4.0, 0.01);
    EXPECT_TRUE(QuoColor({35, 35, 35, 255}).isDark());
    EXPECT_FALSE(QuoColor({239, 239, 239, 255}).isDark());
}

TEST(QuoColor, ReadableOnMovesJustFarEnough)
{
    const QuoColor white{255, 255, 255, 255}, nearBlack{35, 35, 35, 255};
    // Already readable: unchanged.
    EXPECT_EQ(QuoColor::purpleColor().readableOn(white, 4.5), QuoColor::purpleColor());
    struct Case { QuoColor color, background; } cases[] = {
        {QuoColor::redColor(), white},
        {QuoColor::lightGrayColor(), white},
        {QuoColor::purpleColor(), nearBlack},
        {QuoColor::darkGrayColor(), nearBlack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color.toText().toStdString());
        const QuoColor r = c.color.readableOn(c.background, 4.5);
        EXPECT_GE(QuoColor::contrastRatio(r, c.background), 4.5);
        EXPECT_LT(QuoColor::contrastRatio(r, c.background), 4.7);   // no further than needed
        // Towards white on the dark background, towards black on the light one.
        EXPECT_EQ(r.relativeLuminance() > c.color.relativeLuminance(), c.background.isDark());
    }
    // Out of reach: the extreme is the best there is.
    EXPECT_EQ(QuoColor::redColor().readableOn(QuoColor{128, 128, 128, 255}, 15.0), (QuoColor{0, 0, 0, 255}));
}
