#include "app/QuoUserDefaults.h"
#include "listviews/QuoTaskCellColors.h"

#include <QTemporaryDir>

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

TEST_F(QuoTaskCellColorsTest, BuiltInColoursByDefault)
{
    const QuoDisplayColors colors = QuoTaskCellColors::displayColorsFromSettings();
    EXPECT_EQ(colors.completedColor, QuoColor::lightGrayColor());
    EXPECT_EQ(colors.dueTodayColor, QuoColor::redColor());
    EXPECT_EQ(colors.overdueColor, QuoColor::purpleColor());
    for (const QuoColor &c : {colors.projectColor, colors.contextColor, colors.tagColor,
                              colors.dueDateColor, colors.thresholdDateColor,
                              colors.creationDateColor})
        EXPECT_EQ(c, QuoColor::darkGrayColor());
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
    const QuoDisplayColors builtIn = QuoTaskCellColors::displayColorsFromSettings();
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
        EXPECT_EQ(chosen.completedColor, QuoColor::lightGrayColor());
        settings.setBool(false, role.switchKey);
    }
}

TEST_F(QuoTaskCellColorsTest, UnreadableStoredColourGivesTheBuiltInOne)
{
    QuoUserDefaults &settings = QuoUserDefaults::standard();
    settings.setBool(true, "useCustomColorForOverdueTasks");
    settings.setObject(QString("not a colour"), "overdueColor");
    EXPECT_EQ(QuoTaskCellColors::displayColorsFromSettings().overdueColor, QuoColor::purpleColor());
}

} // namespace
