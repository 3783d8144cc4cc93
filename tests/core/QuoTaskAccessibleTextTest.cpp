// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTaskAccessibleText.h"
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"

#include <gtest/gtest.h>

// Checks that the spoken text is the raw line plus a suffix for its state, and that an empty line
// gets words of its own.
TEST(QuoTaskAccessibleText, NamesTheStateTheColoursShow)
{
    // Today is fixed, so the 19th is overdue, the 20th is due today and the 24th adds nothing.
    const QuoTestClock clock(QDate(2026, 12, 20));
    struct Case {
        const char *line;
        const char *spoken;
    } cases[] = {
        {"Call mom +family", "Call mom +family"},
        {"Call mom due:2026-12-19", "Call mom due:2026-12-19, overdue"},
        {"Pay rent due:2026-12-20", "Pay rent due:2026-12-20, due today"},
        {"Plan trip due:2026-12-24", "Plan trip due:2026-12-24"},
        // Completed outweighs a due date that has passed.
        {"x 2026-12-01 Call mom due:2026-11-30", "x 2026-12-01 Call mom due:2026-11-30, completed"},
        {"", "blank line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(QuoTaskAccessibleText::text(QuoTask(QString::fromUtf8(c.line))), QString::fromUtf8(c.spoken));
    }
}
