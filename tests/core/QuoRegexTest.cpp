#include "model/QuoRegex.h"

#include <gtest/gtest.h>

TEST(QuoRegex, FourOperationsOverTheWholeText)
{
    const QuoRegex project(QStringLiteral(R"((?<=^|[ ])(\+[^[ ]]+))"));
    const QString line = QStringLiteral("+a b+c +d\t+e");
    EXPECT_TRUE(project.matches(line));
    EXPECT_EQ(project.firstMatch(line), QStringLiteral("+a"));
    EXPECT_EQ(project.allMatches(line), (QStringList{QStringLiteral("+a"), QStringLiteral("+d\t+e")}));
    EXPECT_EQ(project.replaceAll(line, QStringLiteral("$0\\")), QStringLiteral("$0\\ b+c $0\\"));
    EXPECT_FALSE(project.matches(QStringLiteral("a+b")));
    EXPECT_FALSE(project.firstMatch(QStringLiteral("a+b")).has_value());
    EXPECT_TRUE(project.allMatches(QString()).isEmpty());

    const QuoRegex leadingDue(QStringLiteral(R"(^due:((\d{4})-(\d{2})-(\d{2}))[ ]?|$)"));
    EXPECT_EQ(leadingDue.replaceAll(QStringLiteral("due:2020-01-05 Task"), QString()), QStringLiteral("Task"));
    EXPECT_EQ(leadingDue.replaceAll(QStringLiteral("Task"), QString()), QStringLiteral("Task"));
}

TEST(QuoRegex, EndOfTextIsTheOnlyEnd)
{
    const QuoRegex hidden(QStringLiteral(R"((?<=^|[ ])(h:1)(?=[ ]|$))"));
    EXPECT_TRUE(hidden.matches(QStringLiteral("a h:1")));
    EXPECT_FALSE(hidden.matches(QString::fromUtf16(u"a h:1\u2028")));
    EXPECT_FALSE(hidden.matches(QString::fromUtf16(u"a h:1\u0085")));
    const QuoRegex start(QStringLiteral("^b"));
    EXPECT_FALSE(start.matches(QString::fromUtf16(u"a\u2028b")));
}

TEST(QuoRegex, APatternThatDoesNotCompileMatchesNothing)
{
    const QuoRegex broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.matches(QStringLiteral("unclosed")));
    EXPECT_EQ(broken.replaceAll(QStringLiteral("(unclosed"), QStringLiteral("x")), QStringLiteral("(unclosed"));
}
