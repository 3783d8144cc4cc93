#include "model/QuoColor.h"

#include <gtest/gtest.h>

TEST(QuoColor, TextFormRoundTripsAndRejectsGarbage)
{
    for (const QuoColor c : {QuoColor::redColor(), QuoColor::purpleColor(), QuoColor::darkGrayColor(),
                             QuoColor{1, 2, 3, 4}}) {
        SCOPED_TRACE(c.toText().toStdString());
        EXPECT_EQ(QuoColor::fromText(c.toText()), c);
    }
    EXPECT_EQ(QuoColor::purpleColor().toText(), QStringLiteral("#800080"));
    EXPECT_EQ(QuoColor::fromText(QStringLiteral("#FF0000")), QuoColor::redColor());
    for (const char *bad : {"", "#", "red", "#12345", "#1234567", "#gg0000", "ff0000"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(QuoColor::fromText(QString::fromLatin1(bad)).has_value());
    }
}
