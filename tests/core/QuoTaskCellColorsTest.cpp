// SPDX-License-Identifier: MIT
#include "core/app/QuoUserDefaults.h"
#include "core/listviews/QuoTaskCellColors.h"

#include "QuoMemorySettings.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

class QuoTaskCellColorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHome.isValid());
        QuoUserDefaults::resetForTesting(configHome.path());
    }

    QTemporaryDir configHome;
};

QList<QuoColor> allColors(const QuoDisplayColors &c)
{
    return {c.completedColor, c.dueTodayColor,     c.overdueColor,
            c.projectColor,   c.contextColor,      c.tagColor,
            c.dueDateColor,   c.thresholdDateColor, c.creationDateColor};
}

TEST_F(QuoTaskCellColorsTest, BuiltInColoursByDefault)
{
    // On the default light palette the classic colours stay where they read
    // well; red and the completed grey are darkened just enough to read.
    const QuoDisplayColors colors = QuoTaskCellColors::displayColors(QuoUserDefaults::standard());
    EXPECT_EQ(colors.overdueColor, QuoColor::purpleColor());
    for (const QuoColor &c : {colors.projectColor, colors.contextColor, colors.tagColor,
                              colors.dueDateColor, colors.thresholdDateColor,
                              colors.creationDateColor})
        EXPECT_EQ(c, QuoColor::darkGrayColor());
    EXPECT_GT(colors.dueTodayColor.red, 200);
    EXPECT_EQ(colors.dueTodayColor.green, 0);
    EXPECT_EQ(colors.dueTodayColor.blue, 0);
    // Completed tasks stay lighter than the metadata grey, so they recede.
    EXPECT_GT(colors.completedColor.relativeLuminance(), colors.projectColor.relativeLuminance());
}

TEST_F(QuoTaskCellColorsTest, BuiltInColoursReadOnLightAndDarkPalettes)
{
    const QuoCellPalette light = QuoCellPalette::defaultLight();
    const QuoCellPalette dark = QuoCellPalette::fusionDark();
    const QList<QuoColor> onLight = allColors(QuoTaskCellColors::builtInColors(light));
    const QList<QuoColor> onDark = allColors(QuoTaskCellColors::builtInColors(dark));
    for (int i = 0; i < onLight.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(QuoColor::contrastRatio(onLight[i], light.base), 4.5) << onLight[i].toText().toStdString();
        EXPECT_GE(QuoColor::contrastRatio(onDark[i], dark.base), 4.5) << onDark[i].toText().toStdString();
        // The dark set is the light variant of each colour.
        EXPECT_GT(onDark[i].relativeLuminance(), onLight[i].relativeLuminance());
    }
    // The old colours on the dark base did not read at all.
    EXPECT_LT(QuoColor::contrastRatio(QuoColor::purpleColor(), dark.base), 2.0);
    EXPECT_LT(QuoColor::contrastRatio(QuoColor::darkGrayColor(), dark.base), 2.5);
    // A mid-grey window with a black base still gets readable colours.
    const QuoCellPalette odd{{90, 90, 90, 255}, {0, 0, 0, 255}};
    for (const QuoColor &c : allColors(QuoTaskCellColors::builtInColors(odd)))
        EXPECT_GE(QuoColor::contrastRatio(c, odd.base), 4.5) << c.toText().toStdString();
}

TEST_F(QuoTaskCellColorsTest, ChosenColourIsUsedAsChosenOnAnyPalette)
{
    QuoUserDefaults &settings = QuoUserDefaults::standard();
    const QuoColor darkBlue{0, 0, 60, 255};   // unreadable on the dark base, but chosen
    settings.setColor(darkBlue, "tagColor");
    settings.setBool(true, "useCustomColorForTags");
    EXPECT_EQ(QuoTaskCellColors::displayColors(settings, QuoCellPalette::fusionDark()).tagColor, darkBlue);
    EXPECT_EQ(QuoTaskCellColors::displayColors(settings, QuoCellPalette::defaultLight()).tagColor, darkBlue);
}

TEST_F(QuoTaskCellColorsTest, EachSwitchChoosesItsOwnStoredColour)
{
    struct Role {
        const char *switchKey;
        const char *colorKey;
        QuoColor QuoDisplayColors::*member;
    } roles[] = {
        {"useCustomColorForDueTodayTasks", "dueTodayColor", &QuoDisplayColors::dueTodayColor},
        {"useCustomColorForOverdueTasks", "overdueColor", &QuoDisplayColors::overdueColor},
        {"useCustomColorForProjects", "projectColor", &QuoDisplayColors::projectColor},
        {"useCustomColorForContexts", "contextColor", &QuoDisplayColors::contextColor},
        {"useCustomColorForTags", "tagColor", &QuoDisplayColors::tagColor},
        {"useCustomColorForDueDates", "dueDateColor", &QuoDisplayColors::dueDateColor},
        {"useCustomColorForThresholdDates", "thresholdDateColor", &QuoDisplayColors::thresholdDateColor},
        {"useCustomColorForCreationDates", "creationDateColor", &QuoDisplayColors::creationDateColor},
    };
    QuoUserDefaults &settings = QuoUserDefaults::standard();
    const QuoDisplayColors builtIn = QuoTaskCellColors::displayColors(QuoUserDefaults::standard());
    const QuoColor custom{10, 200, 30, 255};
    for (const Role &role : roles) {
        SCOPED_TRACE(role.switchKey);
        settings.setColor(custom, role.colorKey);
        // A stored colour alone changes nothing; the switch chooses it.
        EXPECT_EQ(QuoTaskCellColors::displayColors(settings).*role.member, builtIn.*role.member);
        settings.setBool(true, role.switchKey);
        const QuoDisplayColors chosen = QuoTaskCellColors::displayColors(settings);
        EXPECT_EQ(chosen.*role.member, custom);
        // Only this role changed.
        for (const Role &other : roles) {
            if (other.member != role.member) {
                EXPECT_EQ(chosen.*other.member, builtIn.*other.member) << other.colorKey;
            }
        }
        EXPECT_EQ(chosen.completedColor, builtIn.completedColor);
        settings.setBool(false, role.switchKey);
    }
}

TEST_F(QuoTaskCellColorsTest, UnreadableStoredColourGivesTheBuiltInOne)
{
    QuoUserDefaults &settings = QuoUserDefaults::standard();
    settings.setBool(true, "useCustomColorForOverdueTasks");
    settings.setObject(QString("not a colour"), "overdueColor");
    EXPECT_EQ(QuoTaskCellColors::displayColors(QuoUserDefaults::standard()).overdueColor, QuoColor::purpleColor());
}

} // namespace

// The colours are kept between reads; every way the values of a store change shows at once.
TEST_F(QuoTaskCellColorsTest, KeptColoursFollowEveryChangeOfTheStore)
{
    const QuoColor red{200, 0, 0, 255};
    const QuoColor blue{0, 0, 200, 255};
    const QuoColor builtIn = QuoTaskCellColors::displayColors(QuoUserDefaults::standard()).projectColor;

    // Two stores read in turn each give their own colours, also one made where another was.
    auto first = std::make_unique<QuoMemorySettings>();
    first->setBool(true, "useCustomColorForProjects");
    first->setColor(red, "projectColor");
    QuoMemorySettings second;
    EXPECT_EQ(QuoTaskCellColors::displayColors(*first).projectColor, red);
    EXPECT_EQ(QuoTaskCellColors::displayColors(second).projectColor, builtIn);
    EXPECT_EQ(QuoTaskCellColors::displayColors(*first).projectColor, red);
    first.reset();
    auto third = std::make_unique<QuoMemorySettings>();
    EXPECT_EQ(QuoTaskCellColors::displayColors(*third).projectColor, builtIn);

    // The palette is part of the answer.
    EXPECT_NE(QuoTaskCellColors::displayColors(second, QuoCellPalette::fusionDark()).projectColor,
              QuoTaskCellColors::displayColors(second, QuoCellPalette::defaultLight()).projectColor);

    // A value another program saved arrives with the next save of this one.
    QuoUserDefaults &settings = QuoUserDefaults::standard();
    settings.setBool(true, "useCustomColorForProjects");
    ASSERT_TRUE(settings.sync());
    EXPECT_EQ(QuoTaskCellColors::displayColors(settings).projectColor, builtIn);
    {
        // Another program's save adds the colour.
        QFile file(QDir(configHome.path()).filePath("quo/quo.conf"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("projectColor=" + blue.toText().toUtf8() + "\n");
    }
    settings.setBool(true, "useCustomColorForTags");   // a change of its own, saved with a merge
    EXPECT_EQ(QuoTaskCellColors::displayColors(settings).projectColor, builtIn);
    ASSERT_TRUE(settings.sync());
    EXPECT_EQ(settings.colorForKey("projectColor"), blue);
    EXPECT_EQ(QuoTaskCellColors::displayColors(settings).projectColor, blue);

    // A store read afresh from its file.
    QuoUserDefaults::resetForTesting(configHome.path());
    EXPECT_EQ(QuoTaskCellColors::displayColors(settings).projectColor, blue);
    QTemporaryDir emptyHome;
    QuoUserDefaults::resetForTesting(emptyHome.path());
    EXPECT_EQ(QuoTaskCellColors::displayColors(settings).projectColor, builtIn);
}
