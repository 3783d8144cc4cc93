// SPDX-License-Identifier: MIT
#include "core/model/QuoTaskPatterns.h"

#include "core/model/QuoRegex.h"

// Defines one accessor per pattern, each holding its regex in a function-local static that is
// built on the first call and shared by reference afterwards. Look-behinds and look-aheads keep
// prefixes and following spaces out of many matches, so dueDate() on "due:2024-01-05" yields the
// date alone. QuoTaskScanner::scan() finds the line's fields by hand, so a change to a field's
// pattern needs the same change there.
#define QUO_PATTERN(name, text)                                                                    \
    const QuoRegex &QuoTaskPatterns::name()                                                        \
    {                                                                                              \
        static const QuoRegex re(QStringLiteral(text));                                            \
        return re;                                                                                 \
    }

// The outermost parentheses belong to the raw string, so the regex is (\r|\n) with one group. It
// takes one character at a time: "\r\n" gives two matches.
QUO_PATTERN(lineBreak, R"((\r|\n))")
QUO_PATTERN(completionDate, R"((?<=^x[ ])((\d{4})-(\d{2})-(\d{2}))(?=[ ]|$))")
QUO_PATTERN(completed, R"(^x[ ]((\d{4})-(\d{2})-(\d{2}))[ ])")
QUO_PATTERN(priority, R"(^(\([A-Z]\)[ ]))")
QUO_PATTERN(project, R"((?<=^|[ ])(\+[^[ ]]+))")
QUO_PATTERN(context, R"((?<=^|[ ])(\@[^[ ]]+))")
QUO_PATTERN(dueDate, R"((?<=(^|[ ])due:)((\d{4})-(\d{2})-(\d{2}))(?=[ ]|$))")
QUO_PATTERN(completedCreationDate,
            R"((?<=^x[ ]((\d{4})-(\d{2})-(\d{2}))[ ])((\d{4})-(\d{2})-(\d{2}))(?=[ ]|$))")
QUO_PATTERN(creationDate, R"((?<=^|\([A-Z]\)[ ])((\d{4})-(\d{2})-(\d{2}))(?=[ ]|$))")
QUO_PATTERN(thresholdDate, R"((?<=(^|[ ])t:)((\d{4})-(\d{2})-(\d{2}))(?=[ ]|$))")
QUO_PATTERN(recurrence, R"((?<=(^|[ ])rec:)((\+?)\d+[dDwWmMyYbB]))")
QUO_PATTERN(hidden, R"((?<=^|[ ])(h:1)(?=[ ]|$))")

QUO_PATTERN(leadingDueTag, R"(^due:((\d{4})-(\d{2})-(\d{2}))[ ]?|$)")
QUO_PATTERN(spacedDueTag, R"((([ ])due:)((\d{4})-(\d{2})-(\d{2}))(?=[ ]|$))")
QUO_PATTERN(leadingThresholdTag, R"(^t:((\d{4})-(\d{2})-(\d{2}))[ ]?|$)")
QUO_PATTERN(spacedThresholdTag, R"((([ ])t:)((\d{4})-(\d{2})-(\d{2}))(?=[ ]|$))")
QUO_PATTERN(creationDateWithSpace, R"((?<=^|\([A-Z]\)[ ])((\d{4})-(\d{2})-(\d{2}))([ ]|$))")
QUO_PATTERN(tag, R"((?<=^|[ ])([:graph:]+:[:graph:]+))")

#undef QUO_PATTERN
