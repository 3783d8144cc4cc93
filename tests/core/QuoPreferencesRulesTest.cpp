// SPDX-License-Identifier: MIT
// The core side of the preferences window: the text shown for the task font and
// which files may be chosen as the archive or the default task list.

#include "core/app/FontNameTransformer.h"
#include "core/app/QuoTodoFileTypes.h"

#include <gtest/gtest.h>

TEST(FontNameTransformer, WritesTheDisplayNameAndTheShortestPointSize)
{
    // Sizes are written with at most six significant digits and no trailing zeros: 10.333333333
    // becomes 10.3333 and 12 stays 12. No font, an empty family name or a size of 0 gives an empty
    // text instead of half a name.
    const struct {
        std::optional<QuoUserFont> font;
        const char *shown;
    } cases[] = {
        {QuoUserFont{QStringLiteral("DejaVu Sans"), 12}, "DejaVu Sans 12"},
        {QuoUserFont{QStringLiteral("DejaVu Sans"), 12.5}, "DejaVu Sans 12.5"},
        {QuoUserFont{QStringLiteral("Noto Serif"), 10.333333333}, "Noto Serif 10.3333"},
        {QuoUserFont{QStringLiteral("Mono"), 144}, "Mono 144"},
        {std::nullopt, ""},
        {QuoUserFont{QString(), 12}, ""},
        {QuoUserFont{QStringLiteral("DejaVu Sans"), 0}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(FontNameTransformer::transformedValue(c.font).toStdString(), c.shown);
    }
    EXPECT_FALSE(FontNameTransformer::allowsReverseTransformation());
}

TEST(QuoTodoFileTypes, AllowsTextAndTodoFilesAndFilesWithoutExtension)
{
    // Only the last extension of the file name counts, so dots in directories do not matter and
    // "archive.txt.bak" is refused. It may be all lower or all upper case, not mixed as in "Txt".
    // No dot at all is allowed, but a trailing dot is not, nor is a path without a file name.
    const struct {
        const char *path;
        bool allowed;
    } cases[] = {
        {"/home/ann/todo.txt", true},     {"done.TXT", true},     {"/x/list.todo", true},
        {"LIST.TODO", true},              {"/home/ann/todo", true}, {"/home/ann/.todo", true},
        {"/home/ann/notes.md", false},    {"todo.Txt", false},    {"archive.txt.bak", false},
        {"/dir.txt/notes.md", false},     {"/dir.d/todo", true},  {"trailing.", false},
        {"", false},                      {"/home/ann/", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QuoTodoFileTypes::isAllowedFileName(QString::fromUtf8(c.path)), c.allowed);
    }
}
